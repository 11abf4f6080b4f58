// The terminal console end to end: key_echo in a pseudo-terminal of
// 80 x 25, its output read back through libvterm.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace vendrax::e2e {
namespace {

// The names key_echo has written, rows 5 to 22.
std::string keyLog(const PtyTerminal& t) {
  std::string log;
  for (int row = 5; row <= 22; ++row) log += t.text(1, row, 80);
  while (!log.empty() && log.back() == ' ') log.pop_back();
  return log;
}

bool waitForLog(PtyTerminal& t, const std::string& expected) {
  return t.waitUntil([&] { return keyLog(t) == expected; });
}

int pidShown(const PtyTerminal& t) {
  std::istringstream row3(t.row(3));
  std::string word;
  int pid = 0;
  row3 >> word >> pid;
  return pid;
}

// Waits until key_echo has drawn its screen: row 3 and, drawn last, the
// bottom right corner.
std::string started(PtyTerminal& t) {
  return t.waitUntil([&] {
    return t.row(3).find(" Farbe ") != std::string::npos && t.text(80, 25, 1) == "Z";
  })
             ? ""
             : "key_echo did not start:\n" + t.screenText();
}

// The process id key_echo shows, once it is known to be key_echo's.
int echoPid(const PtyTerminal& t) {
  const int pid = pidShown(t);
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return pid > 0 && name == "key_echo" ? pid : 0;
}

struct KeyCase {
  const char* term;
  // What that terminal sends for F1, Ctrl+Left, Home, Ctrl+PgDn.
  const char* f1;
  const char* ctrlLeft;
  const char* home;
  const char* ctrlPgDn;
};

void PrintTo(const KeyCase& k, std::ostream* os) {
  *os << k.term;
}

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, ArriveAsTheProgramsKeyStrings) {
  const KeyCase& k = GetParam();
  PtyTerminal t({KEY_ECHO_PATH}, {{"TERM", k.term}});
  ASSERT_EQ(started(t), "");
  t.send(std::string(k.f1) + k.ctrlLeft + k.home + k.ctrlPgDn);
  t.send("\x1bx");          // Alt+X
  t.send("\xc3\xb6");       // ö
  t.send("\x7f\b\r\n\t");   // both Backspaces, Enter, Ctrl+J, Tab
  t.send("\x1b[27;5;13~");  // Ctrl+Enter, xterm's extended form
  // Ctrl letters, among them flow control, literal-next and discard.
  t.send("\x13\x11\x16\x0f\x19\x10\x14\x17\x05");
  t.send("\x1b[2~\x1b[3~\x1b[5~\x1b[21~");  // Ins Del PgUp F10
  t.send("\xc3\x9f\xc2\xa7");               // ß §
  EXPECT_TRUE(waitForLog(t,
                         "F1 CtrlLeft Home CtrlPgDn AltX 0x94 Backspace Backspace Enter CtrlEnter "
                         "Tab CtrlEnter CtrlS CtrlQ CtrlV CtrlO CtrlY CtrlP CtrlT CtrlW CtrlE "
                         "Ins Del PgUp F10 0xE1 CtrlU"))
      << keyLog(t);
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Keys,
    testing::Values(KeyCase{"xterm-256color", "\x1bOP", "\x1b[1;5D", "\x1bOH", "\x1b[6;5~"},
                    // screen's entry has no Ctrl+arrows: they are added at start-up.
                    KeyCase{"screen", "\x1bOP", "\x1b[1;5D", "\x1b[1~", "\x1b[6;5~"},
                    KeyCase{"rxvt", "\x1b[11~", "\x1bOd", "\x1b[7~", "\x1b[6^"},
                    KeyCase{"linux", "\x1b[[A", "\x1b[1;5D", "\x1b[1~", "\x1b[6;5~"}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.term;
      std::erase(name, '-');
      return name;
    });

TEST(Terminal, DropsUnknownSequencesAndInvalidUtf8) {
  PtyTerminal t({KEY_ECHO_PATH}, {});
  ASSERT_EQ(started(t), "");
  t.send(
      "\x1b[99;9z"
      "a");  // unknown CSI
  t.send(
      "\xff"
      "b");  // invalid UTF-8
  t.send(
      "\x1b[1;3D"
      "c");  // Alt+Left, known to terminfo, no use here
  t.send(
      "\xe2\x82\xac"
      "d");  // € has no code-page-437 form
  t.send(
      "\x1b[23~"
      "e");  // F11
  t.send(
      "\xc3"
      "f");  // a broken-off character
  EXPECT_TRUE(waitForLog(t, "'a' 'b' 'c' 'd' 'e' 'f'")) << keyLog(t);
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, EscArrivesWithoutNoticeableDelay) {
  PtyTerminal t({KEY_ECHO_PATH}, {});
  ASSERT_EQ(started(t), "");
  const auto sent = std::chrono::steady_clock::now();
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent)
          .count();
  // 25 ms of escape delay, plus the program's end; the library's default
  // of one second would fail this by far.
  EXPECT_LT(ms, 250);
}

struct Sample {
  int col, row;
  const char* glyph;
  int fg, bg;  // palette indices, -1 the terminal's own colour
  bool bold, blink, reverse;
};

struct ColourCase {
  const char* name;
  std::map<std::string, std::string> env;
  const char* colourWord;  // what key_echo reports on row 3
  std::vector<Sample> samples;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Colours, CellsShowGlyphsAndColours) {
  const ColourCase& c = GetParam();
  PtyTerminal t({KEY_ECHO_PATH}, c.env);
  ASSERT_EQ(started(t), "");
  ASSERT_TRUE(t.waitForText(std::string("Farbe ") + c.colourWord)) << t.row(3);
  for (const Sample& s : c.samples) {
    const VTermScreenCell cell = t.cell(s.col, s.row);
    const std::string where = "cell " + std::to_string(s.col) + "," + std::to_string(s.row);
    EXPECT_EQ(t.text(s.col, s.row, 1), s.glyph) << where;
    EXPECT_EQ(PtyTerminal::colourIndex(cell.fg), s.fg) << where;
    EXPECT_EQ(PtyTerminal::colourIndex(cell.bg), s.bg) << where;
    EXPECT_EQ(cell.attrs.bold, s.bold) << where;
    EXPECT_EQ(cell.attrs.blink, s.blink) << where;
    EXPECT_EQ(cell.attrs.reverse, s.reverse) << where;
  }
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

// key_echo's samples: 0x1F, 0x4E, 0x70, 0x8A (blinking), 0x36, 0x00 and, in
// the bottom right corner, 0x4F.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Colours,
    testing::Values(ColourCase{"SixteenColours",
                               {},
                               "ja",
                               {{1, 2, "╔", 15, 4, false, false, false},
                                {2, 2, "☺", 11, 1, false, false, false},
                                {3, 2, "ö", 0, 7, false, false, false},
                                {4, 2, "B", 10, 0, false, true, false},
                                {6, 2, "░", 3, 6, false, false, false},
                                {7, 2, " ", 7, 0, false, false, false},
                                {80, 25, "Z", 15, 1, false, false, false}}},
                    ColourCase{"EightColoursShowBrightAsBold",
                               {{"TERM", "xterm"}},
                               "ja",
                               {{1, 2, "╔", 7, 4, true, false, false},
                                {2, 2, "☺", 3, 1, true, false, false},
                                {3, 2, "ö", 0, 7, false, false, false},
                                {4, 2, "B", 2, 0, true, true, false},
                                {80, 25, "Z", 7, 1, true, false, false}}},
                    ColourCase{"NoColorIsMonochrome",
                               {{"NO_COLOR", "1"}},
                               "nein",
                               {{1, 2, "╔", -1, -1, true, false, false},
                                {3, 2, "ö", -1, -1, false, false, true},
                                {4, 2, "B", -1, -1, true, true, false},
                                {6, 2, "░", -1, -1, false, false, true},
                                {7, 2, " ", -1, -1, false, false, false}}},
                    ColourCase{"TerminalWithoutColours",
                               {{"TERM", "vt100"}},
                               "nein",
                               {{3, 2, "ö", -1, -1, false, false, true}}},
                    // A locale that is not UTF-8: the glyphs still come out right.
                    ColourCase{"LocaleWithoutUtf8",
                               {{"LANG", "C"}, {"LC_ALL", "POSIX"}},
                               "ja",
                               {{1, 2, "╔", 15, 4, false, false, false},
                                {2, 2, "☺", 11, 1, false, false, false},
                                {6, 2, "░", 3, 6, false, false, false}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Terminal, LargerWindowShowsTheScreenTopLeft) {
  PtyTerminal t({KEY_ECHO_PATH}, {}, 100, 30);
  ASSERT_EQ(started(t), "");
  ASSERT_TRUE(t.waitUntil([&] { return t.text(80, 25, 1) == "Z"; }));
  EXPECT_EQ(t.text(2, 1, 11), "Tastenprobe");
  EXPECT_EQ(PtyTerminal::colourIndex(t.cell(80, 1).bg), 4);
  EXPECT_EQ(t.text(81, 1, 20), std::string(20, ' '));
  EXPECT_NE(PtyTerminal::colourIndex(t.cell(81, 1).bg), 4);
  for (int row = 26; row <= 30; ++row) EXPECT_EQ(t.row(row), "") << row;
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

// The first frame the terminal is sent is the program's own: no screen of
// blanks before it (the set-up sequences and a clear are all).
TEST(Terminal, FirstFrameIsTheProgramsScreen) {
  PtyTerminal t({KEY_ECHO_PATH}, {});
  ASSERT_EQ(started(t), "");
  const std::size_t first = t.output().find("Tastenprobe");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, 200u) << t.output().substr(0, first);
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, TooSmallWindowShowsANoticeUntilItIsLargeEnough) {
  const std::string notice = "Das Fenster ist zu klein: mindestens 80 × 25 Zeichen";
  PtyTerminal t({KEY_ECHO_PATH}, {}, 60, 20);
  ASSERT_TRUE(t.waitForText(notice)) << t.screenText();
  EXPECT_EQ(t.screenText().find("Tastenprobe"), std::string::npos);
  t.send("q");  // keys typed blind are not taken
  t.settle(100);

  t.resize(80, 25);
  ASSERT_EQ(started(t), "");
  EXPECT_EQ(t.screenText().find(notice), std::string::npos);
  EXPECT_EQ(keyLog(t), "");
  t.send("a");
  ASSERT_TRUE(waitForLog(t, "'a'"));

  // Narrower than 80 but tall enough is too small as well; growing back
  // brings the whole screen again.
  t.resize(79, 30);
  ASSERT_TRUE(t.waitForText(notice)) << t.screenText();
  t.resize(30, 10);
  ASSERT_TRUE(t.waitUntil([&] { return t.screenText().find("zu klein") != std::string::npos; }))
      << t.screenText();
  t.resize(80, 25);
  ASSERT_EQ(started(t), "");
  EXPECT_TRUE(waitForLog(t, "'a'"));
  EXPECT_EQ(t.text(80, 25, 1), "Z");
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, CursorPositionVisibilityAndShape) {
  PtyTerminal t({KEY_ECHO_PATH}, {});
  ASSERT_EQ(started(t), "");
  // key_echo keeps the cursor at (40, 3) with the normal shape.
  const auto shownAt = [&](int shape) {
    return t.cursorVisible() && t.cursorShape() == shape && t.cursor().row == 2 &&
           t.cursor().col == 39;
  };
  EXPECT_TRUE(t.waitUntil([&] { return shownAt(VTERM_PROP_CURSORSHAPE_UNDERLINE); }));
  t.send("\x1bOR");  // F3: overwrite shape
  EXPECT_TRUE(t.waitUntil([&] { return shownAt(VTERM_PROP_CURSORSHAPE_BLOCK); }));
  t.send("\x1bOS");  // F4: hidden
  EXPECT_TRUE(t.waitUntil([&] { return !t.cursorVisible(); }));
  t.send("\x1bOS");
  EXPECT_TRUE(t.waitUntil([&] { return shownAt(VTERM_PROP_CURSORSHAPE_BLOCK); }));
  t.send("\x1bOR");
  EXPECT_TRUE(t.waitUntil([&] { return shownAt(VTERM_PROP_CURSORSHAPE_UNDERLINE); }));
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, ToneRingsTheBellUnlessSilenced) {
  for (const bool silenced : {false, true}) {
    std::vector<std::string> argv = {KEY_ECHO_PATH};
    if (silenced) argv.push_back("--no-bell");
    PtyTerminal t(argv, {});
    ASSERT_EQ(started(t), "");
    t.send(
        "\x1bOQ"
        "a");  // F2, then a key to know the tone is over
    ASSERT_TRUE(waitForLog(t, "F2 'a'")) << keyLog(t);
    EXPECT_EQ(t.bells(), silenced ? 0 : 1) << (silenced ? "silenced" : "bell");
    t.send("\x1b");
    EXPECT_EQ(t.waitExit(), 0);
  }
}

TEST(Terminal, MouseReportsBecomeTheMouseState) {
  PtyTerminal t({KEY_ECHO_PATH}, {});
  ASSERT_EQ(started(t), "");
  ASSERT_TRUE(t.waitForText("Maus ja"));
  // Every motion is reported, not only clicks.
  EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_MOVE);
  t.send("\x1b[<35;20;7M");  // motion, no button
  EXPECT_TRUE(t.waitUntil([&] { return t.row(24) == "Maus 20,7,0"; })) << t.row(24);
  t.send("\x1b[<0;10;5M");  // left button down
  EXPECT_TRUE(t.waitUntil([&] { return t.row(24) == "Maus 10,5,1"; })) << t.row(24);
  t.send("\x1b[<32;11;5M");  // dragged with the button held
  EXPECT_TRUE(t.waitUntil([&] { return t.row(24) == "Maus 11,5,1"; })) << t.row(24);
  t.send("\x1b[<0;11;5m");  // released
  EXPECT_TRUE(t.waitUntil([&] { return t.row(24) == "Maus 11,5,0"; })) << t.row(24);
  t.send("\x1b[<2;30;9M");  // right button down
  EXPECT_TRUE(t.waitUntil([&] { return t.row(24) == "Maus 30,9,2"; })) << t.row(24);
  t.send("\x1b[<2;30;9m");
  // Mouse reports are no keys.
  t.send("x");
  EXPECT_TRUE(waitForLog(t, "'x'")) << keyLog(t);
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
  EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_NONE);
}

TEST(Terminal, MouseCanBeSwitchedOff) {
  const std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>> ways =
      {{{KEY_ECHO_PATH, "--no-mouse"}, {}}, {{KEY_ECHO_PATH}, {{"VENDRAX_NO_MOUSE", "1"}}}};
  for (const auto& [argv, env] : ways) {
    PtyTerminal t(argv, env);
    ASSERT_EQ(started(t), "");
    ASSERT_TRUE(t.waitForText("Maus nein"));
    EXPECT_EQ(t.mostMouseMode(), VTERM_PROP_MOUSE_NONE);
    t.send(
        "\x1b[<0;10;5M"
        "x");  // a stray report is dropped whole
    EXPECT_TRUE(waitForLog(t, "'x'")) << keyLog(t);
    t.send("\x1b");
    EXPECT_EQ(t.waitExit(), 0);
  }
}

// The program runs between two "stty -g" of a shell in the same terminal;
// both must be equal, whatever way the program ended.
struct WayOut {
  const char* name;
  std::function<void(PtyTerminal&, int pid)> act;
  int status;
};

void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.name;
}

class WaysOut : public testing::TestWithParam<WayOut> {};

// Runs key_echo between two "stty -g" of a shell, then "stty -a".
constexpr const char* sttyAround =
    "ulimit -c 0; stty -g; \"$0\" \"$@\"; echo \"status=$?\"; stty -g; stty -a";

// Checks what the shell printed: key_echo's exit status, the settings
// before and after (equal), and the normal modes in "stty -a".
void expectRestored(const PtyTerminal& t, int expectedStatus) {
  std::vector<std::string> settings;
  std::string status;
  std::vector<std::string> words;
  for (const std::string& line : t.plainLines()) {
    if (const auto at = line.find("status="); at != std::string::npos) status = line.substr(at + 7);
    if (!line.empty() && line.find_first_not_of("0123456789abcdef:") == std::string::npos &&
        line.find(':') != std::string::npos) {
      settings.push_back(line);
    }
    std::istringstream in(line);
    for (std::string word; in >> word;) {
      if (word.back() == ';') word.pop_back();
      words.push_back(word);
    }
  }
  EXPECT_EQ(status, std::to_string(expectedStatus)) << testing::PrintToString(t.plainLines());
  ASSERT_EQ(settings.size(), 2u) << testing::PrintToString(t.plainLines());
  EXPECT_EQ(settings[0], settings[1]);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end()) << mode;
  }
  EXPECT_FALSE(t.altScreen());
  EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(t.cursorVisible());
}

TEST_P(WaysOut, RestoreTheTerminal) {
  const WayOut& w = GetParam();
  PtyTerminal t({"/bin/sh", "-c", sttyAround, KEY_ECHO_PATH}, {});
  ASSERT_EQ(started(t), "");
  ASSERT_TRUE(t.altScreen());
  EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_MOVE);
  const int pid = echoPid(t);
  ASSERT_GT(pid, 0) << t.row(3);
  w.act(t, pid);
  ASSERT_EQ(t.waitExit(), 0) << t.screenText();
  expectRestored(t, w.status);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, WaysOut,
    testing::Values(
        WayOut{"Esc", [](PtyTerminal& term, int) { term.send("\x1b"); }, 0},
        WayOut{"CtrlC", [](PtyTerminal& term, int) { term.send("\x03"); }, 130},
        WayOut{"ErrorExit", [](PtyTerminal& term, int) { term.send("\x1b[20~"); }, 1},
        WayOut{"Abort", [](PtyTerminal& term, int) { term.send("\x1b[18~"); }, 128 + SIGABRT},
        WayOut{"Crash", [](PtyTerminal& term, int) { term.send("\x1b[19~"); }, 128 + SIGSEGV},
        WayOut{"SIGTERM", [](PtyTerminal&, int pid) { kill(pid, SIGTERM); }, 128 + SIGTERM},
        WayOut{"SIGHUP", [](PtyTerminal&, int pid) { kill(pid, SIGHUP); }, 128 + SIGHUP},
        WayOut{"SIGINT", [](PtyTerminal&, int pid) { kill(pid, SIGINT); }, 128 + SIGINT}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Terminal, RefusesTerminalsItCannotDriveAndLeavesThemAsTheyWere) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nosuchterm", "Unbekannter Terminaltyp: nosuchterm"},
      {"dumb", "Das Terminal kann den Cursor nicht setzen: dumb"}};
  for (const auto& [term, message] : cases) {
    PtyTerminal t({"/bin/sh", "-c", sttyAround, KEY_ECHO_PATH}, {{"TERM", term}});
    ASSERT_EQ(t.waitExit(), 0) << term;
    EXPECT_NE(t.output().find("key_echo: " + message), std::string::npos)
        << testing::PrintToString(t.output());
    expectRestored(t, 1);
  }
}

TEST(Terminal, CtrlZSuspendsAndTheScreenIsRedrawnWholeOnResume) {
  // A shell with job control, as the user's would be: the program stops,
  // the shell reports it, reads a line, and "fg" continues the program.
  PtyTerminal t({"/bin/sh", "-mc",
                 "\"$0\"; echo \"stopped=$?\"; read line; echo \"got=$line\"; fg; "
                 "echo \"status=$?\"",
                 KEY_ECHO_PATH},
                {});
  ASSERT_EQ(started(t), "");
  t.send("a");
  ASSERT_TRUE(waitForLog(t, "'a'"));
  t.send("\x1a");
  ASSERT_TRUE(t.waitForOutput("stopped=" + std::to_string(128 + SIGTSTP))) << t.screenText();
  EXPECT_FALSE(t.altScreen());
  EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_NONE);
  // While stopped the terminal is the shell's again: a line typed is echoed
  // and read whole.
  t.send("weiter\r");
  ASSERT_TRUE(t.waitForOutput("weiter\r\ngot=weiter")) << testing::PrintToString(t.output());

  // Resumed: every cell is drawn again, none of them by the program itself.
  ASSERT_EQ(started(t), "");
  EXPECT_TRUE(waitForLog(t, "'a'"));
  EXPECT_EQ(t.text(1, 2, 6), "╔☺öB§░");
  EXPECT_EQ(t.text(80, 25, 1), "Z");
  EXPECT_TRUE(t.waitUntil([&] { return t.mouseMode() == VTERM_PROP_MOUSE_MOVE; }));
  t.send("b");
  EXPECT_TRUE(waitForLog(t, "'a' 'b'"));
  t.send("\x1b");
  EXPECT_TRUE(t.waitForOutput("status=0")) << t.screenText();
  EXPECT_EQ(t.waitExit(), 0);
}

}  // namespace
}  // namespace vendrax::e2e
