#include "platform/terminal_render.h"

#include <utility>

#include "platform/cp437.h"

namespace vendrax {

namespace {

// Rough brightness order of the eight base colours, for monochrome.
constexpr int brightness[8] = {0, 1, 4, 5, 2, 3, 4, 6};

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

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
    if ((fg & 7) == bg) {
      s.blank = true;
      s.reverse = bg != 0;
      return s;
    }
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
}

void TerminalPainter::moveTo(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  out += codes_.moveTo(row, col);
  row_ = row;
  col_ = col;
}

void TerminalPainter::setStyle(std::string& out, const TerminalStyle& style) {
  if (penKnown_ && pen_ == style) return;
  std::vector<const std::string*> codes;
  const bool dropsAttribute = !penKnown_ || (pen_.bold && !style.bold) ||
                              (pen_.blink && !style.blink) || (pen_.reverse && !style.reverse) ||
                              (pen_.underline && !style.underline);
  if (dropsAttribute) {
    out += codes_.resetAttributes;
    pen_ = TerminalStyle{};
  }
  if (style.bold && !pen_.bold) codes.push_back(&codes_.bold);
  if (style.blink && !pen_.blink) codes.push_back(&codes_.blink);
  if (style.reverse && !pen_.reverse) codes.push_back(&codes_.reverse);
  if (style.underline && !pen_.underline) codes.push_back(&codes_.underline);
  if (style.foreground >= 0 && (dropsAttribute || style.foreground != pen_.foreground)) {
    codes.push_back(&codes_.foreground[static_cast<std::size_t>(style.foreground & 15)]);
  }
  if (style.background >= 0 && (dropsAttribute || style.background != pen_.background)) {
    codes.push_back(&codes_.background[static_cast<std::size_t>(style.background & 7)]);
  }
  out += joinCodes(codes);
  pen_ = style;
  penKnown_ = true;
}

void TerminalPainter::putCell(std::string& out, int row, int col, const Cell& cell) {
  if (row == screenRows && col == screenCols && codes_.lastCellScrolls &&
      codes_.lastCellScrolls()) {
    return;
  }
  TerminalStyle style = terminalStyle(cell.attr, depth_);
  const bool blank = std::exchange(style.blank, false);  // no code of its own
  moveTo(out, row, col);
  setStyle(out, style);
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
  if (!cursorVisible && visible_ != 0) {
    out += codes_.hideCursor;
    visible_ = 0;
  }
  const auto at = [&](int row, int col) -> const Cell& {
    return cells[static_cast<std::size_t>((row - 1) * screenCols + col - 1)];
  };
  if (!shownValid_) {
    for (int row = 1; row <= screenRows; ++row) {
      for (int col = 1; col <= screenCols; ++col) putCell(out, row, col, at(row, col));
    }
    shownValid_ = true;
  } else {
    scrollRows(out, cells);
    const std::vector<CellSpan> spans = changedSpans(cells, shown_);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const CellSpan& span = spans[i];
      for (int col = span.col; col < span.col + span.length; ++col) {
        putCell(out, span.row, col, at(span.row, col));
      }
      // A short gap to the next change on the row is cheaper to write again
      // than to jump over.
      if (i + 1 < spans.size() && spans[i + 1].row == span.row) {
        const int gapEnd = spans[i + 1].col;
        const int gapStart = span.col + span.length;
        bool cheap = gapEnd - gapStart <= 3 && col_ == gapStart;
        for (int col = gapStart; cheap && col < gapEnd; ++col) {
          TerminalStyle style = terminalStyle(at(span.row, col).attr, depth_);
          style.blank = false;
          cheap = style == pen_ && at(span.row, col).ch < 128;
        }
        for (int col = gapStart; cheap && col < gapEnd; ++col) {
          putCell(out, span.row, col, at(span.row, col));
        }
      }
    }
  }
  if (cursorVisible) {
    moveTo(out, cursorRow, cursorCol);
    if (visible_ != 1) {
      out += codes_.showCursor;
      visible_ = 1;
    }
  }
  return out;
}

std::vector<std::string> wrapText(std::string_view utf8, int width) {
  std::vector<std::string> lines;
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
    const std::size_t needed = utf8Length(line) + (line.empty() ? 0 : 1) + utf8Length(word);
    if (!line.empty() && needed > static_cast<std::size_t>(width)) {
      lines.push_back(line);
      line.clear();
    }
    // A word longer than the line is cut into pieces.
    while (utf8Length(word) > static_cast<std::size_t>(width)) {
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
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace vendrax
