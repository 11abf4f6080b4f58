#include "platform/terminal_render.h"

namespace vendrax {

namespace {

// Rough brightness order of the eight base colours, for monochrome.
constexpr int brightness[8] = {0, 1, 4, 5, 2, 3, 4, 6};

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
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
    const int base = (row - 1) * screenCols;
    int col = 1;
    while (col <= screenCols) {
      if (now[base + col - 1] == shown[base + col - 1]) {
        ++col;
        continue;
      }
      const int start = col;
      while (col <= screenCols && !(now[base + col - 1] == shown[base + col - 1])) ++col;
      spans.push_back({row, start, col - start});
    }
  }
  return spans;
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
