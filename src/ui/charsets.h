// The character sets that callers pass as the allowed characters of a field,
// and the word separators of the word movements (code page 437 bytes).
#pragma once

#include <string_view>

#include "platform/cp437.h"

namespace vendrax {

// Every printable character of the German keyboard, the blank included;
// "@", "{", "}", "|" and "~" are not part of it.
inline constexpr std::string_view charsAll =
    "yxcvbnm,.-asdfghjklöäqwertzuiopü+#1234567890ß'<YXCVBNM;:_ASDFGHJKLÖÄQWERTZUIOPÜ*^!§$%&/()[]=?`>\\ \""_cp;
inline constexpr std::string_view charsNumeric = "1234567890.- ";
inline constexpr std::string_view charsYesNo = "jn";
inline constexpr std::string_view wordSeparators = ",;.:!§$%&/()[]=?<>#^+-*_\\' \""_cp;

}  // namespace vendrax
