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

TEST(NotesPad, F8OpensItAndEscSavesWhatWasTyped) {
  char pattern[] = "/tmp/vendrax-notes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path data = pattern;
  const std::string setup = std::string(VENDRAX_PATH) + " setup --data " + data.string() +
                            " --owner Testfirma --no-password >/dev/null";
  ASSERT_EQ(std::system(setup.c_str()), 0);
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

}  // namespace
}  // namespace vendrax::e2e
