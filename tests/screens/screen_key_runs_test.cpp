#include <gtest/gtest.h>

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
// about five times slower. Every third one leaves out the screen's saving
// keys after the variant's opening, so that the unchanged-data property is
// checked on it.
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
    const int variant = i % screen.variants;
    const auto v = static_cast<std::size_t>(variant);
    const std::size_t opening =
        i % 3 == 0 && v < screen.openings.size() ? screen.openings[v].size() : 0;
    const KeyScript keys =
        i % 3 == 0 ? openedScript(random, screen, variant) : randomScript(random, screen, false);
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
                                           "lists", "editor"),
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
  // and puts the files back after each run
  const ScreenDriver quiet{.name = "quiet",
                           .run = [](RunState&, int) {},
                           .saves = never,
                           .restoresScreen = true,
                           .favouredKeys = {}};
  EXPECT_EQ(harness.run(quiet, 0, {}).failure, "");
}

}  // namespace
}  // namespace vendrax::test
