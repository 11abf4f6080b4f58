// A print job on the screen, laid out as the printer would put it on paper:
// 80 columns, or up to 130 in condensed print (wider pages scroll
// sideways), double-width text as spaced-out wide letters, bold and
// underline in colours of their own, and a rule with the page number where
// a form feed or a full page starts the next page. Full screen: rows 1 to
// 23 the paper, row 24 the status line with the page, row 25 the keys.
// Cursor keys scroll by a line or ten columns, PgUp/PgDn by a screen,
// Ctrl+PgUp/Ctrl+PgDn to the previous or next page, Home/End to the start
// or end; Esc returns with the screen as it was.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax {

// One row of the laid-out job: characters and their attributes (code page
// 437), and the page it belongs to (1-based). A rule between two pages has
// pageRule set and names the page that follows.
struct PrintViewRow {
  std::string text;
  std::string attrs;
  int page = 1;
  bool pageRule = false;
};

struct PrintView {
  std::vector<PrintViewRow> rows;
  int pages = 1;
  int width = 80;  // the widest line, at least 80 (130 with condensed print)
};

// The layout of a whole print stream.
PrintView layoutPrintView(std::string_view stream);

inline constexpr int printViewRows = 23;

// The layout of a stream one page at a time: a scan notes the rows, the
// width and where each page starts (a checkpoint of the reader every
// checkpointBytes), and a page is laid out when it is asked for, so the
// memory does not grow with the lines of the stream. The stream must
// outlive the view.
class PagedPrintView {
 public:
  explicit PagedPrintView(std::string_view stream);
  ~PagedPrintView();
  PagedPrintView(PagedPrintView&&) noexcept;
  PagedPrintView& operator=(PagedPrintView&&) noexcept;

  // The rows, pages and width: of the part scanned until complete().
  long rows() const { return rows_; }
  int pages() const { return pages_; }
  int width() const { return width_; }
  bool complete() const { return !scan_; }
  // Scans on until more than rows rows are known, or to the end.
  void scanRows(long rows);
  void scanAll();
  // The page a row belongs to (a rule belongs to the page it starts), and
  // the first row of a page (its rule, after page 1).
  int pageOf(long row) const;
  long pageFirstRow(int page) const;
  // Row index (0 to rows() - 1), as layoutPrintView lays it out.
  const PrintViewRow& row(long index);
  // Forgets the laid-out pages outside firstPage .. lastPage.
  void keepOnly(int firstPage, int lastPage);

  struct PageStart {
    long firstRow;
    int mark;  // the checkpoint before it
  };
  static constexpr std::size_t checkpointBytes = 4096;
  // What the view scans before anything is asked of it: a usual printout
  // whole, so that only long streams show a first screen before their end
  // is known.
  static constexpr std::size_t eagerScanBytes = std::size_t{256} << 10;

 private:
  struct Checkpoint;
  struct Scan;
  void scanUntil(std::size_t bytes, long rows);
  const std::vector<PrintViewRow>& pageRows(int page);

  std::string_view stream_;
  std::vector<Checkpoint> checkpoints_;
  std::vector<PageStart> starts_;  // of pages 2 and on
  std::map<int, std::vector<PrintViewRow>> laidOut_;
  std::unique_ptr<Scan> scan_;  // until the end is reached
  long rows_ = 0;
  int pages_ = 1;
  int width_ = 80;
};

class PrintViewer {
 public:
  PrintViewer(std::string_view stream, std::string_view title);
  // Shows the job until Esc, then puts the screen back.
  void run();

  int pages() const { return view_.pages(); }
  // Times the screen was drawn (once at the start, then once for each key
  // that moved the view).
  int repaints() const { return repaints_; }

 private:
  void draw();
  bool handle(const std::string& key);
  int lastTop() const;

  PagedPrintView view_;
  std::string title_;
  int top_ = 0;   // first row shown
  int left_ = 0;  // first column shown
  int repaints_ = 0;
};

// PrintViewer(stream, title).run().
void viewPrintStream(std::string_view stream, std::string_view title);

}  // namespace vendrax
