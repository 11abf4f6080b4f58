#include "print/printer_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/memory_console.h"
#include "support/screen_test.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

using test::ScreenTest;

TEST(PrinterStatus, DecisionRule) {
  const struct {
    int status;
    bool ready;
  } cases[] = {
      {0xC0, true},                  // not busy, acknowledge
      {0x00, true},                  // busy without acknowledge: only the XOR counts
      {0x80, false},                 // not busy, no acknowledge
      {0x40, false}, {0x20, false},  // paper out
      {0xE0, false}, {0xFF, false},  // no printer at the port
  };
  for (const auto& c : cases) EXPECT_EQ(printerStatusReady(c.status), c.ready) << c.status;
}

class PrinterCheck : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    resetWindowStack();
    for (int r = 9; r <= 18; ++r) printAt(1, r, std::string(80, '.'), 48);
  }
  // The rows the warning window and its shadow cover.
  std::string underWindow() const {
    std::string rows;
    for (int r = 10; r <= 17; ++r) rows += row(r) + "\n";
    return rows;
  }
};

TEST_F(PrinterCheck, PortNamesSelectThePort) {
  const struct {
    const char* name;
    int port;
    const char* after;
  } cases[] = {
      {"lpt2", 2, "lpt2"}, {"LPT2", 2, "LPT2"}, {"", 1, "LPT1"},
      {"LPT3", 1, "LPT1"}, {"LPT1", 1, "LPT1"},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const PrinterCheckResult check = checkPrinter(c.name, [&](int port) {
      asked = port;
      return 0xC0;
    });
    EXPECT_EQ(asked, c.port) << c.name;
    EXPECT_EQ(check.portName, c.after);
    EXPECT_TRUE(check.ready);
    EXPECT_EQ(windowStackDepth(), 0);
    EXPECT_EQ(consoleAttr(), 0x30);  // black on cyan
  }
  EXPECT_TRUE(screen().tones().empty());
}

TEST_F(PrinterCheck, WarnsUntilThePrinterBecomesReady) {
  const std::string before = underWindow();
  // No key, another key (discarded), no key; ready on the fourth look.
  screen().pushKey("");
  screen().pushKey("x");
  screen().pushKey("");
  int looks = 0;
  std::vector<std::string> warning;
  int lineAttr = 0;
  int frameAttr = 0;
  const PrinterCheckResult check = checkPrinter("LPT1", [&](int) {
    if (looks++ == 1) {
      for (int r = 10; r <= 14; ++r) warning.push_back(text(11, r, 36));
      lineAttr = attr(11, 11);
      frameAttr = attr(10, 11);
    }
    return looks < 4 ? 0x80 : 0xC0;
  });
  EXPECT_TRUE(check.ready);
  EXPECT_EQ(looks, 4);
  EXPECT_TRUE(screen().scriptDone());
  // One bell and a pause of six clock ticks per pass, nothing in between.
  ASSERT_EQ(screen().tones().size(), 3u);
  EXPECT_EQ(screen().tones()[0].second, 330);
  const std::vector<std::string> expected = {
      " Drucker auf LPT1 ist nicht ok !    ", "     Bitte in Ordnung bringen       ",
      "     oder mit ESC zurück !          ", "   ***************************      ",
      std::string(36, ' ')};
  EXPECT_EQ(warning, expected);
  EXPECT_EQ(lineAttr, 0x47);  // light grey on red
  EXPECT_EQ(frameAttr, 79);
  EXPECT_FALSE(screen().cursorVisible());
  EXPECT_EQ(underWindow(), before);  // screen restored
  EXPECT_EQ(windowStackDepth(), 0);
}

TEST_F(PrinterCheck, EscGivesUp) {
  screen().pushKey("");
  screen().pushKey(keyEsc);
  const std::string before = underWindow();
  int looks = 0;
  const PrinterCheckResult check = checkPrinter("lpt2", [&](int) {
    ++looks;
    return 0xFF;
  });
  EXPECT_FALSE(check.ready);
  EXPECT_EQ(check.portName, "lpt2");
  EXPECT_EQ(looks, 2);
  EXPECT_EQ(screen().tones().size(), 2u);
  EXPECT_EQ(underWindow(), before);
  EXPECT_EQ(windowStackDepth(), 0);
  EXPECT_EQ(consoleAttr(), 0x30);
}

// The warning of a printer that failed while it printed stays until a key:
// Esc gives up, any other key tries again; the screen comes back either way.
TEST_F(PrinterCheck, FaultWarningWaitsForAKeyAndRestoresTheScreen) {
  struct WatchedConsole : MemoryConsole {
    std::string readKey(int timeoutMs) override {
      if (shown.empty()) shown = textRow(10);
      return MemoryConsole::readKey(timeoutMs);
    }
    std::string shown;
  };
  const struct {
    std::string key;
    bool retry;
  } cases[] = {{"x", true}, {keyEsc, false}};
  for (const auto& c : cases) {
    WatchedConsole watched;
    setConsole(&watched);
    initScreen();
    for (int r = 9; r <= 18; ++r) printAt(1, r, std::string(80, '.'), 48);
    const auto before = watched.cells();
    watched.pushKey("");
    watched.pushKey(c.key);
    EXPECT_EQ(printerFaultRetry("LPT1"), c.retry) << c.key;
    EXPECT_NE(watched.shown.find("Drucker auf LPT1 ist nicht ok !"), std::string::npos)
        << watched.shown;
    EXPECT_TRUE(watched.scriptDone());
    EXPECT_TRUE(watched.cells() == before) << c.key;
    EXPECT_EQ(windowStackDepth(), 0);
    setConsole(&screen());
  }
}

}  // namespace
}  // namespace vendrax
