// The real program in a pseudo-terminal: F8 on the main screen opens the
// notes pad, its search form opens with Ctrl+S and starts with Ctrl+Return,
// and what is typed there is in "Notiz" after Esc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_terminal.h"

namespace vendrax::e2e {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A fresh installation without a password; empty when it cannot be made.
fs::path installation() {
  char pattern[] = "/tmp/vendrax-notes-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  const fs::path data = pattern;
  const std::string setup = std::string(VENDRAX_PATH) + " setup --data " + data.string() +
                            " --owner Testfirma --no-password >/dev/null";
  if (std::system(setup.c_str()) != 0) return {};
  return data;
}

TEST(NotesPad, F8OpensItAndEscSavesWhatWasTyped) {
  const fs::path data = installation();
  ASSERT_FALSE(data.empty());
  {
    PtyTerminal t({VENDRAX_PATH, "--data", data.string(), "--date", "15.03.1993"}, {});
    ASSERT_TRUE(t.waitForText("Datum:15.03.1993")) << t.screenText();
    t.send("\x1b[19~");  // F8
    ASSERT_TRUE(t.waitForText("ESC=verlassen des Notizblockes")) << t.screenText();
    ASSERT_TRUE(t.waitForText("Notizblock")) << t.screenText();
    t.send("Grüße\rzweite Zeile");
    ASSERT_TRUE(t.waitForText("zweite Zeile")) << t.screenText();
    // Ctrl+S reaches the program (no flow control) and opens the search
    // form; Ctrl+J and the modified-key form of Ctrl+Return start it.
    t.send("\x13");
    ASSERT_TRUE(t.waitForText("Suchen (Start mit CTRL+RETURN)")) << t.screenText();
    t.send("xyz\n");
    ASSERT_TRUE(t.waitUntil([&] { return t.row(14).find("Suchen") == std::string::npos; }))
        << t.screenText();
    t.send("\x13");
    ASSERT_TRUE(t.waitForText("Suchen nach           : xyz")) << t.screenText();
    t.send("\x1b[27;5;13~");
    ASSERT_TRUE(t.waitUntil([&] { return t.row(14).find("Suchen") == std::string::npos; }))
        << t.screenText();
    t.send("\x1b");
    ASSERT_TRUE(t.waitForText("F8=Notiz")) << t.screenText();
    EXPECT_EQ(t.row(8).find("Gr"), std::string::npos) << "the screen was not restored";
    EXPECT_EQ(readFile(data / "Notiz"),
              "Gr\x81\xe1"
              "e\r\nzweite Zeile\r\n");
    t.send("\x1b");
    EXPECT_EQ(t.waitExit(), 0);
  }
  fs::remove_all(data);
}

// Cursor down on the window's last row scrolls the text: every row shows
// its line, the row scrolled in included, in the rows' own colours.
TEST(NotesPad, ScrollingShowsEachLineInItsRow) {
  const fs::path data = installation();
  ASSERT_FALSE(data.empty());
  {
    std::ofstream notes(data / "Notiz", std::ios::binary);
    for (int i = 1; i <= 40; ++i) notes << "Zeile " << i << ": Text\r\n";
  }
  {
    PtyTerminal t({VENDRAX_PATH, "--data", data.string(), "--date", "15.03.1993"}, {});
    ASSERT_TRUE(t.waitForText("Datum:15.03.1993")) << t.screenText();
    t.send("\x1b[19~");  // F8
    ASSERT_TRUE(t.waitForText("Zeile 13: Text")) << t.screenText();
    int first = 0;  // the row of line 1
    for (int r = 1; r <= 25 && first == 0; ++r) {
      if (t.row(r).find("Zeile 1: Text") != std::string::npos) first = r;
    }
    ASSERT_NE(first, 0) << t.screenText();
    t.send("\x1b[1;5F");  // Ctrl+End: the window's last row
    t.settle(100);
    t.send("\x1b[B\x1b[B\x1b[B");
    ASSERT_TRUE(t.waitForText("Zeile 16: Text")) << t.screenText();
    t.settle(100);
    for (int n = 4; n <= 16; ++n) {
      const int r = first + n - 4;
      EXPECT_NE(t.row(r).find("Zeile " + std::to_string(n) + ": Text"), std::string::npos)
          << "row " << r << ":\n"
          << t.screenText();
      const VTermScreenCell here = t.cell(10, r);
      const VTermScreenCell above = t.cell(10, first);
      EXPECT_EQ(PtyTerminal::colourIndex(here.bg), PtyTerminal::colourIndex(above.bg)) << r;
      EXPECT_EQ(t.row(r).substr(0, 3), t.row(first).substr(0, 3)) << "frame of row " << r;
    }
    EXPECT_EQ(t.row(first + 13).find("Zeile 17"), std::string::npos);
    t.send("\x1b");
    ASSERT_TRUE(t.waitForText("F8=Notiz")) << t.screenText();
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace vendrax::e2e
