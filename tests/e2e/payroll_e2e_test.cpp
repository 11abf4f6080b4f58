// The real program in a pseudo-terminal on the demo installation: one
// payroll from the menu to the stored month and the payslip's PDF.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace vendrax::e2e {
namespace {

namespace fs = std::filesystem;

// The directory lives as long as the object. Both tests declare it before the PtyTerminal that
// works in it, so that the terminal is destroyed first and no program is still writing when the
// directory goes.
class TempData {
 public:
  TempData() {
    std::string pattern = (fs::temp_directory_path() / "vendrax-payroll-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempData() {
    // With an error_code remove_all reports a failure instead of throwing, and a destructor must
    // not throw.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened gives an empty string, which the callers' size and prefix checks
// then reject.
std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every cell as the screen shows it: glyph, colours resolved to RGB, and
// the attributes.
std::string shownScreen(const PtyTerminal& t) {
  std::ostringstream out;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const VTermScreenCell c = t.cell(col, row);
      const VTermColor fg = t.shown(c.fg);
      const VTermColor bg = t.shown(c.bg);
      // The colour parts are 8-bit numbers, which a stream would print as characters; int{} makes
      // them digits. A plain A in white on black becomes "A255,255,255/0,0,0 ".
      out << t.text(col, row, 1) << int{fg.rgb.red} << ',' << int{fg.rgb.green} << ','
          << int{fg.rgb.blue} << '/' << int{bg.rgb.red} << ',' << int{bg.rgb.green} << ','
          << int{bg.rgb.blue} << (c.attrs.bold ? "b" : "") << (c.attrs.reverse ? "r" : "")
          << (c.attrs.blink ? "k" : "") << ' ';
    }
    out << '\n';
  }
  return out.str();
}

TEST(PayrollEndToEnd, LooksTheSameWhateverTheTerminalsOwnColours) {
  TempData data;
  {
    PtyTerminal demo({VENDRAX_PATH, "demo", "--data", data.path().string()}, {});
    ASSERT_EQ(demo.waitExit(10000), 0) << demo.screenText();
  }
  // The main screen and the open menu, on white on black and on dark blue
  // on light yellow.
  const auto screens = [&](bool ownColours) {
    // Each call starts the program anew on the same data, so the two runs differ only in the
    // terminal's colours.
    PtyTerminal t({VENDRAX_PATH, "--data", data.path().string(), "--date", "15.03.1993"}, {});
    if (ownColours) {
      VTermColor fg, bg;
      vterm_color_rgb(&fg, 0, 0, 128);
      vterm_color_rgb(&bg, 255, 255, 200);
      t.setDefaultColours(fg, bg);
    }
    std::vector<std::string> shown;
    EXPECT_TRUE(t.waitForText("Beispiel Handels GmbH", 10000)) << t.screenText();
    // The awaited text can appear while the rest of the screen is still being drawn; the pause
    // lets the remainder arrive before the cells are compared.
    t.settle(200);
    shown.push_back(shownScreen(t));
    t.send("x");
    EXPECT_TRUE(t.waitForText("Lohnabrechnung drucken", 10000)) << t.screenText();
    t.settle(200);
    shown.push_back(shownScreen(t));
    return shown;
  };
  const std::vector<std::string> usual = screens(false);
  const std::vector<std::string> own = screens(true);
  ASSERT_EQ(usual.size(), 2u);
  // A cell left in the terminal's default colours would resolve to 0,0,128 on 255,255,200 in the
  // second run and make the strings differ.
  EXPECT_EQ(own[0], usual[0]);
  EXPECT_EQ(own[1], usual[1]);
}

TEST(PayrollEndToEnd, FromTheMenuToTheStoredMonth) {
  TempData data;
  {
    PtyTerminal demo({VENDRAX_PATH, "demo", "--data", data.path().string()}, {});
    ASSERT_EQ(demo.waitExit(10000), 0) << demo.screenText();
  }
  PtyTerminal t({VENDRAX_PATH, "--data", data.path().string(), "--date", "15.03.1993"}, {});
  // Gives "" on success and otherwise the missing text with the screen, so that a failed ASSERT_EQ
  // shows where the dialogue stopped. A text already on the screen ends the wait at once, so an
  // expected text proves a step only if that step brings it up.
  const auto step = [&](const std::string& keys, const std::string& expected) {
    t.send(keys);
    return t.waitForText(expected, 10000) ? "" : "waiting for " + expected + ":\n" + t.screenText();
  };
  ASSERT_TRUE(t.waitForText("Beispiel Handels GmbH", 10000)) << t.screenText();
  ASSERT_EQ(step("x", "Lohnabrechnung drucken"), "");
  ASSERT_EQ(step("\r", "Bisher erfaßte Arbeitnehmer"), "");
  ASSERT_EQ(step("1\r", "Abrechnungs-Monat"), "");
  ASSERT_EQ(step("\r", "Lohnabrechnung für Monat :März"), "");
  // Hours and overtime hours, no one-off allowance, the tax-free item as it is.
  ASSERT_EQ(step("160\r12\r\r\r\r", "Ihre Wahl:"), "");
  ASSERT_EQ(step("d\r", "Anzahl Ausdrucke"), "");
  ASSERT_EQ(step("\r", "Ausdruck in Ordnung ?"), "");
  ASSERT_EQ(step("j", "Beispiel Handels GmbH"), "");
  t.send("\x1b");
  // The files are read only after the program has ended, when it can no longer change them.
  EXPECT_EQ(t.waitExit(10000), 0) << t.screenText();

  const std::string year = fileBytes(data.path() / "Ja9311.dat");
  // Must stop the test on a wrong size, because substr below throws when it starts past the end.
  ASSERT_EQ(year.size(), 12000u);
  // Fields are 20 bytes wide and padded with blanks, one per month: March is the third, so it
  // starts at 2 * 20 = 40. The next row starts after twelve fields, at 240, which puts the March
  // overtime at 280. Bytes 0 to 39, January and February, must stay blank.
  EXPECT_EQ(year.substr(40, 20), "160" + std::string(17, ' '));  // March hours
  EXPECT_EQ(year.substr(240 + 40, 20), "12" + std::string(18, ' '));
  EXPECT_EQ(year.substr(0, 40), std::string(40, ' '));
  int pdfs = 0;
  for (const auto& e : fs::directory_iterator(data.path() / "Druck")) {
    if (e.path().extension() == ".pdf" && fileBytes(e.path()).starts_with("%PDF")) ++pdfs;
  }
  EXPECT_EQ(pdfs, 1);
}

// A left click in the terminal: pressed and released at a cell.
const char* const click = "\x1b[<0;30;10M\x1b[<0;30;10m";

TEST(PayrollEndToEnd, AClickOnTheMainScreenIsNoChoiceAndTheFirstClickTakesTheHighlightedItem) {
  TempData data;
  {
    PtyTerminal demo({VENDRAX_PATH, "demo", "--data", data.path().string()}, {});
    ASSERT_EQ(demo.waitExit(10000), 0) << demo.screenText();
  }
  const std::vector<std::string> argv = {VENDRAX_PATH, "--data", data.path().string(), "--date",
                                         "15.03.1993"};
  {
    // The main screen has no use for the click; the menu opened after it
    // waits on its first item.
    PtyTerminal t(argv, {});
    ASSERT_TRUE(t.waitForText("Beispiel Handels GmbH", 10000)) << t.screenText();
    t.send(click);
    t.settle(300);
    t.send("x");
    ASSERT_TRUE(t.waitForText("Lohnabrechnung drucken", 10000)) << t.screenText();
    t.settle(500);
    EXPECT_EQ(t.screenText().find("Bisher erfaßte Arbeitnehmer"), std::string::npos)
        << t.screenText();
    t.send("\x1b");
    t.settle(300);
    t.send("\x1b");
    EXPECT_EQ(t.waitExit(10000), 0) << t.screenText();
  }
  {
    // The first click of a run, in the open menu, carries out its first item.
    PtyTerminal t(argv, {});
    ASSERT_TRUE(t.waitForText("Beispiel Handels GmbH", 10000)) << t.screenText();
    t.send("x");
    ASSERT_TRUE(t.waitForText("Lohnabrechnung drucken", 10000)) << t.screenText();
    t.settle(300);
    t.send(click);
    EXPECT_TRUE(t.waitForText("Bisher erfaßte Arbeitnehmer", 10000)) << t.screenText();
    t.send("\x1b");
    t.settle(300);
    t.send("\x1b");
    EXPECT_EQ(t.waitExit(10000), 0) << t.screenText();
  }
}

}  // namespace
}  // namespace vendrax::e2e
