/*
 * Checks names against the 8.3 form and matches masks by laying mask and name out in the same 11
 * positions, 8 for the base and 3 for the extension, and comparing them one by one. Matching and
 * plainMaskName both rest on splitDosName and isDosName, so they agree on what a valid name is.
 * Nothing here keeps state or touches the disk, and case changes cover ASCII only, whatever the
 * locale.
 */
#include "platform/dos_names.h"

#include <algorithm>

namespace vendrax {

namespace {

bool isDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // Blank, point, "*", "?" and bytes above 127 are refused, so the padding blank of fixedPart
  // can't be mistaken for a character of a name.
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// One part of a name or mask laid out in width positions as DOS keeps it:
// "*" turns the rest into "?", the remainder is padded with blanks, a longer
// part is cut.
std::string fixedPart(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    // Tested before "*", so a star past the last position has no effect: "ABCDEFGH*" lays out as
    // "ABCDEFGH".
    if (out.size() == width) break;
    if (c == '*') {
      out.resize(width, '?');
      break;
    }
    out += upperAscii(c);
  }
  out.resize(width, ' ');
  return out;
}

}  // namespace

char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperAscii(x) == upperAscii(y);
         });
}

// Both results are views into name and live no longer than its characters. Without a point, base
// is the whole name.
void splitDosName(std::string_view name, std::string_view& base, std::string_view& ext) {
  const auto dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool isDosName(std::string_view name) {
  std::string_view base, ext;
  splitDosName(name, base, ext);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A base shorter than the name means there was a point. A second point ends up in ext and fails
  // the character check below.
  if (base.size() < name.size() && ext.empty()) return false;  // "NAME."
  return std::all_of(base.begin(), base.end(), isDosNameChar) &&
         std::all_of(ext.begin(), ext.end(), isDosNameChar);
}

bool dosMaskMatches(std::string_view mask, std::string_view name) {
  if (!isDosName(name)) return false;
  std::string_view maskBase, maskExt, base, ext;
  splitDosName(mask, maskBase, maskExt);
  if (maskBase.empty() || maskExt.find('.') != std::string_view::npos) return false;
  const auto validMaskChar = [](char c) { return c == '*' || c == '?' || isDosNameChar(c); };
  if (!std::all_of(mask.begin(), mask.end(),
                   [&](char c) { return c == '.' || validMaskChar(c); })) {
    return false;
  }
  splitDosName(name, base, ext);
  const std::string m = fixedPart(maskBase, 8) + fixedPart(maskExt, 3);
  const std::string n = fixedPart(base, 8) + fixedPart(ext, 3);
  for (std::size_t i = 0; i < m.size(); ++i) {
    // "A?.DAT" matches "A.DAT" and "AB.DAT", but not "ABC.DAT", whose C meets a padding blank of
    // the mask.
    if (m[i] != '?' && m[i] != n[i]) return false;
  }
  return true;
}

std::optional<std::string> plainMaskName(std::string_view mask) {
  std::string_view base, ext;
  splitDosName(mask, base, ext);
  // Cut as fixedPart cuts the mask, so "LONGFILENAME.TEXT" gives "LONGFILE.TEX" and still matches.
  // A wildcard left in the name fails isDosName inside dosMaskMatches and gives nullopt.
  std::string name(base.substr(0, 8));
  if (!ext.empty()) name += "." + std::string(ext.substr(0, 3));
  if (!dosMaskMatches(mask, name)) return std::nullopt;
  return name;
}

}  // namespace vendrax
