/*
 * Runs a print stream once through PrintStreamReader into a grid of rows, then shows a window of
 * 23 rows by 80 columns over that grid. The layout keeps a write column and a height on the page;
 * a line that no longer fits, or a form feed on a page in use, adds a rule row and an empty row.
 * The viewer afterwards only moves top_ and left_ over the finished rows, and a key that moves
 * neither causes no redraw.
 */
#include "print/print_viewer.h"

#include <algorithm>
#include <array>

#include "data/fixed_record.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "print/pdf_render.h"
#include "print/print_stream.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace vendrax {

namespace {

constexpr char paperAttr = 0x70;      // black on grey
constexpr char boldAttr = 0x71;       // blue on grey
constexpr char underlineAttr = 0x74;  // red on grey
constexpr int ruleAttr = 0x07;
constexpr int statusAttr = 0x17;
constexpr int keysAttr = 0x30;
constexpr int sidewaysStep = 10;

// Lays the stream out in cells: one cell a character (two for double
// width), pages as the PDF renderer breaks them.
class ViewLayout : public PrintStreamLayout {
 public:
  // Characters are written to rows.back(), so a row has to exist before the first event.
  ViewLayout() { view_.rows.push_back({}); }

  void character(unsigned char byte, const PrintStyle& style) override {
    const int cells = style.wide ? 2 : 1;
    // Pitch 10 gives 80 columns, or 130 condensed; pitch 12 gives 96 or 156.
    const int columns = style.condensed ? 13 * style.pitch : 8 * style.pitch;
    // Wraps with the last positive feed. A wide character at column 79 of 80 needs two cells and
    // wraps too.
    if (column_ + cells > columns) nextLine(spacing_);
    pageStarted_ = true;
    PrintViewRow& row = view_.rows.back();
    const char attr = style.bold ? boldAttr : style.underline ? underlineAttr : paperAttr;
    const auto at = static_cast<std::size_t>(column_);
    // After a carriage return or backspace the cells exist already and are overwritten; after a
    // tab the gap is filled with blanks. text and attrs keep the same length.
    if (row.text.size() < at + static_cast<std::size_t>(cells)) {
      row.text.resize(at + static_cast<std::size_t>(cells), ' ');
      row.attrs.resize(row.text.size(), paperAttr);
    }
    row.text[at] = static_cast<char>(byte);
    row.attrs[at] = attr;
    if (cells == 2) {
      row.text[at + 1] = ' ';
      row.attrs[at + 1] = attr;
    }
    column_ += cells;
    // A page in condensed print is as wide as its paper, whatever its lines.
    view_.width =
        std::max({view_.width, static_cast<int>(row.text.size()), style.condensed ? columns : 0});
  }

  void carriageReturn() override { column_ = 0; }

  void lineFeed(int spacing) override {
    // A feed of 0 still starts a new row, but the height and the spacing for later wraps stay as
    // they were.
    spacing_ = spacing > 0 ? spacing : spacing_;
    nextLine(spacing);
  }

  void formFeed() override {
    // A form feed at the very start or right after an automatic page break adds no empty page.
    if (pageStarted_) nextPage();
    column_ = 0;
  }

  void tab(const PrintStyle&) override { column_ = (column_ / 8 + 1) * 8; }

  void backspace(const PrintStyle& style) override {
    column_ = std::max(0, column_ - (style.wide ? 2 : 1));
  }

  PrintView finish() {
    // A page that nothing was put on (after the last form feed) is none.
    if (!pageStarted_ && view_.rows.size() > 1) {
      // nextPage() added a rule and an empty row; both go, and the page is not counted below.
      view_.rows.pop_back();
      if (view_.rows.back().pageRule) view_.rows.pop_back();
    }
    view_.pages = std::max(1, page_ - (pageStarted_ ? 0 : 1));
    return std::move(view_);
  }

 private:
  void nextLine(int spacing) {
    // Set before the height test, because nextPage() clears it again.
    pageStarted_ = true;
    column_ = 0;
    y_ += spacing;
    // If a page had 60 lines, height 2124 would still fit (2124 + 36 = 2160), and the next feed,
    // to 2160, would break.
    if (y_ + defaultLineSpacing > pdfLinesPerPage() * defaultLineSpacing) {
      nextPage();
    } else {
      view_.rows.push_back({{}, {}, page_, false});
    }
  }

  void nextPage() {
    ++page_;
    y_ = 0;
    pageStarted_ = false;
    view_.rows.push_back({{}, {}, page_, true});
    view_.rows.push_back({{}, {}, page_, false});
  }

  PrintView view_;
  int column_ = 0;
  int y_ = 0;
  int spacing_ = defaultLineSpacing;
  int page_ = 1;
  bool pageStarted_ = false;
};

}  // namespace

PrintView layoutPrintView(std::string_view stream) {
  ViewLayout layout;
  PrintStreamReader reader(layout);
  reader.read(stream);
  reader.finish();
  return layout.finish();
}

// The rows and the title are copies, so the stream's bytes are not needed once the constructor is
// done.
PrintViewer::PrintViewer(std::string_view stream, std::string_view title)
    : view_(layoutPrintView(stream)), title_(title) {}

int PrintViewer::lastTop() const {
  return std::max(0, static_cast<int>(view_.rows.size()) - printViewRows);
}

void PrintViewer::draw() {
  ++repaints_;
  for (int r = 0; r < printViewRows; ++r) {
    const auto index = static_cast<std::size_t>(top_ + r);
    if (index >= view_.rows.size()) {
      printAt(1, r + 1, std::string(80, ' '), ruleAttr);
      continue;
    }
    const PrintViewRow& row = view_.rows[index];
    if (row.pageRule) {
      const char line = "─"_cp[0];
      std::string rule = std::string(3, line) + " Seite " + std::to_string(row.page) + " ";
      rule.resize(80, line);
      printAt(1, r + 1, rule, ruleAttr);
      continue;
    }
    // Cell by cell: the attributes change within a row.
    for (int c = 0; c < 80; ++c) {
      const auto at = static_cast<std::size_t>(left_ + c);
      const bool onPaper = left_ + c < view_.width;
      const char ch = at < row.text.size() ? row.text[at] : ' ';
      const int attr = at < row.attrs.size() ? static_cast<unsigned char>(row.attrs[at])
                       : onPaper             ? paperAttr
                                             : ruleAttr;
      printAt(c + 1, r + 1, std::string(1, ch), attr);
    }
  }
  // A rule row carries the number of the page after it, so with a rule at the top the status
  // already names the new page.
  const int page = view_.rows.empty() ? 1 : view_.rows[static_cast<std::size_t>(top_)].page;
  const std::string status = std::string(" Seite ") + std::to_string(page) + " von " +
                             std::to_string(view_.pages) + "   Zeile " + std::to_string(top_ + 1) +
                             "   Spalte " + std::to_string(left_ + 1) + " von " +
                             std::to_string(view_.width) + std::string("   Esc = Zurück"_cp);
  printAt(1, 24, fitText(status, 80), statusAttr);
  printAt(1, 25,
          fitText(" " + title_ + std::string(":  Cursor  Bild  Strg+Bild = Seite  Pos1  Ende"), 80),
          keysAttr);
}

bool PrintViewer::handle(const std::string& key) {
  const int top = top_;
  const int left = left_;
  const int maxLeft = std::max(0, view_.width - 80);
  // Walks to the nearest rule, or to an end of the rows. With rules at 60 and 120 and top_ at 100,
  // Ctrl+PgDn goes to 120 and Ctrl+PgUp to 60, the start of the current page.
  const auto pageStart = [&](int from, int step) {
    int r = from + step;
    while (r > 0 && r < static_cast<int>(view_.rows.size()) &&
           !view_.rows[static_cast<std::size_t>(r)].pageRule)
      r += step;
    return std::clamp(r, 0, static_cast<int>(view_.rows.size()) - 1);
  };
  // A page start may stand lower than the last screen's top; the view
  // then never moves back up by a key that goes down.
  if (key == keyDown) {
    if (top_ < lastTop()) ++top_;
  } else if (key == keyUp) {
    top_ = std::max(top_ - 1, 0);
  } else if (key == keyPgDn) {
    // With 100 rows lastTop() is 77; after a page jump to 90 the outer max keeps the view at 90.
    top_ = std::max(top_, std::min(top_ + printViewRows, lastTop()));
  } else if (key == keyPgUp) {
    top_ = std::max(top_ - printViewRows, 0);
  } else if (key == keyCtrlPgDn) {
    // Without a later rule the search ends on the last row, which is no rule, and the view stays.
    if (const int next = pageStart(top_, 1); view_.rows[static_cast<std::size_t>(next)].pageRule)
      top_ = next;
  } else if (key == keyCtrlPgUp) {
    top_ = pageStart(top_, -1);
  } else if (key == keyRight) {
    // At width 96 the last step is shortened: 0, 10, 16.
    left_ = std::min(left_ + sidewaysStep, maxLeft);
  } else if (key == keyLeft) {
    left_ = std::max(left_ - sidewaysStep, 0);
  } else if (key == keyHome) {
    top_ = 0;
    left_ = 0;
  } else if (key == keyEnd) {
    top_ = lastTop();
  }
  return top != top_ || left != left_;
}

void PrintViewer::run() {
  std::array<Cell, 80 * 25> screen;
  copyRect(1, 1, 80, 25, screen.data(), RectCopy::screenToBuffer);
  hideCursor();
  draw();
  for (;;) {
    const std::string key = waitKey();
    if (key == keyEsc) break;
    if (handle(key)) draw();
  }
  copyRect(1, 1, 80, 25, screen.data(), RectCopy::bufferToScreen);
}

void viewPrintStream(std::string_view stream, std::string_view title) {
  PrintViewer(stream, title).run();
}

}  // namespace vendrax
