// Key strings as the keyboard delivers them: one byte for ordinary and
// control keys, NUL followed by the scan code for cursor and function keys.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vendrax {

namespace detail {
inline std::string extendedKey(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}
}  // namespace detail

inline const std::string keyEsc = "\x1b";
inline const std::string keyEnter = "\r";
inline const std::string keyBackspace = "\b";
inline const std::string keyTab = "\t";
inline const std::string keyCtrlEnter = "\n";
inline const std::string keyCtrlB = "\x02";
inline const std::string keyCtrlE = "\x05";
inline const std::string keyCtrlF = "\x06";
inline const std::string keyCtrlL = "\x0c";
inline const std::string keyCtrlN = "\x0e";
inline const std::string keyCtrlP = "\x10";
inline const std::string keyCtrlR = "\x12";
inline const std::string keyCtrlS = "\x13";
inline const std::string keyCtrlT = "\x14";
inline const std::string keyCtrlW = "\x17";
inline const std::string keyCtrlY = "\x19";
inline const std::string keyRight = detail::extendedKey(77);
inline const std::string keyLeft = detail::extendedKey(75);
inline const std::string keyUp = detail::extendedKey(72);
inline const std::string keyDown = detail::extendedKey(80);
inline const std::string keyHome = detail::extendedKey(71);
inline const std::string keyEnd = detail::extendedKey(79);
inline const std::string keyDel = detail::extendedKey(83);
inline const std::string keyIns = detail::extendedKey(82);
inline const std::string keyCtrlRight = detail::extendedKey(116);
inline const std::string keyCtrlLeft = detail::extendedKey(115);
inline const std::string keyCtrlHome = detail::extendedKey(119);
inline const std::string keyCtrlEnd = detail::extendedKey(117);
inline const std::string keyPgUp = detail::extendedKey(73);
inline const std::string keyPgDn = detail::extendedKey(81);
inline const std::string keyCtrlPgUp = detail::extendedKey(132);
inline const std::string keyCtrlPgDn = detail::extendedKey(118);
inline const std::string keyAltX = detail::extendedKey(45);

// keyF[1] .. keyF[10]; keyF[0] is unused so that the index is the key number.
inline const std::array<std::string, 11> keyF = {
    "",
    detail::extendedKey(59),
    detail::extendedKey(60),
    detail::extendedKey(61),
    detail::extendedKey(62),
    detail::extendedKey(63),
    detail::extendedKey(64),
    detail::extendedKey(65),
    detail::extendedKey(66),
    detail::extendedKey(67),
    detail::extendedKey(68),
};

// A readable name for a key string ("F1", "Ctrl+Left", "'a'", "0x94"), for
// test output and logs.
std::string keyName(const std::string& key);

// The key of one of keyName's names of the named keys ("Esc", "F10",
// "CtrlLeft"); nullopt for any other text.
std::optional<std::string> namedKey(std::string_view name);

}  // namespace vendrax
