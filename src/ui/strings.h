// Small text operations shared by the field editor, the menu and the editor.
// Positions are 1-based; texts are code page 437 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

// text followed by blanks up to width (a longer text comes back unchanged).
std::string padRight(std::string_view text, int width);

// text without its trailing blanks.
std::string trimRight(std::string_view text);

// text without its leading and trailing blanks and tabs.
std::string trim(std::string_view text);

// "A".."Z" and "Ä", "Ö", "Ü" to lower case; everything else unchanged.
std::string lowerCase(std::string_view text);

// The first position at or after pos whose character is not in set, or 0
// when the end of text is reached first; pos advances as it goes.
int skipChars(int& pos, std::string_view text, std::string_view set);

// Start of the next word after the word or separator run at pos, or 0.
int nextWordStart(std::string_view text, int pos);

// Start of the word before the one at pos, or 0.
int prevWordStart(std::string_view text, int pos);

// text with insert placed before position pos; with keepLength the result
// is cut back to the length text had.
std::string insertChars(std::string_view text, std::string_view insert, int pos, bool keepLength);

}  // namespace vendrax
