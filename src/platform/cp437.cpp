/*
 * Converts text between UTF-8 and code page 437, one code point at a time, through the header's
 * decoder and glyph table.
 */
#include "platform/cp437.h"

namespace vendrax {

// The value's range picks one to four bytes: U+2502 takes the third branch and gives E2 94 82.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    auto cp = decodeUtf8(utf8, pos);
    // decodeUtf8 has already moved pos past the bad byte, so the loop still advances.
    if (!cp) continue;
    if (auto b = unicodeToCp437(*cp)) out += static_cast<char>(*b);
  }
  return out;
}

std::string utf8ToCp437(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto cp = decodeUtf8(utf8, pos);
    const auto b = cp ? unicodeToCp437(*cp) : std::nullopt;
    // One replacement per failed decode: E2 94 cut off at the end of the text gives two.
    out += b ? static_cast<char>(*b) : replacement;
  }
  return out;
}

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  // Without the unsigned cast, bytes from 128 up could become negative indexes.
  for (char c : cp437) appendUtf8(out, cp437Glyphs[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace vendrax
