#include "print/print_viewer.h"

#include <gtest/gtest.h>

#include <string>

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

  show(stream, "CtrlPgDn CtrlPgDn");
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

}  // namespace
}  // namespace vendrax
