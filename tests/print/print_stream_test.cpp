#include "print/print_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrax {
namespace {

// Writes what the reader hands over as text: a style in brackets where it
// changes ("[b]", "[]" for plain), the characters, and the line events.
class Recorder : public PrintStreamLayout {
 public:
  std::string out;

  void character(unsigned char byte, const PrintStyle& style) override {
    std::string flags;
    if (style.condensed) flags += 'c';
    if (style.wide) flags += 'w';
    if (style.bold) flags += 'b';
    if (style.italic) flags += 'i';
    if (style.underline) flags += 'u';
    if (style.pitch != 10) flags += std::to_string(style.pitch);
    if (flags != last_) out += "[" + flags + "]";
    last_ = flags;
    out += static_cast<char>(byte);
  }
  void carriageReturn() override { out += "|CR"; }
  void lineFeed(int spacing) override { out += "|LF" + std::to_string(spacing); }
  void formFeed() override { out += "|FF"; }
  void tab(const PrintStyle&) override { out += "|HT"; }
  void backspace(const PrintStyle&) override { out += "|BS"; }

 private:
  std::string last_;
};

std::string read(std::string_view stream) {
  Recorder recorder;
  PrintStreamReader reader(recorder);
  reader.read(stream);
  reader.finish();
  return recorder.out;
}

TEST(PrintStream, EscapeSequencesChangeTheStyleAndNeverPrint) {
  using namespace std::string_literals;
  const struct {
    std::string stream;
    std::string expected;
  } cases[] = {
      // the program's own codes
      {"a\x0f"
       "b\x12"
       "c"s,
       "a[c]b[]c"},
      {"a\x0e"
       "b\r\nc"s,
       "a[w]b|CR|LF36[]c"},  // double width to the end of the line
      {"\x0e"
       "a\x14"
       "b"s,
       "[w]a[]b"},
      {"a\tb\bc\x0c"s, "a|HTb|BSc|FF"},
      {"a\x07\x11\x13\x18"
       "b"s,
       "ab"},  // bell, DC1, DC3, CAN leave no mark
      // ESC/P
      {"\x1b"
       "EBold\x1b"
       "F."s,
       "[b]Bold[]."},
      {"\x1b"
       "Gd\x1b"
       "H."s,
       "[b]d[]."},
      {"\x1b-\x01u\x1b-\x00."s, "[u]u[]."},
      {"\x1b-1u\x1b-0."s, "[u]u[]."},
      {"\x1b"
       "4i\x1b"
       "5."s,
       "[i]i[]."},
      {"\x1bW\x01w\r\nx\x1bW\x00."s, "[w]w|CR|LF36x[]."},  // ESC W outlasts the line
      {"\x1b\x0e"
       "w\nx"s,
       "[w]w|LF36[]x"},
      {"\x1b\x0f"
       "c"s,
       "[c]c"},
      {"\x1bMe\x1bgf\x1bPp"s, "[12]e[15]f[]p"},
      {"\x1b"
       "0\n\x1b"
       "1\n\x1b"
       "2\n\x1b"
       "3\x18\n\x1b"
       "A\x0c\n"s,
       "|LF27|LF21|LF36|LF24|LF36"},
      {"\x1bJ\x10"s, "|LF16"},
      {"\x1bx\x01q\x1bx0r"s, "qr"},
      {"\x1b!\x38"
       "a\x1b!\x00"
       "b"s,
       "[wb]a[]b"},
      {"\x1b"
       "E\x1b"
       "4\x0f"
       "a\x1b@b"s,
       "[cbi]a[]b"},  // reset
      // parameters and data are consumed
      {"\x1b*\x00\x03\x00xyzA"s, "A"},
      {"\x1b*\x27\x02\x00"
       "123456A"s,
       "A"},  // three bytes a column
      {"\x1bK\x02\x00xyA"s, "A"},
      {"\x1b(t\x03\x00\x01\x02\x03X"s, "X"},
      {"\x1b"
       "D\x08\x10\x00T"s,
       "T"},
      {"\x1b"
       "D\x08\x10\x05T"s,
       "T"},  // a stop out of order ends the list
      {"\x1b"
       "D\x08\x08T"s,
       "T"},  // as does a stop given twice
      {"\x1b"
       "D"s +
           std::string("()*+,-./0123456789:;<=>?@ABCDEFG") + "T",
       "T"},  // 32 stops at most: no NUL swallows the text
      {"\x1b"
       "B"s +
           std::string("()*+,-./01234567") + "T",
       "T"},
      {"\x1b"
       "C\x00\x0bP"s,
       "P"},  // page length in inches
      {"\x1b"
       "C\x42P"s,
       "P"},  // in lines
      {"\x1bl\x05\x1bQ\x50L"s, "L"},
      {"\x1b$\x10\x00"
       "D"s,
       "D"},
      {"\x1bK\x02\x01"s + std::string(258, 'x') + "A", "A"},  // 258 columns
      {"\x1b^\x00\x02\x00"
       "abcdX"s,
       "X"},  // two bytes a column
      {"\x1b!\x20w\x1b!\x10"
       "b\x1b!\x01"
       "e"s,
       "[w]w[b]b[12]e"},
      {"\x1b"
       "3\x10\x1b@\n"s,
       "|LF36"},  // the reset restores the line spacing
      {"\x1b"
       "b\x00\x05\x0a\x00V"s,
       "V"},  // vertical tabs of channel 0
      {"\x1b \x41\x1b/\x42\x1bm\x43\x1b?K\x44S"s, "S"},
      {"\x1bzab"s, "ab"},  // unknown: the command byte goes, the text stays
      {"ab\x1b"s, "ab"},   // cut off at the end
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.stream), c.expected) << c.stream;
}

TEST(PrintStream, ASequenceSplitBetweenPiecesIsCompleted) {
  using namespace std::string_literals;
  const std::string stream =
      "ab\x1b-\x01"
      "cd\x1bK\x03\x00xyzE"s;
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    Recorder recorder;
    PrintStreamReader reader(recorder);
    reader.read(std::string_view(stream).substr(0, cut));
    reader.read(std::string_view(stream).substr(cut));
    EXPECT_EQ(recorder.out, "ab[u]cdE") << cut;
  }
  // A sequence cut at the end of one stream takes nothing of the next.
  Recorder recorder;
  PrintStreamReader reader(recorder);
  reader.read("ab\x1bW");
  reader.finish();
  reader.read("cd");
  EXPECT_EQ(recorder.out, "abcd");
}

}  // namespace
}  // namespace vendrax
