// A read-only run: not one byte written into the data directory, printouts
// in the print folder, writing actions refused with a notice, and the
// program going on. On a writable directory with --read-only, and on a real
// read-only bind mount (a user and mount namespace of the test's own).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/check_command.h"
#include "commands/command_options.h"
#include "commands/demo_command.h"
#include "commands/export_command.h"
#include "commands/report_command.h"
#include "commands/restore_command.h"
#include "commands/setup_command.h"
#include "data/calendar_date.h"
#include "data/file_names.h"
#include "platform/data_dir_lock.h"
#include "platform/file_set.h"
#include "platform/printer_device.h"
#include "platform/read_only.h"
#include "print/print_destination.h"
#include "shell/menu_table.h"
#include "shell/program_fixture.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Every entry below dir (dot files and folders included) with its type,
// mode and bytes: what must not change.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  // The directory's own time shows a file made and removed again.
  struct stat own;
  EXPECT_EQ(::stat(dir.c_str(), &own), 0);
  entries["."] = std::to_string(own.st_mtim.tv_sec) + "." + std::to_string(own.st_mtim.tv_nsec);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st;
    EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(e.path(), std::ios::binary);
      what += " " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    entries[fs::relative(e.path(), dir).string()] = what;
  }
  return entries;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  return names;
}

class ReadOnlyRun : public test::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::ostringstream out, err;
    ASSERT_EQ(runDemoCommand({"--data", dir.path().string()}, out, err), 0) << err.str();
    ::setenv("XDG_STATE_HOME", (state.path()).c_str(), 1);
    // March of employee 2 stored (and its payslip in Druck/), for the
    // statement to print.
    runKeys("\"x\" Enter \"2\" Enter Enter Enter Enter \"d\" Enter Enter \"j\"", {});
    ASSERT_TRUE(fs::exists(dir.path() / yearResultFileName(93, 1, 2))) << dump();
  }
  void TearDown() override {
    setReadOnlyRun({});
    unlockDataDirectory();
    setPrinterSetting({});
    ::unsetenv("XDG_STATE_HOME");
    ProgramFixture::TearDown();
  }

  // The interactive program on the keys, printing into printDir, as
  // vendrax.cpp starts it: the lock first, then the program.
  void runKeys(const std::string& keys) { runKeys(keys, printDir); }
  void runKeys(const std::string& keys, const fs::path& printFolder) {
    setDataDirectory(dir.path());
    lockDataDirectory();
    screen().type(keys);
    try {
      runProgram(
          screen(),
          {dir.path(), parseDate("15.03.1993").value(), loadSettings(), printFolder.string()},
          mainMenu());
    } catch (const KeyScriptExhausted&) {
    }
    unlockDataDirectory();
  }

  test::TempDir state;
  test::TempDir prints;
  fs::path printDir = prints.path() / "neu" / "druck";
};

// What a user does on a read-only copy: the program window says so and
// where printouts go; printing a list and a statement works and goes to the
// print folder; every writing action is refused before its first dialog
// with a notice naming the reason; export and check run. Not one byte of
// the directory changes.
TEST_F(ReadOnlyRun, WritesNothingPrintsElsewhereAndRefusesWhatWouldWrite) {
  const auto before = snapshot(dir.path());
  setReadOnlyRun(readOnlyOptionReason);

  runKeys("");
  EXPECT_NE(dump().find("Nur lesen: es wird nichts gespeichert"), std::string::npos) << dump();
  const std::string printRow = dump().substr(dump().find("Druck: "), 50);
  EXPECT_NE(printRow.find("/neu/druck"), std::string::npos) << dump();
  struct stat st;
  ASSERT_EQ(::stat(printDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The fund list, then the statement of March.
  runKeys("\"x\" \"K\" \"l\" \"j\" Enter");
  EXPECT_EQ(namesIn(printDir).size(), 1u) << dump();
  runKeys("\"x\" \"k\" \"j\" \"3\" Enter");
  EXPECT_EQ(namesIn(printDir).size(), 2u) << dump();

  const struct {
    const char* keys;
    const char* notice;
  } refused[] = {
      {"\"x\" Enter", "Nur lesen: Die Lohnabrechnung speichert den Monat."},
      {"\"x\" \"A\" Enter", "Nur lesen: Die Erfassung der Arbeitnehmer ändert Daten."},
      {"\"x\" \"A\" Down Down Down Enter",
       "Nur lesen: Die Erfassung der Arbeitnehmer ändert Daten."},
      {"\"x\" \"K\" Enter", "Nur lesen: Die Erfassung der Krankenkassen ändert Daten."},
      {"\"x\" \"M\" Down Enter", "Nur lesen: Die Erfassung der Mandanten ändert Daten."},
      {"\"x\" \"D\" Down Enter", "Nur lesen: \"Jahr löschen\" ändert Daten."},
      {"F8", "Nur lesen: Der Notizblock speichert die Notizen."},
  };
  for (const auto& r : refused) {
    runKeys(r.keys);
    EXPECT_NE(dump().find(r.notice), std::string::npos) << r.keys << dump();
    EXPECT_NE(dump().find("Vendrax wurde mit --read-only gestartet."), std::string::npos) << dump();
    // The program goes on: a key closes the notice, the main screen is back.
    runKeys(std::string(r.keys) + " \"q\"");
    EXPECT_NE(dump().find("Aktiver Mandant"), std::string::npos) << r.keys << dump();
  }
  // The client selection writes nothing and goes on.
  runKeys("\"x\" \"M\" Enter");
  EXPECT_EQ(dump().find("Nur lesen: Die"), std::string::npos) << dump();

  std::ostringstream out, err;
  EXPECT_EQ(
      runExportCommand({"--year", "1993", "--data", dir.path().string(), "--read-only"}, out, err),
      0)
      << err.str();
  runCheckCommand({"--data", dir.path().string(), "--read-only"}, out, err);
  std::ostringstream refusal;
  EXPECT_EQ(runRestoreCommand({"x.tar.gz", "--data", dir.path().string()}, out, refusal), 1);
  EXPECT_EQ(runDemoCommand({"--data", dir.path().string()}, out, refusal), 1);
  EXPECT_EQ(refusal.str(),
            "vendrax restore: Nur lesen: Vendrax wurde mit --read-only gestartet; es wird nichts "
            "geändert.\nvendrax demo: Nur lesen: Vendrax wurde mit --read-only gestartet; es wird "
            "nichts geändert.\n");
  EXPECT_EQ(snapshot(dir.path()), before);
}

// A print folder inside the data directory (given, or the printer's own
// Druck/ when no home folder gives another) is neither made nor written:
// the printout is refused, the log of that goes to the state folder, and
// the directory is unchanged.
TEST_F(ReadOnlyRun, PrintingIntoTheDataDirectoryIsRefusedAndLoggedOutside) {
  const auto before = snapshot(dir.path());
  setReadOnlyRun(readOnlyOptionReason);
  runKeys("\"x\" \"K\" \"l\" \"j\" Enter", dir.path() / "Ausdrucke");
  std::ifstream in(state.path() / "vendrax" / "vendrax.log", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(log.find("Nur lesen"), std::string::npos) << log << dump();
  EXPECT_EQ(snapshot(dir.path()), before);
}

// A backup is a read of the data: to a drive folder outside the data
// directory it is written, to one inside it is refused, logged in the state
// folder, and nothing there changes; so is a printer "device" there.
TEST_F(ReadOnlyRun, ABackupOrAPrinterDeviceIsWrittenOutsideTheDataDirectoryOnly) {
  test::TempDir outside;
  fs::create_directory(dir.path() / "Sicherung");
  Settings settings = loadSettings();
  settings.drives['a'] = (dir.path() / "Sicherung").string();
  settings.drives['b'] = outside.path().string();
  saveSettings(settings);
  const auto before = snapshot(dir.path());
  setReadOnlyRun(readOnlyOptionReason);

  runKeys("\"x\" \"D\" Enter Enter");
  std::ifstream in(state.path() / "vendrax" / "vendrax.log", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(log.find("Nur lesen"), std::string::npos) << log << dump();
  EXPECT_EQ(snapshot(dir.path()), before);

  runKeys("\"x\" \"D\" Enter \"b\" Enter");
  EXPECT_EQ(namesIn(outside.path()).size(), 1u) << dump();
  EXPECT_EQ(snapshot(dir.path()), before);

  // A printer "device" that is a file in the data directory is not written.
  EXPECT_THROW(
      writePrinterDevice((dir.path() / "Sicherung" / "..").string() + "/kasse.dat", "x", 1000),
      ProcessingError);
  EXPECT_EQ(snapshot(dir.path()), before);
}

// vendrax report --read-only prints where the program would: without
// --output into the home folder's vendrax-druck, not into Druck/ of the
// data directory, which stays unchanged.
TEST_F(ReadOnlyRun, TheReportCommandPrintsOutsideTheDataDirectory) {
  const auto before = snapshot(dir.path());
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  const fs::path home = prints.path() / "heim";
  ::setenv("HOME", home.c_str(), 1);
  std::ostringstream out, err;
  const int status =
      runReportCommand({"funds", "--data", dir.path().string(), "--read-only"}, out, err);
  ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(namesIn(home / "vendrax-druck").size(), 1u) << err.str();
  EXPECT_EQ(snapshot(dir.path()), before);
}

// A directory that lacks a data file opens as it is: nothing is made.
TEST_F(ReadOnlyRun, AMissingDataFileIsNotMade) {
  fs::remove(dir.path() / std::string(fundFileName));
  const auto before = snapshot(dir.path());
  setReadOnlyRun(readOnlyOptionReason);
  runKeys("");
  EXPECT_NE(dump().find("Nur lesen: es wird nichts gespeichert"), std::string::npos) << dump();
  EXPECT_EQ(snapshot(dir.path()), before);
}

// Where printouts go: --print-dir, then print_dir (relative to the data
// directory), then for a read-only run whose printer folder is in the data
// directory ~/vendrax-druck, unless the home folder lies in the data
// directory too; a writable run, a folder outside and a device keep the
// printer's own.
TEST_F(ReadOnlyRun, PrintoutsGoToPrintDirThenThePrintDirSettingThenTheHomeFolder) {
  const std::string home = (prints.path() / "heim").string();
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  const struct {
    bool readOnly;
    const char* option;
    const char* setting;
    const char* printer;
    std::string home;
    std::string folder;
  } cases[] = {
      {true, "/ziel/option", "/ziel/setting", "", home, "/ziel/option"},
      {false, "/ziel/option", "", "", home, "/ziel/option"},
      {true, "", "Ausdrucke", "", home, (dir.path() / "Ausdrucke").string()},
      {true, "", "", "", home, home + "/vendrax-druck"},
      {true, "", "", "", dir.path().string(), ""},
      {true, "", "", "pdf /ziel/pdf", home, ""},
      {true, "", "", "device /dev/null", home, ""},
      {false, "", "", "", home, ""},
  };
  for (const auto& c : cases) {
    setReadOnlyRun(c.readOnly ? readOnlyOptionReason : "");
    ::setenv("HOME", c.home.c_str(), 1);
    setPrinterSetting(parsePrinterSetting(c.printer));
    Settings settings;
    settings.printDir = c.setting;
    setDataDirectory(dir.path());
    EXPECT_EQ(chosenPrintFolder({dir.path(), Date{}, settings, c.option}).string(), c.folder)
        << c.readOnly << " " << c.option << " " << c.setting << " " << c.printer << " " << c.home;
  }
  ::setenv("HOME", savedHome.c_str(), 1);
}

// Writes text into a file of /proc; false when it cannot.
bool writeProc(const char* file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The data directory as a real read-only file system: a read-only bind
// mount of it onto itself in a user and mount namespace of a child process
// (skipped where the system allows none). The program sees that it cannot
// write, says "Nur lesen" with the reason, prints to the print folder and
// refuses the payroll run; the directory is unchanged.
TEST_F(ReadOnlyRun, ARealReadOnlyMountIsFoundAndNothingIsWritten) {
  const auto before = snapshot(dir.path());
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr int notAllowed = 77;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(notAllowed);
    if (!writeProc("/proc/self/setgroups", "deny") ||
        !writeProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        ::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      ::_exit(notAllowed);
    }
    int failures = 0;
    const auto check = [&](bool ok, const std::string& what) {
      if (ok) return;
      ++failures;
      std::fprintf(stderr, "%s\n%s\n", what.c_str(), dump().c_str());
    };
    chooseReadOnlyRun(dir.path());
    check(readOnlyReason() == "das Datenverzeichnis liegt auf einem schreibgeschützten Datenträger",
          "reason: " + readOnlyReason());
    runKeys("\"x\" \"K\" \"l\" \"j\" Enter");
    check(namesIn(printDir).size() == 1, "no printout in the print folder");
    check(dump().find("Nur lesen: es wird nichts gespeichert") != std::string::npos,
          "no \"Nur lesen\" in the program window");
    runKeys("\"x\" Enter");
    check(dump().find("Nur lesen: Die Lohnabrechnung speichert den Monat.") != std::string::npos,
          "the payroll run was not refused");
    check(dump().find("Das Datenverzeichnis liegt auf einem schreibgeschützten Datenträger.") !=
              std::string::npos,
          "the notice names no reason");
    std::fflush(nullptr);
    ::_exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user and mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's output above";
  EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
}  // namespace vendrax
