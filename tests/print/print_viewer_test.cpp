#include "print/print_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/memory_console.h"
#include "print/pdf_render.h"
#include "print/print_job.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

class Viewer : public test::ScreenFixture {
 protected:
  // Runs the viewer on the stream with the keys; the script ends with Esc.
  PrintViewer run(const std::string& stream, const std::string& keys) {
    PrintViewer viewer(stream, "Test");
    screen().type(keys);
    viewer.run();
    return viewer;
  }
  // The viewer as it stands when the script runs out.
  void show(const std::string& stream, const std::string& keys) {
    PrintViewer viewer(stream, "Test");
    screen().type(keys);
    EXPECT_THROW(viewer.run(), KeyScriptExhausted);
  }
};

TEST_F(Viewer, FormFeedsAndFullPagesStartPagesWithARule) {
  std::string stream =
      "\x12"
      "Eins\r\n\x0c"
      "Zwei\r\n";
  for (int i = 3; i <= pdfLinesPerPage() + 2; ++i) stream += "Z" + std::to_string(i) + "\r\n";
  stream += "\x0c";
  const PrintView view = layoutPrintView(stream);
  EXPECT_EQ(view.pages, 3);
  EXPECT_EQ(view.width, 80);
  ASSERT_GE(view.rows.size(), 4u);
  EXPECT_EQ(view.rows[0].text, "Eins");
  EXPECT_TRUE(view.rows[2].pageRule);
  EXPECT_EQ(view.rows[2].page, 2);
  EXPECT_EQ(view.rows[3].text, "Zwei");
  // The page that the last form feed would start holds nothing: no page.
  EXPECT_EQ(view.rows[view.rows.size() - 2].text, "Z" + std::to_string(pdfLinesPerPage() + 2));
  EXPECT_TRUE(view.rows[view.rows.size() - 3].pageRule);
  // Form feeds on a page that holds nothing start no page, as on the PDF.
  EXPECT_EQ(layoutPrintView("a\x0c\x0c\x0c"
                            "b\x0c")
                .pages,
            2);

  show(stream, "CtrlPgDn CtrlPgDn CtrlPgUp");
  EXPECT_EQ(row(1).substr(0, 21), "─── Seite 2 ─");
  EXPECT_EQ(row(2).substr(0, 5), "Zwei ");
  EXPECT_EQ(row(24).substr(0, 15), " Seite 2 von 3 ");

  show(stream, "CtrlPgDn CtrlPgDn CtrlPgDn");  // no page after the last
  EXPECT_EQ(row(1).substr(0, 21), "─── Seite 3 ─");
  EXPECT_EQ(row(2).substr(0, 4), "Z" + std::to_string(pdfLinesPerPage() + 2) + " ");
  EXPECT_EQ(row(24).substr(0, 15), " Seite 3 von 3 ");
}

TEST_F(Viewer, DoubleWidthBoldAndWrappedLines) {
  const PrintView view = layoutPrintView(
      "\x0e"
      "Titel\r\n\x1b"
      "Efett\x1b"
      "F\r\n" +
      std::string(85, 'x') + "\r\n");
  ASSERT_GE(view.rows.size(), 4u);
  EXPECT_EQ(view.rows[0].text, "T i t e l ");
  EXPECT_EQ(view.rows[1].text, "fett");
  EXPECT_NE(view.rows[1].attrs[0], view.rows[0].attrs[0]);
  EXPECT_EQ(view.rows[2].text, std::string(80, 'x'));  // the printer wraps at 80
  EXPECT_EQ(view.rows[3].text, "xxxxx");
  EXPECT_EQ(layoutPrintView("ab\tc\td").rows[0].text, "ab      c       d");  // tab stops of 8
}

// Every key that moves the view draws once; one that cannot move draws
// nothing; Esc puts the screen back.
TEST_F(Viewer, KeysMoveTheViewWithOneRepaintEach) {
  std::string stream;
  for (int i = 1; i <= 60; ++i) stream += "Zeile " + std::to_string(i) + "\r\n";
  const struct {
    std::string keys;
    int repaints;
    std::string top;  // the first row while the script runs out
  } cases[] = {
      {"", 1, "Zeile 1 "},
      {"Down Down", 3, "Zeile 3 "},
      {"Up Left Right Home", 1, "Zeile 1 "},  // 80 columns: nothing to scroll
      {"PgDn", 2, "Zeile 24 "},
      {"PgDn PgDn PgDn", 3, "Zeile 39 "},  // the last screen: lines 39 to 60, a blank row
      {"End Down PgUp", 3, "Zeile 16 "},
  };
  for (const auto& c : cases) {
    PrintViewer viewer(stream, "Test");
    screen().type(c.keys);
    EXPECT_THROW(viewer.run(), KeyScriptExhausted);
    EXPECT_EQ(viewer.repaints(), c.repaints) << c.keys;
    EXPECT_EQ(row(1).substr(0, c.top.size()), c.top) << c.keys;
  }
  printAt(1, 1, "unter dem Viewer", 7);
  screen().type("Down Esc");
  PrintViewer(stream, "Test").run();
  EXPECT_EQ(row(1).substr(0, 16), "unter dem Viewer");
}

// A console that notes its status row at every frame it shows.
class StatusLog : public MemoryConsole {
 public:
  void present() override {
    MemoryConsole::present();
    shown.push_back(textRow(24));
  }
  std::vector<std::string> shown;
};

// A stream longer than the view scans at once shows its first screen with
// the pages and width not yet known, then the whole status once the scan has
// reached the end; the keys then move over every page, back to the first.
TEST_F(Viewer, LongStreamShowsItsFirstScreenBeforeTheEnd) {
  std::string stream;
  int lines = 0;
  while (stream.size() <= PagedPrintView::eagerScanBytes) {
    stream += "Zeile " + std::to_string(++lines) + std::string(60, '.') + "\r\n";
  }
  stream += "\x0f" + std::string(150, 'k') + "\r\nLetzte\r\n";
  const PrintView whole = layoutPrintView(stream);
  const std::string last = std::to_string(whole.pages);
  // The last screen starts on the page before the last (a short one).
  const int endPage = whole.rows[whole.rows.size() - printViewRows].page;
  ASSERT_EQ(endPage, whole.pages - 1);
  const struct {
    std::string keys;
    std::string top;     // the first row once the keys are read
    std::string status;  // the start of the status row then
  } cases[] = {
      {"", "Zeile 1.",
       " Seite 1 von " + last + "   Zeile 1   Spalte 1 von " + std::to_string(whole.width) + " "},
      {"End", "", " Seite " + std::to_string(endPage) + " von " + last},
      {"End Home", "Zeile 1.", " Seite 1 von " + last},
      {"End CtrlPgUp CtrlPgUp", "─── Seite " + std::to_string(endPage - 1) + " ",
       " Seite " + std::to_string(endPage - 1) + " von " + last},
      {"CtrlPgDn", "─── Seite 2 ", " Seite 2 von " + last},
  };
  for (const auto& c : cases) {
    StatusLog console;
    setConsole(&console);
    console.type(c.keys);
    PrintViewer viewer(stream, "Test");
    EXPECT_THROW(viewer.run(), KeyScriptExhausted);
    setConsole(&screen());
    ASSERT_FALSE(console.shown.empty());
    EXPECT_EQ(console.shown.front().substr(0, 47),
              " Seite 1 von ?   Zeile 1   Spalte 1 von ?   Esc")
        << c.keys;
    EXPECT_EQ(console.textRow(1).substr(0, c.top.size()), c.top) << c.keys;
    EXPECT_EQ(console.textRow(24).substr(0, c.status.size()), c.status) << c.keys;
  }
  // At the end of the stream: its last row, and a blank row under it.
  StatusLog console;
  setConsole(&console);
  console.type("End");
  PrintViewer viewer(stream, "Test");
  EXPECT_THROW(viewer.run(), KeyScriptExhausted);
  setConsole(&screen());
  EXPECT_EQ(console.textRow(22).substr(0, 7), "Letzte ");
}

// A page laid out on its own, from the checkpoint before it, is the page of
// the whole layout: across checkpoints (a sequence cut by one among them),
// tiny pages, wide and condensed print, and a last form feed.
TEST(PagedPrintView, PagesAsTheWholeLayout) {
  const std::size_t piece = PagedPrintView::checkpointBytes;
  std::string long_;
  for (int i = 0; long_.size() < 3 * piece; ++i) {
    long_ += (i % 7 == 0 ? "\x0e" : "") +
             std::string(i % 3 == 0 ? "\x1b"
                                      "E"
                                    : "") +
             "Zeile " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x') +
             "\r\n";
  }
  std::string cut(piece - 1, 'a');  // ESC at the end of the first piece
  cut +=
      "\x1b"
      "Efett\x1b"
      "F\r\n\x0c"
      "b";
  std::string tiny;
  for (int i = 0; i < 2000; ++i) tiny += "S" + std::to_string(i) + "\x0c";
  const std::string cases[] = {
      "",
      "a\x0c\x0c\x0c"
      "b\x0c",
      long_,
      cut,
      tiny,
      "\x0f" + std::string(200, 'c') + "\r\n" + long_ + "\x0c",
      std::string(3 * piece, '\n'),
      // Past what is scanned at once: the rest is scanned when asked for.
      std::string(PagedPrintView::eagerScanBytes + 5 * piece, '\n') + "Ende\x0c",
  };
  for (const std::string& stream : cases) {
    const PrintView whole = layoutPrintView(stream);
    PagedPrintView paged(stream);
    EXPECT_EQ(paged.complete(), stream.size() <= PagedPrintView::eagerScanBytes);
    paged.scanRows(10);
    if (whole.rows.size() > 10) {
      ASSERT_GT(paged.rows(), 10);
      EXPECT_EQ(paged.row(10).text, whole.rows[10].text);
    }
    paged.scanAll();
    ASSERT_TRUE(paged.complete());
    ASSERT_EQ(paged.rows(), static_cast<long>(whole.rows.size())) << stream.size();
    EXPECT_EQ(paged.pages(), whole.pages);
    EXPECT_EQ(paged.width(), whole.width);
    // From the end backwards: every page is laid out again from its checkpoint.
    for (long r = paged.rows() - 1; r >= 0; --r) {
      const PrintViewRow& want = whole.rows[static_cast<std::size_t>(r)];
      const PrintViewRow& got = paged.row(r);
      ASSERT_EQ(got.text, want.text) << "row " << r << " of " << stream.size();
      ASSERT_EQ(got.attrs, want.attrs) << "row " << r;
      ASSERT_EQ(got.page, want.page) << "row " << r;
      ASSERT_EQ(got.pageRule, want.pageRule) << "row " << r;
      ASSERT_EQ(paged.pageOf(r), want.page) << "row " << r;
      if (want.pageRule) {
        EXPECT_EQ(paged.pageFirstRow(want.page), r);
      }
      paged.keepOnly(want.page, want.page);
    }
  }
}

}  // namespace
}  // namespace vendrax
