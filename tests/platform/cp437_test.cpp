/*
 * Checks the code page 437 glyph table first, then the conversions between it and UTF-8 at run
 * time and in a compile-time literal.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace vendrax {
namespace {

TEST(Cp437, GlyphTableCoversControlsAndHighHalf) {
  EXPECT_EQ(cp437Glyphs[0], U' ');
  EXPECT_EQ(cp437Glyphs[1], U'☺');
  EXPECT_EQ(cp437Glyphs[21], U'§');
  EXPECT_EQ(cp437Glyphs[31], U'▼');
  EXPECT_EQ(cp437Glyphs[127], U'⌂');
  EXPECT_EQ(cp437Glyphs[0x94], U'ö');
  EXPECT_EQ(cp437Glyphs[0xE1], U'ß');
  EXPECT_EQ(cp437Glyphs[0xB0], U'░');
  EXPECT_EQ(cp437Glyphs[0xC9], U'╔');
  EXPECT_EQ(cp437Glyphs[0xFF], U'\u00A0');
}

TEST(Cp437, EveryNonAsciiGlyphMapsBackToItsByte) {
  for (std::size_t b = 1; b < 256; ++b) {
    // Printable ASCII is skipped, and byte 0 is left out above because its glyph is the blank,
    // which byte 32 would claim too.
    if (b >= 32 && b < 127) continue;
    auto back = unicodeToCp437(cp437Glyphs[b]);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, Utf8ConversionBothWays) {
  // The literals are split since a hex escape takes in every hex digit after it: "\xE1e" would be
  // one escape.
  EXPECT_EQ(utf8ToCp437("Straße §1 Köln"),
            "Stra\xE1"
            "e \x15"
            "1 K\x94ln");
  EXPECT_EQ(cp437ToUtf8("Stra\xE1"
                        "e \x15"),
            "Straße §");
  // Characters without a code-page-437 form and invalid UTF-8 are dropped.
  EXPECT_EQ(utf8ToCp437("a€b"), "ab");
  EXPECT_EQ(utf8ToCp437("a\xC3"), "a");
  // Only the broken lead byte goes; the "(" after it is kept.
  EXPECT_EQ(utf8ToCp437("a\xC3(b"), "a(b");
  EXPECT_EQ(utf8ToCp437("\xC0\xAF"), "");      // overlong form of "/"
  EXPECT_EQ(utf8ToCp437("\xED\xA0\x80"), "");  // surrogate
  // For display they become the replacement, one for each.
  EXPECT_EQ(utf8ToCp437("a€b\xC3(ö", '?'), "a?b?(\x94");
}

TEST(Cp437, LiteralIsConvertedAtCompileTime) {
  constexpr std::string_view text = "Menü ░"_cp;
  // Six characters from nine UTF-8 bytes, so one byte each.
  static_assert(text.size() == 6);
  static_assert(text[4] == ' ');
  EXPECT_EQ(text, "Men\x81 \xB0");
}

}  // namespace
}  // namespace vendrax
