#include "print/print_viewer.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "data/fixed_record.h"
#include "platform/console.h"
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

// Where the layout stands: enough to go on from any point of the stream.
struct LayoutState {
  int column = 0;
  int y = 0;
  int spacing = defaultLineSpacing;
  int page = 1;
  bool pageStarted = false;
  int rowLength = 0;  // cells of the row being filled
};

// Lays the stream out in cells: one cell a character (two for double
// width), pages as the PDF renderer breaks them. It keeps the rows of one
// page (or of all, for page 0) and counts every row; scanning, it notes
// where each page starts.
class ViewLayout : public PrintStreamLayout {
 public:
  // rows: where the kept rows go (nullptr to keep none); only: the page to
  // keep, 0 for every page.
  ViewLayout(std::vector<PrintViewRow>* rows, int only, const LayoutState& from)
      : rows_(rows), only_(only), s_(from) {
    if (s_.page == 1 && s_.y == 0 && !s_.pageStarted) pushRow(false);
  }

  void character(unsigned char byte, const PrintStyle& style) override {
    const int cells = style.wide ? 2 : 1;
    const int columns = style.condensed ? 13 * style.pitch : 8 * style.pitch;
    if (s_.column + cells > columns) nextLine(s_.spacing);
    s_.pageStarted = true;
    const char attr = style.bold ? boldAttr : style.underline ? underlineAttr : paperAttr;
    const auto at = static_cast<std::size_t>(s_.column);
    s_.rowLength = std::max(s_.rowLength, s_.column + cells);
    if (PrintViewRow* row = current()) {
      if (row->text.size() < at + static_cast<std::size_t>(cells)) {
        row->text.resize(at + static_cast<std::size_t>(cells), ' ');
        row->attrs.resize(row->text.size(), paperAttr);
      }
      row->text[at] = static_cast<char>(byte);
      row->attrs[at] = attr;
      if (cells == 2) {
        row->text[at + 1] = ' ';
        row->attrs[at + 1] = attr;
      }
    }
    s_.column += cells;
    // A page in condensed print is as wide as its paper, whatever its lines.
    width_ = std::max({width_, s_.rowLength, style.condensed ? columns : 0});
  }

  void carriageReturn() override { s_.column = 0; }

  void lineFeed(int spacing) override {
    s_.spacing = spacing > 0 ? spacing : s_.spacing;
    nextLine(spacing);
  }

  void formFeed() override {
    if (s_.pageStarted) nextPage();
    s_.column = 0;
  }

  void tab(const PrintStyle&) override { s_.column = (s_.column / 8 + 1) * 8; }

  void backspace(const PrintStyle& style) override {
    s_.column = std::max(0, s_.column - (style.wide ? 2 : 1));
  }

  const LayoutState& state() const { return s_; }
  int width() const { return width_; }
  long rowCount() const { return rowCount_; }
  // True once a page after the kept one has begun.
  bool pastKeptPage() const { return only_ != 0 && s_.page > only_; }
  // Where each page after the first starts: its rule's row and the mark
  // given at the time.
  void notePageStarts(std::vector<PagedPrintView::PageStart>* starts) { starts_ = starts; }
  void setMark(int mark) { mark_ = mark; }

  // The end of the stream; the number of pages.
  int finish() {
    // A page that nothing was put on (after the last form feed) is none.
    if (!s_.pageStarted && rowCount_ > 1) {
      rowCount_ -= 2;
      if (rows_ != nullptr && only_ == 0) rows_->resize(rows_->size() - 2);
      if (starts_ != nullptr) starts_->pop_back();
    }
    return std::max(1, s_.page - (s_.pageStarted ? 0 : 1));
  }

 private:
  bool keeps(int page) const { return rows_ != nullptr && (only_ == 0 || only_ == page); }
  PrintViewRow* current() { return keeps(s_.page) && !rows_->empty() ? &rows_->back() : nullptr; }

  void pushRow(bool rule) {
    ++rowCount_;
    if (keeps(s_.page)) rows_->push_back({{}, {}, s_.page, rule});
  }

  void nextLine(int spacing) {
    s_.pageStarted = true;
    s_.column = 0;
    s_.y += spacing;
    if (s_.y + defaultLineSpacing > pdfLinesPerPage() * defaultLineSpacing) {
      nextPage();
    } else {
      s_.rowLength = 0;
      pushRow(false);
    }
  }

  void nextPage() {
    ++s_.page;
    s_.y = 0;
    s_.pageStarted = false;
    s_.rowLength = 0;
    if (starts_ != nullptr) starts_->push_back({rowCount_, mark_});
    pushRow(true);
    pushRow(false);
  }

  std::vector<PrintViewRow>* rows_;
  int only_;
  LayoutState s_;
  int width_ = 80;
  long rowCount_ = 0;
  std::vector<PagedPrintView::PageStart>* starts_ = nullptr;
  int mark_ = 0;
};

}  // namespace

PrintView layoutPrintView(std::string_view stream) {
  PrintView view;
  ViewLayout layout(&view.rows, 0, LayoutState{});
  PrintStreamReader reader(layout);
  reader.read(stream);
  reader.finish();
  view.pages = layout.finish();
  view.width = layout.width();
  return view;
}

struct PagedPrintView::Checkpoint {
  std::size_t offset;
  PrintStreamReader reader;
  LayoutState layout;
};

// The scan under way: its layout and reader, and how far it has read.
struct PagedPrintView::Scan {
  Scan() : layout(nullptr, 0, LayoutState{}), reader(layout) {}
  ViewLayout layout;
  PrintStreamReader reader;
  std::size_t offset = 0;
};

PagedPrintView::PagedPrintView(std::string_view stream)
    : stream_(stream), scan_(std::make_unique<Scan>()) {
  scanUntil(eagerScanBytes, -1);
}

void PagedPrintView::scanUntil(std::size_t bytes, long rows) {
  if (!scan_) return;
  Scan& scan = *scan_;
  scan.layout.notePageStarts(&starts_);
  // A checkpoint at the start of every piece read: a page is laid out again
  // from the last one before it starts.
  while (scan.offset < stream_.size() && (scan.offset < bytes || scan.layout.rowCount() <= rows)) {
    checkpoints_.push_back(
        {scan.offset, PrintStreamReader(scan.reader, scan.layout), scan.layout.state()});
    scan.layout.setMark(static_cast<int>(checkpoints_.size() - 1));
    scan.reader.read(stream_.substr(scan.offset, checkpointBytes));
    scan.offset += checkpointBytes;
  }
  rows_ = scan.layout.rowCount();
  width_ = scan.layout.width();
  if (scan.offset < stream_.size()) return;
  scan.reader.finish();
  pages_ = scan.layout.finish();
  rows_ = scan.layout.rowCount();
  scan_.reset();
}

void PagedPrintView::scanRows(long rows) {
  scanUntil(0, rows);
}

void PagedPrintView::scanAll() {
  scanUntil(stream_.size(), -1);
}

PagedPrintView::~PagedPrintView() = default;
PagedPrintView::PagedPrintView(PagedPrintView&&) noexcept = default;
PagedPrintView& PagedPrintView::operator=(PagedPrintView&&) noexcept = default;

long PagedPrintView::pageFirstRow(int page) const {
  return page <= 1 ? 0 : starts_[static_cast<std::size_t>(page - 2)].firstRow;
}

int PagedPrintView::pageOf(long row) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), row,
                                      [](long r, const PageStart& s) { return r < s.firstRow; });
  return static_cast<int>(after - starts_.begin()) + 1;
}

const std::vector<PrintViewRow>& PagedPrintView::pageRows(int page) {
  if (const auto it = laidOut_.find(page); it != laidOut_.end()) return it->second;
  std::vector<PrintViewRow>& rows = laidOut_[page];
  if (stream_.empty()) {
    rows.push_back({{}, {}, 1, false});
    return rows;
  }
  const std::size_t mark =
      page <= 1 ? 0 : static_cast<std::size_t>(starts_[static_cast<std::size_t>(page - 2)].mark);
  const Checkpoint& from = checkpoints_[mark];
  ViewLayout layout(&rows, page, from.layout);
  PrintStreamReader reader(from.reader, layout);
  for (std::size_t offset = from.offset; offset < stream_.size() && !layout.pastKeptPage();
       offset += checkpointBytes) {
    reader.read(stream_.substr(offset, checkpointBytes));
  }
  return rows;
}

const PrintViewRow& PagedPrintView::row(long index) {
  const int page = pageOf(index);
  const auto& rows = pageRows(page);
  return rows.at(static_cast<std::size_t>(index - pageFirstRow(page)));
}

void PagedPrintView::keepOnly(int firstPage, int lastPage) {
  for (auto it = laidOut_.begin(); it != laidOut_.end();) {
    it = it->first < firstPage || it->first > lastPage ? laidOut_.erase(it) : std::next(it);
  }
}

PrintViewer::PrintViewer(std::string_view stream, std::string_view title)
    : view_(stream), title_(title) {}

int PrintViewer::lastTop() const {
  return static_cast<int>(std::max(0L, view_.rows() - printViewRows));
}

void PrintViewer::draw() {
  ++repaints_;
  view_.scanRows(top_ + printViewRows);
  // Only the pages on the screen stay laid out.
  view_.keepOnly(view_.pageOf(top_), view_.pageOf(top_ + printViewRows - 1));
  for (int r = 0; r < printViewRows; ++r) {
    const long index = top_ + r;
    if (index >= view_.rows()) {
      printAt(1, r + 1, std::string(80, ' '), ruleAttr);
      continue;
    }
    const PrintViewRow& row = view_.row(index);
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
      const bool onPaper = left_ + c < view_.width();
      const char ch = at < row.text.size() ? row.text[at] : ' ';
      const int attr = at < row.attrs.size() ? static_cast<unsigned char>(row.attrs[at])
                       : onPaper             ? paperAttr
                                             : ruleAttr;
      printAt(c + 1, r + 1, std::string(1, ch), attr);
    }
  }
  const int page = view_.rows() == 0 ? 1 : view_.row(top_).page;
  // Until the scan has reached the end, the pages and the width are not known.
  const auto known = [&](int n) { return view_.complete() ? std::to_string(n) : std::string("?"); };
  const std::string status = std::string(" Seite ") + std::to_string(page) + " von " +
                             known(view_.pages()) + "   Zeile " + std::to_string(top_ + 1) +
                             "   Spalte " + std::to_string(left_ + 1) + " von " +
                             known(view_.width()) + std::string("   Esc = Zurück"_cp);
  printAt(1, 24, fitText(status, 80), statusAttr);
  printAt(1, 25,
          fitText(" " + title_ + std::string(":  Cursor  Bild  Strg+Bild = Seite  Pos1  Ende"), 80),
          keysAttr);
}

bool PrintViewer::handle(const std::string& key) {
  const int top = top_;
  const int left = left_;
  const int maxLeft = std::max(0, view_.width() - 80);
  // A page start may stand lower than the last screen's top; the view
  // then never moves back up by a key that goes down.
  if (key == keyDown) {
    if (top_ < lastTop()) ++top_;
  } else if (key == keyUp) {
    top_ = std::max(top_ - 1, 0);
  } else if (key == keyPgDn) {
    top_ = std::max(top_, std::min(top_ + printViewRows, lastTop()));
  } else if (key == keyPgUp) {
    top_ = std::max(top_ - printViewRows, 0);
  } else if (key == keyCtrlPgDn) {
    if (const int page = view_.pageOf(top_); page < view_.pages())
      top_ = static_cast<int>(view_.pageFirstRow(page + 1));
  } else if (key == keyCtrlPgUp) {
    top_ = top_ == 0 ? 0 : static_cast<int>(view_.pageFirstRow(view_.pageOf(top_ - 1)));
  } else if (key == keyRight) {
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
  // The first screen as soon as its rows are read; the rest of a long
  // stream is scanned after it is shown, and the screen then completed.
  view_.scanRows(top_ + printViewRows);
  draw();
  if (!view_.complete()) {
    console().present();
    view_.scanAll();
    draw();
    --repaints_;
  }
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
