// The pure half of drawing on a terminal: how a cell attribute looks with
// the colours a terminal offers, which cells must be sent after a change,
// and how a notice is broken into lines of a narrow window.
#pragma once

#include <array>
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

// Breaks UTF-8 text at blanks into lines of at most width characters
// (longer words are cut).
std::vector<std::string> wrapText(std::string_view utf8, int width);

}  // namespace vendrax
