#include "platform/terminal_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrax {
namespace {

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

  const auto at = [](int col, int row) { return (row - 1) * screenCols + col - 1; };
  now[at(5, 3)].ch = 'x';
  EXPECT_EQ(changedSpans(now, shown), (std::vector<CellSpan>{{3, 5, 1}}));

  now[at(6, 3)].ch = 'y';
  now[at(7, 3)].attr = 0x1F;  // an attribute alone is a change too
  now[at(10, 3)].ch = 'z';
  now[at(80, 1)].ch = 'a';  // the end of one row and the start of the next
  now[at(1, 2)].ch = 'b';
  now[at(80, 25)].ch = 'c';
  EXPECT_EQ(changedSpans(now, shown),
            (std::vector<CellSpan>{{1, 80, 1}, {2, 1, 1}, {3, 5, 3}, {3, 10, 1}, {25, 80, 1}}));
}

std::size_t characters(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(WrapText, BreaksAtBlanksAndCutsOverlongWords) {
  const std::string notice = "Das Fenster ist zu klein: mindestens 80 × 25 Zeichen";
  EXPECT_EQ(wrapText(notice, 80), std::vector<std::string>{notice});
  EXPECT_EQ(wrapText(notice, 30),
            (std::vector<std::string>{"Das Fenster ist zu klein:", "mindestens 80 × 25 Zeichen"}));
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
