#include "platform/terminal_render.h"

#include <utility>

#include "platform/cp437.h"

namespace vendrax {

namespace {

// Unchanged cells on the way to a change that are written again rather than
// jumped over: a jump costs more than this many one-byte glyphs.
constexpr int maxRewrittenGap = 3;

// Rough brightness order of the eight base colours, for monochrome.
constexpr int brightness[8] = {0, 1, 4, 5, 2, 3, 4, 6};

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// The two numberings differ by swapping the red and blue bits; the bright bit passes through: 1
// becomes 4, 9 becomes 12.
int ansiColour(int pcColour) {
  static constexpr int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return base[pcColour & 7] + (pcColour & 8);
}

TerminalStyle terminalStyle(unsigned char attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  TerminalStyle s;
  s.blink = (attr & 0x80) != 0;
  if (depth == ColourDepth::none) {
    // Only the base colours are compared, so bright black on black (0x08) is blank too. Reverse
    // still shows a blank on a coloured background as a lit block.
    if ((fg & 7) == bg) {
      s.blank = true;
      s.reverse = bg != 0;
      return s;
    }
    // 0x70 (black on grey) compares 6 with 0 and is reversed; 0x17 (grey on blue) compares 1 with
    // 6 and is not.
    s.reverse = bg != 0 && brightness[bg] > brightness[fg & 7];
    s.bold = (fg & 8) != 0;
    s.underline = (fg & 7) == 1 && bg == 0;
    return s;
  }
  s.background = ansiColour(bg);
  if (depth == ColourDepth::sixteen) {
    s.foreground = ansiColour(fg);
  } else {
    s.foreground = ansiColour(fg & 7);
    s.bold = (fg & 8) != 0;
  }
  // With eight colours a bright character on its own base colour shares the index but is bold, so
  // it still counts as visible. 0x11 gives 4 on 4: blank, with foreground 7.
  if (s.foreground == s.background && !s.bold) {
    s.blank = true;
    s.foreground = s.background == ansiColour(7) ? ansiColour(0) : ansiColour(7);
  }
  return s;
}

std::vector<CellSpan> changedSpans(const ScreenCells& now, const ScreenCells& shown) {
  std::vector<CellSpan> spans;
  for (int row = 1; row <= screenRows; ++row) {
    const auto base = static_cast<std::size_t>((row - 1) * screenCols);
    int col = 1;
    while (col <= screenCols) {
      if (now[base + static_cast<std::size_t>(col - 1)] ==
          shown[base + static_cast<std::size_t>(col - 1)]) {
        ++col;
        continue;
      }
      const int start = col;
      while (col <= screenCols && !(now[base + static_cast<std::size_t>(col - 1)] ==
                                    shown[base + static_cast<std::size_t>(col - 1)]))
        ++col;
      spans.push_back({row, start, col - start});
    }
  }
  return spans;
}

namespace {

// The parameters of a plain "ESC [ ... m", or false for any other code.
bool sgrParameters(const std::string& code, std::string& params) {
  if (code.size() < 3 || code.compare(0, 2, "\x1b[") != 0 || code.back() != 'm') return false;
  params = code.substr(2, code.size() - 3);
  // A second escape means several sequences in one string, which cannot be merged as parameters.
  return params.find('\x1b') == std::string::npos;
}

// Codes joined; plain SGR codes become one sequence.
std::string joinCodes(const std::vector<const std::string*>& codes) {
  std::string joined, params, p;
  for (const std::string* code : codes) {
    if (code->empty()) continue;
    if (sgrParameters(*code, p)) {
      params += (params.empty() ? "" : ";") + p;
    } else {
      joined += *code;
    }
  }
  // The merged sequence goes last, after the codes that could not be merged: "ESC[1m" and
  // "ESC[34m" leave as "ESC[1;34m".
  if (!params.empty()) joined += "\x1b[" + params + "m";
  return joined;
}

// Rows top to bottom that now show what the row below (shift +1) or above
// (shift -1) showed; shift 0 for none.
struct MovedRows {
  int top = 0;
  int bottom = 0;
  int shift = 0;
};

std::string_view rowBytes(const ScreenCells& c, int r) {
  return std::string_view(
      reinterpret_cast<const char*>(&c[static_cast<std::size_t>((r - 1) * screenCols)]),
      screenCols * sizeof(Cell));
}

// The longest run of moved rows, worth a scroll from three rows on.
MovedRows longestMovedRows(const ScreenCells& cells, const ScreenCells& shown) {
  MovedRows best;
  for (int shift : {1, -1}) {
    int start = 0;
    for (int r = 1; r <= screenRows + 1; ++r) {
      const int from = r + shift;
      const bool moved = r <= screenRows && from >= 1 && from <= screenRows &&
                         rowBytes(cells, r) == rowBytes(shown, from) &&
                         rowBytes(cells, r) != rowBytes(shown, r);
      if (moved && start == 0) start = r;
      if (!moved && start != 0) {
        if (r - start > best.bottom - best.top + (best.shift != 0 ? 1 : 0) && r - start >= 3) {
          best = {start, r - 1, shift};
        }
        start = 0;
      }
    }
  }
  return best;
}

// What the terminal shows after scrolling the region top to bottom by one
// row (up for shift +1, down for -1).
void scrollShown(ScreenCells& shown, int top, int bottom, int shift) {
  const auto cell = [&](int r, int c) -> Cell& {
    return shown[static_cast<std::size_t>((r - 1) * screenCols + c - 1)];
  };
  if (shift > 0) {
    for (int r = top; r < bottom; ++r) {
      for (int c = 1; c <= screenCols; ++c) cell(r, c) = cell(r + 1, c);
    }
  } else {
    for (int r = bottom; r > top; --r) {
      for (int c = 1; c <= screenCols; ++c) cell(r, c) = cell(r - 1, c);
    }
  }
}

}  // namespace

TerminalPainter::TerminalPainter(TerminalCodes codes, ColourDepth depth)
    : codes_(std::move(codes)), depth_(depth) {}

void TerminalPainter::forget() {
  shownValid_ = false;
  penKnown_ = false;
  row_ = col_ = 0;
  visible_ = -1;
  savedValid_ = false;
}

void TerminalPainter::moveTo(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  const std::string cup = codes_.moveTo(row, col);
  if (savedValid_ && savedRow_ == row && savedCol_ == col &&
      codes_.restoreCursor.size() < cup.size()) {
    out += codes_.restoreCursor;
    pen_ = savedPen_;
    penKnown_ = true;
  } else {
    out += cup;
  }
  row_ = row;
  col_ = col;
}

std::string TerminalPainter::styleCodes(const TerminalStyle& from, bool fromKnown,
                                        const TerminalStyle& style) const {
  if (fromKnown && from == style) return {};
  std::string out;
  TerminalStyle pen = from;
  std::vector<const std::string*> codes;
  const bool dropsAttribute = !fromKnown || (pen.bold && !style.bold) ||
                              (pen.blink && !style.blink) || (pen.reverse && !style.reverse) ||
                              (pen.underline && !style.underline);
  if (dropsAttribute) {
    out += codes_.resetAttributes;
    pen = TerminalStyle{};
  }
  if (style.bold && !pen.bold) codes.push_back(&codes_.bold);
  if (style.blink && !pen.blink) codes.push_back(&codes_.blink);
  if (style.reverse && !pen.reverse) codes.push_back(&codes_.reverse);
  if (style.underline && !pen.underline) codes.push_back(&codes_.underline);
  if (style.foreground >= 0 && (dropsAttribute || style.foreground != pen.foreground)) {
    codes.push_back(&codes_.foreground[static_cast<std::size_t>(style.foreground & 15)]);
  }
  if (style.background >= 0 && (dropsAttribute || style.background != pen.background)) {
    codes.push_back(&codes_.background[static_cast<std::size_t>(style.background & 7)]);
  }
  return out + joinCodes(codes);
}

void TerminalPainter::setStyle(std::string& out, const TerminalStyle& style) {
  out += styleCodes(pen_, penKnown_, style);
  pen_ = style;
  penKnown_ = true;
}

// How many unchanged cells from fromCol up to col can be written again with
// the pen to get there, or -1 when that is not the cheap way.
int TerminalPainter::gapFrom(int row, int fromCol, int col, const TerminalStyle& pen) const {
  const int gap = col - fromCol;
  if (fromCol < 1 || gap < 0 || gap > maxRewrittenGap) return -1;
  for (int c = fromCol; c < col; ++c) {
    const auto at = static_cast<std::size_t>((row - 1) * screenCols + c - 1);
    const Cell& cell = (*wanted_)[at];
    TerminalStyle style = terminalStyle(cell.attr, depth_);
    const bool blank = std::exchange(style.blank, false);
    if (!shownValid_ || !(cell == shown_[at]) || !(style == pen) ||
        (!blank && cp437Glyphs[cell.ch] >= 128)) {
      return -1;
    }
  }
  return gap;
}

void TerminalPainter::writeGap(std::string& out, int row, int fromCol, int col) {
  for (int c = fromCol; c < col; ++c) {
    const Cell& cell = (*wanted_)[static_cast<std::size_t>((row - 1) * screenCols + c - 1)];
    out += terminalStyle(cell.attr, depth_).blank ? ' ' : static_cast<char>(cp437Glyphs[cell.ch]);
  }
  row_ = row;
  col_ = col;
}

// Brings the cursor to a cell with the pen set, the cheapest way of: from
// where it stands, from the saved cursor, or by a jump. True for a jump.
bool TerminalPainter::reach(std::string& out, int row, int col, const TerminalStyle& style) {
  enum { here, saved, jump } way = jump;
  const std::string cup = codes_.moveTo(row, col);
  std::size_t best = cup.size() + styleCodes(pen_, penKnown_, style).size();
  int gap = 0;
  if (row_ == row) {
    const int g = col == col_ ? 0 : penKnown_ ? gapFrom(row, col_, col, pen_) : -1;
    if (g >= 0) {
      const std::size_t cost =
          static_cast<std::size_t>(g) + styleCodes(pen_, penKnown_, style).size();
      if (cost <= best) way = here, best = cost, gap = g;
    }
  }
  if (savedValid_ && savedRow_ == row && !codes_.restoreCursor.empty()) {
    const int g = gapFrom(row, savedCol_, col, savedPen_);
    if (g >= 0) {
      const std::size_t cost = codes_.restoreCursor.size() + static_cast<std::size_t>(g) +
                               styleCodes(savedPen_, true, style).size();
      if (cost < best) way = saved, best = cost, gap = g;
    }
  }
  if (way == here) {
    writeGap(out, row, col - gap, col);
  } else if (way == saved) {
    out += codes_.restoreCursor;
    pen_ = savedPen_;
    penKnown_ = true;
    writeGap(out, row, savedCol_, col);
  } else {
    out += cup;
    row_ = row;
    col_ = col;
  }
  setStyle(out, style);
  return way == jump;
}

void TerminalPainter::putCell(std::string& out, int row, int col, const Cell& cell, bool& first) {
  if (row == screenRows && col == screenCols && codes_.lastCellScrolls &&
      codes_.lastCellScrolls()) {
    return;
  }
  TerminalStyle style = terminalStyle(cell.attr, depth_);
  const bool blank = std::exchange(style.blank, false);  // no code of its own
  const bool jumped = reach(out, row, col, style);
  // The first place an update jumps to, with the cursor shown, is most often
  // where the next one starts too (a status field beside typed text): saved,
  // so that the next update gets there in two bytes.
  if (std::exchange(first, false) && jumped && visible_ == 1 && !codes_.saveCursor.empty() &&
      !(savedValid_ && savedRow_ == row && savedCol_ == col && savedPen_ == style)) {
    out += codes_.saveCursor;
    savedValid_ = true;
    savedRow_ = row;
    savedCol_ = col;
    savedPen_ = style;
  }
  appendUtf8(out, blank ? U' ' : cp437Glyphs[cell.ch]);
  // At the last column the terminal's cursor waits at the margin.
  col_ = col == screenCols ? 0 : col + 1;
  if (col_ == 0) row_ = 0;
  shown_[static_cast<std::size_t>((row - 1) * screenCols + col - 1)] = cell;
}

void TerminalPainter::scrollRows(std::string& out, const ScreenCells& cells) {
  if (!codes_.scrollRegion || !codes_.wholeRegion || codes_.scrollUp.empty() ||
      codes_.scrollDown.empty()) {
    return;
  }
  const MovedRows best = longestMovedRows(cells, shown_);
  if (best.shift == 0) return;
  // The region takes in the row that leaves it.
  const int top = best.shift > 0 ? best.top : best.top - 1;
  const int bottom = best.shift > 0 ? best.bottom + 1 : best.bottom;
  out += codes_.scrollRegion(top, bottom);
  row_ = col_ = 0;
  moveTo(out, best.shift > 0 ? bottom : top, 1);
  out += best.shift > 0 ? codes_.scrollUp : codes_.scrollDown;
  out += codes_.wholeRegion();
  row_ = col_ = 0;
  scrollShown(shown_, top, bottom, best.shift);
  // The row scrolled in is blank in colours the terminal chooses: drawn anew.
  const int fresh = best.shift > 0 ? bottom : top;
  for (int c = 1; c <= screenCols; ++c) {
    const auto at = static_cast<std::size_t>((fresh - 1) * screenCols + c - 1);
    const Cell& want = cells[at];
    shown_[at] = Cell{static_cast<unsigned char>(want.ch ^ 1), want.attr};
  }
}

std::string TerminalPainter::update(const ScreenCells& cells, bool cursorVisible, int cursorRow,
                                    int cursorCol) {
  std::string out;
  wanted_ = &cells;
  if (!cursorVisible && visible_ != 0) {
    out += codes_.hideCursor;
    visible_ = 0;
    savedValid_ = false;  // some terminals keep the visibility with the saved cursor
  }
  const auto at = [&](int row, int col) -> const Cell& {
    return cells[static_cast<std::size_t>((row - 1) * screenCols + col - 1)];
  };
  bool first = true;
  if (!shownValid_) {
    for (int row = 1; row <= screenRows; ++row) {
      for (int col = 1; col <= screenCols; ++col) putCell(out, row, col, at(row, col), first);
    }
    shownValid_ = true;
  } else {
    scrollRows(out, cells);
    for (const CellSpan& span : changedSpans(cells, shown_)) {
      for (int col = span.col; col < span.col + span.length; ++col) {
        putCell(out, span.row, col, at(span.row, col), first);
      }
    }
  }
  if (cursorVisible) {
    moveTo(out, cursorRow, cursorCol);
    if (visible_ != 1) {
      out += codes_.showCursor;
      visible_ = 1;
      savedValid_ = false;
    }
  }
  wanted_ = nullptr;
  return out;
}

std::vector<std::string> wrapText(std::string_view utf8, int width) {
  std::vector<std::string> lines;
  // At least one character must be cut per round, or the loop for long words would never end.
  if (width < 1) width = 1;
  std::string line;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    while (pos < utf8.size() && utf8[pos] == ' ') ++pos;
    if (pos >= utf8.size()) break;
    std::size_t end = utf8.find(' ', pos);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view word = utf8.substr(pos, end - pos);
    pos = end;
    // At width 10, "hello" and "world" need 5 + 1 + 5 = 11, so "world" starts a new line.
    const std::size_t needed = utf8Length(line) + (line.empty() ? 0 : 1) + utf8Length(word);
    if (!line.empty() && needed > static_cast<std::size_t>(width)) {
      lines.push_back(line);
      line.clear();
    }
    // A word longer than the line is cut into pieces.
    while (utf8Length(word) > static_cast<std::size_t>(width)) {
      // Cuts after width whole characters, never inside one. At width 4, "abcdefghij" gives "abcd"
      // and "efgh", and "ij" begins the next line.
      std::size_t cut = 0;
      for (int n = 0; n < width; ++n) {
        ++cut;
        while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) ++cut;
      }
      if (!line.empty()) lines.push_back(line);
      lines.emplace_back(word.substr(0, cut));
      line.clear();
      word.remove_prefix(cut);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  // Text that is empty or only blanks gives no lines at all.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace vendrax
