#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/keys.h"
#include "screens/screen_drivers.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

#include <signal.h>
#include <unistd.h>

namespace vendrax::test {
namespace {

// Scripts per screen, half as many in the sanitizer build, which runs them
// about five times slower. A third of them leave out the screen's saving
// keys after the variant's opening, so that the unchanged-data property is
// checked on them; where the openings are what tells the variants apart
// (the menu items), another third start with the opening too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif
constexpr int scriptsPerScreen = sanitized ? 1000 : 2000;

// A script that crashes the test program is named on standard error: the
// handler writes it, puts the previous handler back and returns, so that
// the fault repeats under that handler (the default one, or the sanitizer's
// with its report).
std::string crashNote;
struct sigaction previousSegv, previousAbort, previousBus, previousFpe;

void nameCrashingScript(int sig) {
  if (write(STDERR_FILENO, crashNote.data(), crashNote.size()) < 0) {
    // nothing more can be done in a signal handler
  }
  const struct sigaction* previous = sig == SIGSEGV   ? &previousSegv
                                     : sig == SIGABRT ? &previousAbort
                                     : sig == SIGBUS  ? &previousBus
                                                      : &previousFpe;
  sigaction(sig, previous, nullptr);
}

void watchForCrashes() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  struct sigaction action {};
  action.sa_handler = nameCrashingScript;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previousSegv);
  sigaction(SIGABRT, &action, &previousAbort);
  sigaction(SIGBUS, &action, &previousBus);
  sigaction(SIGFPE, &action, &previousFpe);
}

class KeyRuns : public ::testing::TestWithParam<std::string> {};

TEST_P(KeyRuns, KeepTheScreenTheWindowStackAndTheFiles) {
  const ScreenDriver& screen = screenDriver(GetParam());
  ScreenHarness harness;
  std::mt19937 random(1993);
  std::vector<std::string> failures;
  int finished = 0;
  watchForCrashes();
  const int scripts = scriptsPerScreen / screen.scriptDivisor;
  for (int i = 0; i < scripts && failures.size() < 3; ++i) {
    // Where the variants' openings matter and their number is a multiple
    // of three, the variant changes every third script, so that every
    // variant gets every kind of script.
    const bool spread = !screen.openings.empty() && screen.variants % 3 == 0;
    const int variant = spread ? i / 3 % screen.variants : i % screen.variants;
    const auto v = static_cast<std::size_t>(variant);
    const int kind = i % 3;
    const bool opened = kind == 0 || (kind == 1 && screen.variantsAreOpenings);
    const std::size_t opening =
        opened && v < screen.openings.size() ? screen.openings[v].size() : 0;
    KeyScript keys =
        kind == 0 ? openedScript(random, screen, variant) : randomScript(random, screen, false);
    if (kind == 1 && opening > 0)
      keys.insert(keys.begin(), screen.openings[v].begin(), screen.openings[v].end());
    crashNote = "\nCrashed on " + screen.name + " variant " + std::to_string(variant) +
                " (script " + std::to_string(i + 1) + ") with keys " + describeScript(keys) + "\n";
    const auto outcome = harness.run(screen, variant, keys, opening);
    if (!outcome.failure.empty()) failures.push_back(outcome.failure);
    if (!outcome.unfinished) ++finished;
  }
  for (const auto& f : failures) ADD_FAILURE() << f;
  // The Esc keys after each script end the screen nearly always, so the
  // screen properties are checked, not just the files.
  if (failures.empty()) {
    EXPECT_GT(finished, scripts * 9 / 10);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeyRuns,
                         ::testing::Values("employee_pages", "employee_selection", "fund_entry",
                                           "client_dialog", "payroll_run", "deletion", "backup",
                                           "lists", "editor", "main_menu"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// The harness itself reports each broken property.
TEST(KeyRunHarness, ReportsEachBrokenProperty) {
  struct Case {
    const char* name;
    std::function<void(RunState&, int)> run;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a rectangle left on the stack", [](RunState&, int) { saveRect(1, 1, 10, 2); },
       "the window stack holds 1"},
      {"a cell left drawn", [](RunState&, int) { printAt(1, 12, "x", 7); },
       "the screen differs after it"},
      {"a dialog drawing outside the rectangle it saved",
       [](RunState&, int) {
         saveRect(10, 10, 5, 2);
         printAt(15, 11, "x", 7);
         restoreRect(10, 10, 5, 2);
       },
       "rectangle (col 10, row 10, 5 x 2) restored, but 1 cells outside it differ from the "
       "screen it was saved from; first at col 15, row 11"},
      {"a restore of another rectangle than the one saved",
       [](RunState&, int) {
         saveRect(10, 10, 5, 2);
         restoreRect(10, 10, 4, 2);
       },
       "rectangle (col 10, row 10, 5 x 2) saved, but (col 10, row 10, 4 x 2) restored"},
      {"a record file cut short",
       [](RunState&, int) {
         std::filesystem::resize_file(std::filesystem::path(dataDirectory()) / "kasse.dat", 100);
       },
       "not whole records"},
      {"a file written without a saving key",
       [](RunState&, int) {
         std::filesystem::remove(std::filesystem::path(dataDirectory()) / "Notiz");
       },
       "Notiz was removed"},
  };
  const auto never = [](const std::string&) { return false; };
  ScreenHarness harness;
  for (const auto& c : cases) {
    const ScreenDriver screen{
        .name = "probe", .run = c.run, .saves = never, .restoresScreen = true, .favouredKeys = {}};
    const auto outcome = harness.run(screen, 0, {keyDown});
    EXPECT_NE(outcome.failure.find(c.expected), std::string::npos)
        << c.name << ": " << outcome.failure;
  }
  // A processing error that the main loop's handler shows is a failure
  // too: a backup to a drive that is not set up.
  const ScreenDriver& mainMenu = screenDriver("main_menu");
  ScreenDriver noDrives = mainMenu;
  noDrives.run = [&mainMenu](RunState& run, int v) {
    run.settings.backupDriveA.clear();
    run.settings.backupDriveB.clear();
    mainMenu.run(run, v);
  };
  KeyScript backup = mainMenu.openings.at(12);
  backup.push_back(keyEnter);
  const auto failed = harness.run(noDrives, 12, backup, backup.size());
  EXPECT_NE(failed.failure.find("the main loop showed a processing error: Fehlercode"),
            std::string::npos)
      << failed.failure;
  // and puts the files back after each run
  const ScreenDriver quiet{.name = "quiet",
                           .run = [](RunState&, int) {},
                           .saves = never,
                           .restoresScreen = true,
                           .favouredKeys = {}};
  EXPECT_EQ(harness.run(quiet, 0, {}).failure, "");
}

// What the key runs reach, shown on the screen where they stop: each item
// of the menu bar behind the password gate, the imported hours in the
// payroll form, the payslip in the viewer and the statements' notices.
TEST(KeyRunScreens, ShowWhatTheKeysReach) {
  const auto opening = [](const char* screen, int variant, KeyScript more = {}) {
    KeyScript keys = screenDriver(screen).openings.at(static_cast<std::size_t>(variant));
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  // The payroll run to the question after the payslip, F3 included.
  KeyScript toViewer = screenDriver("payroll_run").openings.at(2);
  toViewer.resize(static_cast<std::size_t>(std::find(toViewer.begin(), toViewer.end(), keyF[3]) -
                                           toViewer.begin() + 1));
  const KeyScript toBackup = {keyEsc, keyEnter, keyRight, keyRight, keyRight, keyRight, keyEnter};
  struct Case {
    const char* screen;
    int variant;
    KeyScript keys;
    std::vector<std::string> shown;
    std::vector<std::string> notShown = {};
  };
  const std::vector<Case> cases = {
      // The gate before the first item, with a mask for each key typed.
      {"main_menu",
       0,
       {keyEnter, keyEnter},
       {"Sie müßen zuerst Ihr Paßwort eingeben"},
       {"Bisher erfaßte Arbeitnehmer"}},
      {"main_menu", 0, {keyEnter, keyEnter, "x", "y"}, {"Ihr Paßwort:**__"}},
      {"main_menu",
       0,
       opening("main_menu", 0),
       {"Bisher erfaßte Arbeitnehmer", "─ Lohnabrechnung─"}},
      {"main_menu", 1, opening("main_menu", 1), {"Wählen Sie diesen Menüpunkt erst an"}},
      {"main_menu", 2, opening("main_menu", 2), {"─ Lohnkonto─", "0 = alle Arbeitnehmer"}},
      {"main_menu", 3, opening("main_menu", 3), {"─ Lohnabrechnung─"}},
      {"main_menu", 4, opening("main_menu", 4), {"─ Lohnabrechnung ─"}},
      {"main_menu", 5, opening("main_menu", 5), {"─ Lohnkonto─"}},
      {"main_menu", 6, opening("main_menu", 6), {"─ Lohnsteuerkarte─"}},
      {"main_menu", 7, opening("main_menu", 7), {"Liste aller Arbeitnehmer drucken."}},
      {"main_menu", 8, opening("main_menu", 8), {"Stammdaten Kasse", "1  > AOK Beispielstad"}},
      {"main_menu", 9, opening("main_menu", 9), {"Liste aller Krankenkassen drucken."}},
      {"main_menu",
       10,
       opening("main_menu", 10),
       {"Wählen Sie bitte den ab jetzt aktiven Mandanten."}},
      {"main_menu", 11, opening("main_menu", 11), {"Welchen Mandant wollen Sie erfassen/ändern ?"}},
      {"main_menu", 12, opening("main_menu", 12), {"Dateien sichern"}},
      {"main_menu", 13, opening("main_menu", 13), {"Zu löschendes Jahr auswählen"}},
      {"main_menu", 14, opening("main_menu", 14), {"Notizblock", "Notiz Zeile 13 mit etwas Text"}},
      // Back on the main screen, the next item opens without the gate.
      {"main_menu",
       12,
       opening("main_menu", 12, {keyEsc}),
       {"Lohnabrechnung    Arbeitnehmer", "Aktiv :1   = Beispiel Handels GmbH"},
       {"Dateien sichern"}},
      {"main_menu", 12, opening("main_menu", 12, toBackup), {"Dateien sichern"}, {"Paßwort"}},
      // The hours of the month from the time-recording files: 0 without a
      // file, and the last month's record.
      {"payroll_run", 0, {"3", keyEnter, "6", keyEnter}, {"Überstunden:4.25 "}},
      {"payroll_run", 0, {"1", keyEnter, "3", keyEnter, keyEnter}, {"Überstunden:12.5 "}},
      {"payroll_run", 0, {"1", keyEnter, "1", "2", keyEnter, keyEnter}, {"Überstunden:20 "}},
      {"payroll_run", 0, {"2", keyEnter, "6", keyEnter}, {"Überstunden:0 "}},
      // F3 at the question shows the payslip; Esc goes back to the question.
      {"payroll_run", 2, toViewer, {"Überstunden Anzahl:   8.00  x   18.50 DM", "Esc = Zurück"}},
      {"payroll_run",
       2,
       [&] {
         KeyScript keys = toViewer;
         keys.push_back(keyEsc);
         return keys;
       }(),
       {"Ausdruck in Ordnung ?", "F3=Ansicht"}},
      // Answered "N", the payslip is rejected and the choice comes back.
      {"payroll_run", 2, opening("payroll_run", 2), {"D = Abrechnung drucken"}},
      {"lists", 9, {keyEnter}, {"Mandanten keine Lohnabrechnungen vorhanden."}},
      {"lists",
       8,
       {"2", keyEnter},
       {"Die Umlagen U1 und U2 konnten keiner Kasse",
        "zugeordnet werden: Kasse 1 ist nicht erfaßt."}},
  };
  ScreenHarness harness;
  for (const auto& c : cases) {
    const auto rows = harness.screenAfter(screenDriver(c.screen), c.variant, c.keys);
    std::string text;
    for (const auto& row : rows) text += row + "\n";
    const std::string what = std::string(c.screen) + " " + std::to_string(c.variant) + " on " +
                             describeScript(c.keys) + ":\n" + text;
    for (const auto& s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << s << " in " << what;
    for (const auto& s : c.notShown)
      EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << what;
  }
  // Esc at the gate ends the program.
  EXPECT_TRUE(
      harness.screenAfter(screenDriver("main_menu"), 0, {keyEnter, keyEnter, keyEsc}).empty());
}

}  // namespace
}  // namespace vendrax::test
