// The pure half of drawing on a terminal: how a cell attribute looks with
// the colours a terminal offers, which cells must be sent after a change,
// and how a notice is broken into lines of a narrow window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace vendrax {

using ScreenCells = std::array<Cell, screenCols * screenRows>;

// Colours the terminal offers, as far as the attribute mapping cares.
enum class ColourDepth { none, eight, sixteen };

// How one attribute is shown. Colours are terminal (ANSI) indices:
// foreground 0..15 (0..7 with eight colours), background 0..7; -1 means
// the terminal's own colours (monochrome).
struct TerminalStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  // The character cannot be seen (foreground = background): a blank is
  // drawn instead, and the foreground is one that contrasts, so that no
  // colour pair is spent on invisible text.
  bool blank = false;
  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// The ANSI index of a colour of the old adapter (0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey; +8 bright).
int ansiColour(int pcColour);

// Attribute (background x 16 + foreground, bit 7 blink) to terminal style.
// With eight colours a bright foreground is shown bold. Without colours the
// monochrome adapter's rules apply: reverse video where the background is
// the lighter colour, bold for bright, underline for blue on black.
TerminalStyle terminalStyle(unsigned char attr, ColourDepth depth);

// A run of changed cells within one row, 1-based.
struct CellSpan {
  int row = 1;
  int col = 1;
  int length = 0;
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

// The runs of cells where now differs from what the terminal shows.
std::vector<CellSpan> changedSpans(const ScreenCells& now, const ScreenCells& shown);

// The control sequences of one terminal that drawing needs.
struct TerminalCodes {
  // Moves the cursor to a cell, 1-based.
  std::function<std::string(int row, int col)> moveTo;
  std::string resetAttributes;
  std::string bold, blink, reverse, underline;
  std::array<std::string, 16> foreground;  // by ANSI index; 8 to 15 only with sixteen
  std::array<std::string, 8> background;
  std::string hideCursor, showCursor;
  // Saving the cursor's position and colours, and going back to them (both
  // empty when the terminal cannot).
  std::string saveCursor, restoreCursor;
  // Scrolling rows top to bottom (1-based) by one: the region set, the
  // line fed at its bottom or taken back at its top, the region reset to the
  // whole terminal. Empty when the terminal cannot.
  std::function<std::string(int top, int bottom)> scrollRegion;
  std::function<std::string()> wholeRegion;
  std::string scrollUp, scrollDown;
  // Writing the bottom right cell would scroll the terminal (automatic
  // margins without the delayed wrap, a terminal of just 80 x 25): that cell
  // is then left alone.
  std::function<bool()> lastCellScrolls;
};

// Turns the cell model into the bytes that bring the terminal up to date:
// only the changed cells, the colours and attributes sent only where they
// change (the terminal keeps them from one update to the next), the cursor
// moved only where it must go. Every cell is drawn with explicit colours, so
// the terminal's own default colours never show.
class TerminalPainter {
 public:
  TerminalPainter(TerminalCodes codes, ColourDepth depth);

  // The bytes for the terminal to show cells and the cursor.
  std::string update(const ScreenCells& cells, bool cursorVisible, int cursorRow, int cursorCol);
  // The terminal was cleared or written by others: its cells, attributes,
  // cursor position and visibility are unknown; the next update draws all.
  void forget();
  // The cursor's shape was changed by others: a saved cursor, which some
  // terminals keep with its shape, is not gone back to.
  void forgetSavedCursor() { savedValid_ = false; }

 private:
  void moveTo(std::string& out, int row, int col);
  std::string styleCodes(const TerminalStyle& from, bool fromKnown,
                         const TerminalStyle& style) const;
  void setStyle(std::string& out, const TerminalStyle& style);
  int gapFrom(int row, int fromCol, int col, const TerminalStyle& pen) const;
  void writeGap(std::string& out, int row, int fromCol, int col);
  bool reach(std::string& out, int row, int col, const TerminalStyle& style);
  void putCell(std::string& out, int row, int col, const Cell& cell, bool& first);
  void scrollRows(std::string& out, const ScreenCells& cells);

  TerminalCodes codes_;
  ColourDepth depth_;
  ScreenCells shown_{};
  bool shownValid_ = false;
  bool penKnown_ = false;
  TerminalStyle pen_;
  int row_ = 0;  // 0: position unknown
  int col_ = 0;
  int visible_ = -1;
  // The cell where the terminal's cursor was saved, with the colours then.
  bool savedValid_ = false;
  int savedRow_ = 0;
  int savedCol_ = 0;
  TerminalStyle savedPen_;
  const ScreenCells* wanted_ = nullptr;  // the cells of the running update
};

// Breaks UTF-8 text at blanks into lines of at most width characters
// (longer words are cut).
std::vector<std::string> wrapText(std::string_view utf8, int width);

}  // namespace vendrax
