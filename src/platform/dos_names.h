// DOS file names: the 8.3 form, masks with "*" and "?", and the comparisons
// without regard to case that the lookups of names share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vendrax {

// DOS attribute bits reported for directory entries.
namespace dosattr {
inline constexpr int readOnly = 0x01;
inline constexpr int hidden = 0x02;
inline constexpr int directory = 0x10;
inline constexpr int archive = 0x20;
}  // namespace dosattr

// True when name can be a DOS file name: 1 to 8 characters, optionally a
// point and 1 to 3 more, each a letter, digit or one of !#$%&'()-@^_`{}~.
bool isDosName(std::string_view name);

// DOS matching of a mask against a valid 8.3 name, without regard to case.
// Name and extension are matched separately, each padded to 8 and 3
// positions: "?" matches any character or the padding, "*" matches the rest
// of its part, a mask without a point has an empty extension ("*" finds only
// names without extension, "*.*" finds all).
bool dosMaskMatches(std::string_view mask, std::string_view name);

// The one name a mask without wildcards matches, as DOS cuts it (8 + 3
// positions); nullopt when the mask can match nothing.
std::optional<std::string> plainMaskName(std::string_view mask);

// The parts of a name or mask before and after its first point.
void splitDosName(std::string_view name, std::string_view& base, std::string_view& ext);

// ASCII letters changed in case; other bytes stay.
char upperAscii(char c);
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
bool equalNoCase(std::string_view a, std::string_view b);

}  // namespace vendrax
