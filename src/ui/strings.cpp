/*
 * Pads, trims, searches and splices text for the code that draws and edits it. Nothing is
 * remembered between calls: results are new strings or positions, and only skipChars also moves
 * its caller's variable. A word here is a run of characters outside wordSeparators.
 */
#include "ui/strings.h"

#include "ui/charsets.h"

namespace vendrax {

namespace {

// A position outside the text counts as a separator.
bool isSeparator(std::string_view text, int pos) {
  if (pos < 1 || pos > static_cast<int>(text.size())) return true;
  return wordSeparators.find(text[static_cast<std::size_t>(pos - 1)]) != std::string_view::npos;
}

}  // namespace

std::string padRight(std::string_view text, int width) {
  std::string out(text);
  // Compared as signed numbers, so a zero or negative width just returns the text.
  if (static_cast<int>(out.size()) < width)
    out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

std::string trimRight(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, byte 0x8E would be negative and match none of the umlaut codes.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') {
      c = static_cast<char>(b - 'A' + 'a');
    } else if (b == 0x8E) {  // Ä
      c = static_cast<char>(0x84);
    } else if (b == 0x99) {  // Ö
      c = static_cast<char>(0x94);
    } else if (b == 0x9A) {  // Ü
      c = static_cast<char>(0x81);
    }
  }
  return out;
}

int skipChars(int& pos, std::string_view text, std::string_view set) {
  const int length = static_cast<int>(text.size());
  while (pos >= 1 && pos <= length &&
         set.find(text[static_cast<std::size_t>(pos - 1)]) != std::string_view::npos) {
    // Stops on the last position instead of passing it, so pos still names a character when the
    // result is 0.
    if (pos >= length) return 0;
    ++pos;
  }
  return pos;
}

int nextWordStart(std::string_view text, int pos) {
  const int length = static_cast<int>(text.size());
  int a = pos;
  while (a <= length && !isSeparator(text, a)) ++a;
  while (a <= length && isSeparator(text, a)) ++a;
  return a <= length ? a : 0;
}

// Three runs backwards: out of the current word, over the separators, through the word before.
// With blanks as separators, " ab cd" from 5 goes to 4, 3 and 1, giving 2.
int prevWordStart(std::string_view text, int pos) {
  int n = pos;
  while (n > 0 && !isSeparator(text, n)) --n;
  while (n > 0 && isSeparator(text, n)) --n;
  while (n > 0 && !isSeparator(text, n)) --n;
  return n > 0 ? n + 1 : 0;
}

std::string insertChars(std::string_view text, std::string_view insert, int pos, bool keepLength) {
  // A pos below 1 inserts at the front, one past the end appends. With keepLength, "X" at 2 in
  // "abcd" gives "aXbc".
  const std::size_t cut = pos < 1 ? 0 : std::min(static_cast<std::size_t>(pos - 1), text.size());
  std::string out(text.substr(0, cut));
  out += insert;
  out += text.substr(cut);
  if (keepLength) out.resize(text.size());
  return out;
}

}  // namespace vendrax
