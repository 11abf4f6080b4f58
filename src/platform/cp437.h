// Code page 437: the byte encoding of every text inside the program.
// Conversion to and from Unicode happens only at the edges (terminal,
// keyboard, printer-to-PDF, source literals).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vendrax {

// Unicode code point shown for each byte; 0 shows as a blank, 1..31 and 127
// as the DOS glyphs.
inline constexpr std::array<char32_t, 256> cp437Glyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The byte for a code point: ASCII (controls included) maps to itself, every
// other code point to the byte whose glyph it is; nullopt when there is none.
constexpr std::optional<unsigned char> unicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  for (std::size_t b = 1; b < 256; ++b) {
    if (b >= 32 && b < 127) continue;
    if (cp437Glyphs[b] == c) return static_cast<unsigned char>(b);
  }
  return std::nullopt;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns nullopt for
// an invalid sequence (pos then moves past the offending byte).
constexpr std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += extra + 1;
  return cp;
}

// UTF-8 text to code page 437 bytes; invalid UTF-8 and characters without a
// code-page-437 form are dropped.
std::string utf8ToCp437(std::string_view utf8);
// The same with each such character (or invalid byte) shown as replacement,
// for texts that are only displayed, such as file paths.
std::string utf8ToCp437(std::string_view utf8, char replacement);

// Code page 437 bytes to UTF-8 through the glyph table.
std::string cp437ToUtf8(std::string_view cp437);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Length in bytes of the code-page-437 form; a character without one, or
// invalid UTF-8, is a compile-time error.
constexpr std::size_t cp437Length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++n) {
    auto cp = decodeUtf8(utf8, pos);
    if (!cp || !unicodeToCp437(*cp)) throw std::invalid_argument("no code page 437 form");
  }
  return n;
}

template <Utf8Literal S>
struct Cp437Literal {
  static constexpr std::size_t size = cp437Length(S.view());
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> out{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < size; ++i) {
      out[i] = static_cast<char>(*unicodeToCp437(*decodeUtf8(S.view(), pos)));
    }
    return out;
  }();
};

}  // namespace detail

// "Menü"_cp: a UTF-8 source literal converted to code page 437 at compile
// time; yields a std::string_view of static bytes. The operator takes the
// characters as a pack (an extension both GCC and clang accept): clang 14
// crashes printing a use of an operator whose one parameter is the literal
// as a class object, which it does while trying a constant initialiser.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... chars>
constexpr std::string_view operator""_cp() {
  using Literal = detail::Cp437Literal<detail::Utf8Literal<sizeof...(chars) + 1>({chars..., '\0'})>;
  return {Literal::bytes.data(), Literal::size};
}
#pragma GCC diagnostic pop

}  // namespace vendrax
