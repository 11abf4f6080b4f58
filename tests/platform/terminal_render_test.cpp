#include "platform/terminal_render.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace vendrax {
namespace {

// The low four bits of an attribute are the foreground, the next three the background, and the top
// bit is blink. Terminal colours have the red and blue bits swapped: 0x4E has background 4 (100),
// which becomes 1 (001), and foreground 14 (1110), which becomes 11 (1011). Equal foreground and
// background make a cell blank, unless bold still sets them apart. Without colours, grey
// background turns into reverse and a bright foreground into bold.
TEST(TerminalStyle, MapsAttributesToTerminalColours) {
  struct Case {
    int attr;
    ColourDepth depth;
    TerminalStyle style;
  };
  using D = ColourDepth;
  // {foreground, background, bold, blink, reverse, underline, blank}
  const std::vector<Case> cases = {
      {0x07, D::sixteen, {7, 0}},
      {0x1F, D::sixteen, {15, 4}},  // white on blue
      {0x4E, D::sixteen, {11, 1}},  // yellow on red
      {0x70, D::sixteen, {0, 7}},
      {0x36, D::sixteen, {3, 6}},  // brown on cyan
      {0x8A, D::sixteen, {10, 0, false, true}},
      {0x1F, D::eight, {7, 4, true}},  // bright becomes bold
      {0x08, D::eight, {0, 0, true}},  // dark grey: bold black, still visible
      {0x4B, D::eight, {6, 1, true}},
      {0x00, D::sixteen, {7, 0, false, false, false, false, true}},
      {0x77, D::sixteen, {0, 7, false, false, false, false, true}},
      {0x91, D::eight, {7, 4, false, true, false, false, true}},
      {0x99, D::eight, {4, 4, true, true}},  // bold light blue on blue stays visible
      {0x07, D::none, {}},
      {0x70, D::none, {-1, -1, false, false, true}},
      {0x74, D::none, {-1, -1, false, false, true}},  // red on grey
      {0x1F, D::none, {-1, -1, true}},                // white on blue
      {0x0F, D::none, {-1, -1, true}},
      {0x01, D::none, {-1, -1, false, false, false, true}},
      {0x87, D::none, {-1, -1, false, true}},
      {0x00, D::none, {-1, -1, false, false, false, false, true}},
      {0x77, D::none, {-1, -1, false, false, true, false, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminalStyle(static_cast<unsigned char>(c.attr), c.depth), c.style)
        << "attr " << c.attr << " depth " << static_cast<int>(c.depth);
  }
}

TEST(ChangedSpans, FindsRunsOfChangedCellsRowByRow) {
  ScreenCells shown{};
  ScreenCells now{};
  EXPECT_TRUE(changedSpans(now, shown).empty());

  // Turns a column and row counted from 1 into an index: at(5, 3) is two whole rows plus 4.
  const auto at = [](int col, int row) { return (row - 1) * screenCols + col - 1; };
  now[at(5, 3)].ch = 'x';
  EXPECT_EQ(changedSpans(now, shown), (std::vector<CellSpan>{{3, 5, 1}}));

  now[at(6, 3)].ch = 'y';
  now[at(7, 3)].attr = 0x1F;  // an attribute alone is a change too
  now[at(10, 3)].ch = 'z';
  now[at(80, 1)].ch = 'a';  // the end of one row and the start of the next
  now[at(1, 2)].ch = 'b';
  now[at(80, 25)].ch = 'c';
  // A span is row, first column and length. Columns 5 to 7 of row 3 join into one, and the
  // unchanged columns 8 and 9 keep column 10 apart. The last cell of row 1 and the first of row 2
  // are neighbours in the array but stay two spans.
  EXPECT_EQ(changedSpans(now, shown),
            (std::vector<CellSpan>{{1, 80, 1}, {2, 1, 1}, {3, 5, 3}, {3, 10, 1}, {25, 80, 1}}));
}

std::size_t characters(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(WrapText, BreaksAtBlanksAndCutsOverlongWords) {
  const std::string notice = "Das Fenster ist zu klein: mindestens 80 × 25 Zeichen";
  EXPECT_EQ(wrapText(notice, 80), std::vector<std::string>{notice});
  EXPECT_EQ(wrapText(notice, 30),
            (std::vector<std::string>{"Das Fenster ist zu klein:", "mindestens 80 × 25 Zeichen"}));
  // Width 1 cuts every word, 7 holds "Fenster" exactly but cuts "mindestens", and 12 cuts none.
  // Breaks swallow blanks, so the texts are compared without them to show that no other character
  // is lost, doubled or moved.
  for (int width : {1, 7, 12}) {
    std::string joined;
    for (const auto& line : wrapText(notice, width)) {
      EXPECT_LE(characters(line), static_cast<std::size_t>(width)) << line;
      joined += line;
    }
    std::string compact = notice;
    std::erase(compact, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, compact) << "width " << width;
  }
}

}  // namespace
}  // namespace vendrax

namespace vendrax {
namespace {

// A terminal that understands the made-up control codes below, to see what
// the painter's bytes draw (the glyphs never use bytes below 32).
class FakeTerminal {
 public:
  // The start values match no style that terminalStyle gives in these tests, so a cell the painter
  // failed to write cannot pass for a correct one.
  struct Shown {
    char32_t glyph = U'?';
    TerminalStyle style{-9, -9};
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  static TerminalCodes codes() {
    TerminalCodes c;
    c.moveTo = [](int row, int col) {
      return std::string{'\x01', static_cast<char>(row), static_cast<char>(col)};
    };
    c.resetAttributes = "\x10";
    c.bold = "\x11";
    c.blink = "\x12";
    c.reverse = "\x13";
    c.underline = "\x14";
    for (int i = 0; i < 16; ++i) {
      c.foreground[static_cast<std::size_t>(i)] = std::string{'\x15', static_cast<char>(i)};
    }
    for (int i = 0; i < 8; ++i) {
      c.background[static_cast<std::size_t>(i)] = std::string{'\x16', static_cast<char>(i)};
    }
    c.scrollRegion = [](int top, int bottom) {
      return std::string{'\x02', static_cast<char>(top), static_cast<char>(bottom)};
    };
    c.wholeRegion = [] { return std::string("\x03"); };
    c.scrollUp = "\x04";
    c.scrollDown = "\x05";
    c.hideCursor = "\x06";
    c.showCursor = "\x07";
    c.saveCursor = "\x0b";
    c.restoreCursor = "\x0c";
    return c;
  }

  void apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const char b = bytes[i];
      if (b == '\x01') {
        row_ = bytes[i + 1];
        col_ = bytes[i + 2];
        i += 3;
      } else if (b == '\x02') {
        top_ = bytes[i + 1];
        bottom_ = bytes[i + 2];
        row_ = col_ = 1;
        i += 3;
      } else if (b == '\x03') {
        top_ = 1;
        bottom_ = screenRows;
        row_ = col_ = 1;
        ++i;
      } else if (b == '\x04' || b == '\x05') {
        EXPECT_EQ(row_, b == '\x04' ? bottom_ : top_) << "scrolled from the wrong row";
        scroll(b == '\x04');
        ++i;
      } else if (b == '\x0b') {
        saved_ = {row_, col_, pen_};
        ++i;
      } else if (b == '\x0c') {
        std::tie(row_, col_, pen_) = saved_;
        ++i;
      } else if (b == '\x06' || b == '\x07') {
        visible = b == '\x07';
        ++i;
      } else if (b == '\x10') {
        pen_ = TerminalStyle{};
        ++i;
      } else if (b >= '\x11' && b <= '\x14') {
        (b == '\x11'   ? pen_.bold
         : b == '\x12' ? pen_.blink
         : b == '\x13' ? pen_.reverse
                       : pen_.underline) = true;
        ++i;
      } else if (b == '\x15' || b == '\x16') {
        (b == '\x15' ? pen_.foreground : pen_.background) = bytes[i + 1];
        i += 2;
      } else {
        const auto glyph = decodeUtf8(bytes, i);
        ASSERT_TRUE(glyph);
        ASSERT_TRUE(col_ >= 1 && col_ <= screenCols && row_ >= 1) << "written past the margin";
        at(row_, col_) = {*glyph, pen_};
        ++col_;
      }
    }
  }

  Shown& at(int row, int col) {
    return cells_[static_cast<std::size_t>((row - 1) * screenCols + col - 1)];
  }
  int row() const { return row_; }
  int col() const { return col_; }
  bool visible = true;

 private:
  void scroll(bool up) {
    // The copy runs away from the row that is given up: top to bottom when scrolling up, bottom to
    // top when scrolling down. Otherwise a row would be overwritten before it was read.
    for (int n = 0; n < bottom_ - top_; ++n) {
      const int r = up ? top_ + n : bottom_ - n;
      for (int c = 1; c <= screenCols; ++c) at(r, c) = at(up ? r + 1 : r - 1, c);
    }
    // The freed row is left unknown, not blank, so the painter must redraw all of it.
    for (int c = 1; c <= screenCols; ++c) at(up ? bottom_ : top_, c) = Shown{};
  }

  std::array<Shown, screenCols * screenRows> cells_{};
  TerminalStyle pen_{-9, -9};
  int row_ = 0, col_ = 0, top_ = 1, bottom_ = screenRows;
  std::tuple<int, int, TerminalStyle> saved_{0, 0, TerminalStyle{-9, -9}};
};

TEST(TerminalPainter, WhatItSendsShowsTheCellsAndTheCursor) {
  for (ColourDepth depth : {ColourDepth::sixteen, ColourDepth::eight, ColourDepth::none}) {
    TerminalPainter painter(FakeTerminal::codes(), depth);
    FakeTerminal term;
    ScreenCells cells{};
    unsigned seed = 7;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 300; ++round) {
      if (round == 150) {
        painter.forget();
        term = FakeTerminal{};
      }
      if (round == 100 || round == 200) {
        // Cleared by others while the cursor stood at the top left, shown or
        // hidden: afterwards the terminal's cursor is elsewhere and shown.
        term.apply(painter.update(cells, round == 100, 1, 1));
        painter.forget();
        term = FakeTerminal{};
      }
      const unsigned kind = next() % 4;
      if (kind == 0) {
        // A block of rows moved up or down by one, as the editor scrolls.
        const bool up = next() % 2;
        for (int r = 5; r < 20; ++r) {
          for (int c = 1; c <= screenCols; ++c) {
            auto& cell =
                cells[static_cast<std::size_t>(((up ? r : 24 - r) - 1) * screenCols + c - 1)];
            cell =
                cells[static_cast<std::size_t>(((up ? r + 1 : 23 - r) - 1) * screenCols + c - 1)];
          }
        }
      }
      for (unsigned n = next() % (kind == 1 ? 300 : 6); n > 0; --n) {
        auto& cell = cells[next() % cells.size()];
        cell.ch = static_cast<unsigned char>(next() % 256);
        cell.attr = static_cast<unsigned char>(next() % 256);
      }
      const bool visible = next() % 3 != 0 && round != 200;
      const int row = static_cast<int>(next() % screenRows) + 1;
      const int col = static_cast<int>(next() % screenCols) + 1;
      term.apply(painter.update(cells, visible, row, col));
      for (int r = 1; r <= screenRows; ++r) {
        for (int c = 1; c <= screenCols; ++c) {
          const Cell& cell = cells[static_cast<std::size_t>((r - 1) * screenCols + c - 1)];
          TerminalStyle style = terminalStyle(cell.attr, depth);
          const bool blank = std::exchange(style.blank, false);
          const FakeTerminal::Shown want{blank ? U' ' : cp437Glyphs[cell.ch], style};
          ASSERT_EQ(term.at(r, c), want) << "round " << round << " cell " << c << "," << r;
        }
      }
      ASSERT_EQ(term.visible, visible) << round;
      if (visible) {
        ASSERT_EQ(term.row(), row) << round;
        ASSERT_EQ(term.col(), col) << round;
      }
    }
  }
}

TEST(TerminalPainter, LeavesTheBottomRightCellAloneWhereWritingItWouldScroll) {
  TerminalCodes codes = FakeTerminal::codes();
  codes.lastCellScrolls = [] { return true; };
  TerminalPainter painter(std::move(codes), ColourDepth::sixteen);
  FakeTerminal term;
  ScreenCells cells{};
  for (auto& c : cells) c = {'Z', 0x1F};
  term.apply(painter.update(cells, false, 1, 1));
  cells.back().ch = 'Y';
  term.apply(painter.update(cells, false, 1, 1));
  EXPECT_EQ(term.at(screenRows, screenCols - 1).glyph, U'Z');
  EXPECT_EQ(term.at(screenRows, screenCols), FakeTerminal::Shown{});
}

TEST(TerminalPainter, ATypedCharacterCostsItsOwnBytesOnly) {
  TerminalPainter painter(FakeTerminal::codes(), ColourDepth::sixteen);
  ScreenCells cells{};
  for (auto& c : cells) c.attr = 0x1F;
  for (int col = 20; col < 40; ++col)
    cells[static_cast<std::size_t>(9 * screenCols + col - 1)].attr = 0x70;
  // The first update paints everything and leaves the cursor at row 10, column 20, so the typed
  // character needs no cursor move.
  painter.update(cells, true, 10, 20);
  // The first character sets the field's colours; the next ones are the
  // character alone, with the cursor already after it.
  cells[9 * screenCols + 19].ch = 'a';
  // The length is given because the second byte is zero and would otherwise end the string.
  EXPECT_EQ(painter.update(cells, true, 10, 21), std::string("\x15\x00\x16\x07"
                                                             "a",
                                                             5));
  cells[9 * screenCols + 20].ch = 'b';
  EXPECT_EQ(painter.update(cells, true, 10, 22), "b");
  EXPECT_EQ(painter.update(cells, true, 10, 22), "");
}

}  // namespace
}  // namespace vendrax

namespace vendrax {
namespace {

// The control sequences of an xterm with sixteen colours, as its terminfo
// entry gives them.
TerminalCodes xtermCodes() {
  TerminalCodes c;
  c.moveTo = [](int row, int col) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  };
  c.resetAttributes = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.reverse = "\x1b[7m";
  c.underline = "\x1b[4m";
  for (int i = 0; i < 16; ++i) {
    c.foreground[static_cast<std::size_t>(i)] =
        "\x1b[" + std::to_string(i < 8 ? 30 + i : 82 + i) + "m";
  }
  for (int i = 0; i < 8; ++i)
    c.background[static_cast<std::size_t>(i)] = "\x1b[4" + std::to_string(i) + "m";
  c.scrollRegion = [](int top, int bottom) {
    return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
  };
  c.wholeRegion = [] { return std::string("\x1b[1;25r"); };
  c.scrollUp = "\n";
  c.scrollDown = "\x1bM";
  c.hideCursor = "\x1b[?25l";
  c.showCursor = "\x1b[?12l\x1b[?25h";
  c.saveCursor =
      "\x1b"
      "7";
  c.restoreCursor =
      "\x1b"
      "8";
  return c;
}

// An emulated terminal of 80 x 25 fed the painter's bytes.
class EmulatedTerminal {
 public:
  EmulatedTerminal() : vt_(vterm_new(screenRows, screenCols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() { vterm_free(vt_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void apply(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // The first cell that differs from the model, or "" when it shows it all
  // and the cursor stands at row, col.
  std::string differs(const ScreenCells& cells, int row, int col) const {
    for (int r = 1; r <= screenRows; ++r) {
      for (int c = 1; c <= screenCols; ++c) {
        const Cell& cell = cells[static_cast<std::size_t>((r - 1) * screenCols + c - 1)];
        TerminalStyle want = terminalStyle(cell.attr, ColourDepth::sixteen);
        const char32_t glyph = want.blank ? U' ' : cp437Glyphs[cell.ch];
        VTermScreenCell got{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &got);
        const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
        const bool same =
            shown == glyph && VTERM_COLOR_IS_INDEXED(&got.fg) && VTERM_COLOR_IS_INDEXED(&got.bg) &&
            got.fg.indexed.idx == want.foreground && got.bg.indexed.idx == want.background &&
            !got.attrs.bold && got.attrs.blink == want.blink;
        if (!same) return "cell " + std::to_string(c) + "," + std::to_string(r);
      }
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    if (pos.row != row - 1 || pos.col != col - 1) return "cursor";
    return "";
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// The bytes of one character typed into the notes pad's text, with the
// cursor column shown in the frame above: the character, the column number
// and the cursor back after the character. Two-digit columns take a byte
// or two more to name.
constexpr std::size_t typedCharacterBytes = 19;
constexpr std::size_t typedTwoDigitBytes = 21;
// The bytes of one line scrolled into the text: the rows moved by the
// terminal, the new row drawn whole with its frame and the background
// beside it, the line number updated (two digits of it at most).
constexpr std::size_t scrolledLineBytes = 192;

Cell& cellAt(ScreenCells& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * screenCols + col - 1)];
}

void writeText(ScreenCells& cells, int row, int col, const std::string& text) {
  for (char ch : text) cellAt(cells, row, col++).ch = static_cast<unsigned char>(ch);
}

// A framed text window over a patterned background, as the notes pad.
ScreenCells notesWindow() {
  ScreenCells cells{};
  for (auto& c : cells) c = {0xB0, 0x30};
  for (int row = 7; row <= 21; ++row) {
    for (int col = 2; col <= 75; ++col) {
      const bool frame = row == 7 || row == 21 || col == 2 || col == 75;
      cellAt(cells, row, col) = frame ? Cell{0xCD, 0x17} : Cell{' ', 0x70};
      if (frame && (col == 2 || col == 75)) cellAt(cells, row, col).ch = 0xBA;
    }
  }
  writeText(cells, 7, 8, " Zeile 1  Spalte 1 ");
  return cells;
}

TEST(TerminalPainter, TypedCharactersAndScrolledLinesCostFewBytesAndShowTheModel) {
  TerminalPainter painter(xtermCodes(), ColourDepth::sixteen);
  EmulatedTerminal term;
  ScreenCells cells = notesWindow();
  term.apply(painter.update(cells, true, 8, 3));
  ASSERT_EQ(term.differs(cells, 8, 3), "");
  const std::string typed = "Lohnsteuerkarte";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const int col = static_cast<int>(i) + 1;  // the text's column typed into
    cellAt(cells, 8, col + 2).ch = static_cast<unsigned char>(typed[i]);
    writeText(cells, 7, 25, std::to_string(col + 1) + " ");
    const std::string bytes = painter.update(cells, true, 8, col + 3);
    term.apply(bytes);
    ASSERT_EQ(term.differs(cells, 8, col + 3), "") << "column " << col;
    // The first character finds the colours and the cursor's place out.
    if (col == 1) continue;
    const bool twoDigits = col + 3 >= 10;
    EXPECT_LE(bytes.size(), twoDigits ? typedTwoDigitBytes : typedCharacterBytes)
        << "column " << col;
  }
  // Lines scrolled in at the window's last row, the line number counting.
  for (int line = 1; line <= 30; ++line) {
    for (int row = 8; row < 20; ++row) {
      for (int col = 3; col <= 74; ++col) cellAt(cells, row, col) = cellAt(cells, row + 1, col);
    }
    const std::string text = "Zeile " + std::to_string(line) + ": der Text dieser Zeile";
    for (int col = 3; col <= 74; ++col) cellAt(cells, 20, col).ch = ' ';
    writeText(cells, 20, 3, text);
    writeText(cells, 7, 15, std::to_string(line + 13) + " ");
    const std::string bytes = painter.update(cells, true, 20, 3);
    term.apply(bytes);
    ASSERT_EQ(term.differs(cells, 20, 3), "") << "line " << line;
    if (line > 1) {
      EXPECT_LE(bytes.size(), scrolledLineBytes) << "line " << line;
    }
  }
}

// Unchanged cells up to the bound between the cursor and the next change
// are written again; one more, and the cursor jumps.
TEST(TerminalPainter, RewritesAShortGapAndJumpsOverALongerOne) {
  for (const int gap : {3, 4}) {
    TerminalPainter painter(xtermCodes(), ColourDepth::sixteen);
    EmulatedTerminal term;
    ScreenCells cells;
    for (auto& c : cells) c = {'.', 0x07};
    term.apply(painter.update(cells, true, 10, 20));
    const int col = 20 + gap;
    cellAt(cells, 10, col).ch = 'x';
    const std::string bytes = painter.update(cells, true, 10, col + 1);
    term.apply(bytes);
    EXPECT_EQ(term.differs(cells, 10, col + 1), "") << gap;
    if (gap == 3) {
      EXPECT_EQ(bytes, "...x");
    } else {
      EXPECT_EQ(bytes,
                "\x1b[10;24H\x1b"
                "7x")
          << gap;  // the jump saved for the next update
    }
  }
}

// A blue screen with a counter at row 12 and bright text typed at row 14
// (the two differ in the foreground only); two characters typed, so that
// the counter's place is the saved cursor.
void typeTwo(TerminalPainter& painter, EmulatedTerminal& term, ScreenCells& cells) {
  for (auto& c : cells) c = {' ', 0x17};
  for (int col = 3; col <= 70; ++col) cellAt(cells, 14, col).attr = 0x1F;
  term.apply(painter.update(cells, true, 14, 3));
  for (int col = 1; col <= 2; ++col) {
    cellAt(cells, 14, col + 2).ch = 'a';
    writeText(cells, 12, 30, std::to_string(col + 1) + " ");
    term.apply(painter.update(cells, true, 14, col + 3));
  }
}

TEST(TerminalPainter, GoesBackToTheSavedCursorWithItsColoursAndOnlyWhileTheTerminalHoldsIt) {
  const std::string restore = xtermCodes().restoreCursor;
  {
    // The saved place gets the text's colours, which the pen had before the
    // update: the colours the saved cursor brings back are the ones changed
    // from.
    TerminalPainter painter(xtermCodes(), ColourDepth::sixteen);
    EmulatedTerminal term;
    ScreenCells cells;
    typeTwo(painter, term, cells);
    cellAt(cells, 12, 30) = {'9', 0x1F};
    std::string bytes = painter.update(cells, true, 14, 5);
    term.apply(bytes);
    EXPECT_NE(bytes.find(restore), std::string::npos);
    EXPECT_EQ(term.differs(cells, 14, 5), "");
    // The cursor put back at the saved place after a character typed takes
    // the saved colours along, which the next character then changes.
    cellAt(cells, 14, 5).ch = 'b';
    bytes = painter.update(cells, true, 12, 30);
    term.apply(bytes);
    EXPECT_NE(bytes.find(restore), std::string::npos);
    cellAt(cells, 14, 6).ch = 'c';
    term.apply(painter.update(cells, true, 14, 7));
    EXPECT_EQ(term.differs(cells, 14, 7), "");
  }
  // After each of these the terminal's saved cursor is not the painter's:
  // others wrote to the terminal (and saved a cursor of their own), the
  // cursor was hidden and shown, its shape was changed.
  const struct {
    const char* what;
    void (*event)(TerminalPainter&, EmulatedTerminal&, const ScreenCells&);
  } events[] = {
      {"others wrote",
       [](TerminalPainter& p, EmulatedTerminal& t, const ScreenCells&) {
         t.apply(
             "\x1b[3;3H\x1b"
             "7\x1b[2J");
         p.forget();
       }},
      {"hidden and shown", [](TerminalPainter& p, EmulatedTerminal& t,
                              const ScreenCells& c) { t.apply(p.update(c, false, 1, 1)); }},
      {"shape changed",
       [](TerminalPainter& p, EmulatedTerminal&, const ScreenCells&) { p.forgetSavedCursor(); }},
  };
  for (const auto& e : events) {
    TerminalPainter painter(xtermCodes(), ColourDepth::sixteen);
    EmulatedTerminal term;
    ScreenCells cells;
    typeTwo(painter, term, cells);
    e.event(painter, term, cells);
    term.apply(painter.update(cells, true, 14, 5));
    cellAt(cells, 12, 31).ch = 'x';
    const std::string bytes = painter.update(cells, true, 14, 5);
    term.apply(bytes);
    EXPECT_EQ(bytes.find(restore), std::string::npos) << e.what;
    EXPECT_EQ(term.differs(cells, 14, 5), "") << e.what;
  }
}

}  // namespace
}  // namespace vendrax
