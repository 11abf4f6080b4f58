// Reading a raw print stream as a dot-matrix printer of the ESC/P kind reads
// it: the program's own codes (18 normal, 15 condensed, 14 double width to
// the end of the line, 20 its early end, 12 next page) and the common ESC
// sequences of other programs' print files. The reader turns the bytes into
// events for a layout (the PDF renderer, the screen viewer); escape
// sequences change the style or are consumed with their parameters, and
// never reach the text. The stream may arrive in pieces of any size.
#pragma once

#include <cstdint>
#include <string_view>

namespace vendrax {

struct PrintStyle {
  bool condensed = false;  // SI, ESC SI: 130 columns
  bool wide = false;       // SO, ESC SO (to the end of the line), ESC W 1
  bool wideLine = false;   // the width came from SO and ends with the line
  bool bold = false;       // ESC E / ESC F, ESC G / ESC H
  bool italic = false;     // ESC 4 / ESC 5
  bool underline = false;  // ESC - n
  int pitch = 10;          // characters per inch: ESC P 10, ESC M 12, ESC g 15
};

// Line spacing in 1/216 inch: 36 is the 1/6 inch of the program's own jobs.
inline constexpr int defaultLineSpacing = 36;

class PrintStreamLayout {
 public:
  virtual ~PrintStreamLayout() = default;
  // A printable byte (32 and above) in the style in effect.
  virtual void character(unsigned char byte, const PrintStyle& style) = 0;
  virtual void carriageReturn() = 0;
  // To the next line, spacing in 1/216 inch.
  virtual void lineFeed(int spacing) = 0;
  virtual void formFeed() = 0;
  virtual void tab(const PrintStyle& style) = 0;
  virtual void backspace(const PrintStyle& style) = 0;
};

class PrintStreamReader {
 public:
  explicit PrintStreamReader(PrintStreamLayout& layout) : layout_(&layout) {}
  // The state of another reader (its style, an open sequence) going on
  // into layout: reading can start again from a point passed before.
  PrintStreamReader(const PrintStreamReader& state, PrintStreamLayout& layout)
      : PrintStreamReader(state) {
    layout_ = &layout;
  }
  // The next piece of the stream; a sequence cut at the end of a piece is
  // completed by the next one.
  void read(std::string_view bytes);
  // The end of the stream: an unfinished sequence is dropped.
  void finish() { pending_ = 0; }

  const PrintStyle& style() const { return style_; }

 private:
  void control(unsigned char byte);
  void escape(unsigned char command, std::string_view parameters);

  PrintStreamLayout* layout_;
  PrintStyle style_;
  int spacing_ = defaultLineSpacing;
  // An escape sequence being collected: its bytes after ESC and how many it
  // has in all (0 when none is open).
  unsigned char sequence_[8] = {};
  std::size_t collected_ = 0;
  std::size_t pending_ = 0;
  // Bytes of a sequence's data to skip (bit images, down-loaded characters).
  std::uint64_t skip_ = 0;
  // A list of tab stops being read (ESC D, ESC B, ESC b): the stops it may
  // still take and the last one.
  bool inList_ = false;
  int listStops_ = 0;
  unsigned char listLast_ = 0;
};

}  // namespace vendrax
