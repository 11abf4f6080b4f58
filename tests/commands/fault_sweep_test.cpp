// Every writer of the program with a fault at each of its write steps in
// turn: step N fails (in this process) and, in a child, the process dies at
// step N, for N = 1, 2, ... until a run ends without reaching step N.
// After each fault every file is as it was before the writer or as the
// writer leaves it, a set of files that changes together is all old or all
// new, and the next start (taking the directory lock, which finishes an
// interrupted set) works.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "commands/demo_command.h"
#include "commands/export_command.h"
#include "commands/print_command.h"
#include "commands/restore_command.h"
#include "commands/setup_command.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "payroll/payroll_computation.h"
#include "payrun/payroll_run.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/memory_console.h"
#include "print/print_destination.h"
#include "print/print_job.h"
#include "services/backup_archive.h"
#include "services/result_deletion.h"
#include "session/run_state.h"
#include "shell/settings.h"
#include "support/temp_dir.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// The run a start of the program leaves for the writers: the day, client 1.
RunState sweepRun;

void startSweepRun() {
  sweepRun = RunState{};
  sweepRun.today = Date{15, 3, 1993};
  sweepRun.client.number = 1;
}

// Relative path -> bytes of every file under the compared folders.
using Image = std::map<std::string, std::string>;

constexpr int faultExit = 99;
// More write steps than any writer here takes: a sweep that gets there
// would not end.
constexpr int mostSteps = 2000;
// The time every file of a prepared state gets, so that an archive of it
// is the same on every run.
const auto preparedTime = fs::file_time_type::clock::now();

int stepsTaken = 0;
int faultStep = 0;
bool killAtFault = false;
bool faultReached = false;
// The write steps of the run, in order.
std::vector<std::pair<FileStep, fs::path>> stepsSeen;

// Counts the write steps; fails the one numbered faultStep, or ends the
// process there.
int stepHook(FileStep step, const fs::path& file) {
  stepsSeen.emplace_back(step, file);
  if (++stepsTaken != faultStep) return 0;
  faultReached = true;
  if (killAtFault) ::_exit(faultExit);
  return ENOSPC;
}

const char* stepName(FileStep step) {
  switch (step) {
    case FileStep::write:
      return "write";
    case FileStep::sync:
      return "flush";
    case FileStep::rename:
      return "rename";
    case FileStep::directorySync:
      return "directory flush";
    case FileStep::remove:
      return "removal";
  }
  return "?";
}

// What a power cut, unlike a kill, could lose where the steps come in this
// order: a file renamed into place before what was written to it is
// flushed, and a file of a set renamed or removed before the directory
// entry of its journal is flushed.
std::string unsafeOrder(const std::vector<std::pair<FileStep, fs::path>>& steps) {
  std::string problem;
  std::set<fs::path> unflushed;
  bool journalUnflushed = false;
  for (const auto& [step, file] : steps) {
    const std::string name = file.filename().string();
    if (journalUnflushed && (step == FileStep::rename || step == FileStep::remove)) {
      problem += "\n  " + name + ": " + stepName(step) + " before the journal's name is flushed";
      journalUnflushed = false;
    }
    if (step == FileStep::write) unflushed.insert(file);
    if (step == FileStep::sync) unflushed.erase(file);
    if (step == FileStep::directorySync) journalUnflushed = false;
    if (step == FileStep::rename) {
      if (unflushed.erase(file) != 0) problem += "\n  " + name + " is renamed before it is flushed";
      if (name == fileSetJournalName) journalUnflushed = true;
    }
  }
  return problem;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PDF names the second it was made in: that is not compared.
std::string withoutCreationDate(std::string bytes) {
  constexpr std::string_view key = "/CreationDate (D:";
  if (const auto at = bytes.find(key); at != std::string::npos) {
    const auto end = bytes.find(')', at);
    if (end != std::string::npos) bytes.replace(at + key.size(), end - at - key.size(), "");
  }
  return bytes;
}

// A gzip member carries the second it was written (bytes 4 to 7 of its
// header): two archives of the same files differ there only.
std::string withoutGzipTime(std::string bytes) {
  if (bytes.size() >= 10 && bytes[0] == '\x1f' && bytes[1] == '\x8b') bytes.replace(4, 4, 4, '\0');
  return bytes;
}

// One writer: the state it starts from and the writing itself, both in the
// data directory `data` below a root that also holds `aus`, the folder of
// printouts, exports and archives.
struct Writer {
  std::string name;
  std::function<void(const fs::path& root)> prepare;
  std::function<void(const fs::path& root)> write;
  // The files change together: all old or all new once the next start has
  // run. Otherwise each file on its own (the deletion clears file by file).
  bool oneSet = true;
  // What the message of a failure must say, by whether the next start
  // found the new files; "" when it says so.
  std::function<std::string(const std::string& message, bool endedNew)> tellsOutcome = {};
};

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSessionState();
    fs::create_directories(elsewhere.path() / "sicherung");
    data = tree.path() / "daten";
    out = tree.path() / "aus";
  }
  void TearDown() override {
    setFileFaultHook(nullptr);
    setConsole(nullptr);
    resetSessionState();
    setDataDirectory(".");
  }

  // The compared folders; the lock file and the log are the program's
  // own, temporaries are counted apart.
  Image image(std::vector<std::string>* temporaries = nullptr) const {
    Image files;
    for (const fs::path& dir : {data, out}) {
      if (!fs::exists(dir)) continue;
      for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        if (name == ".vendrax.lock" || name == "vendrax.log") continue;
        std::string rel = fs::relative(e.path(), tree.path()).string();
        // A printout is named by the time and a running number before the
        // document's name: only the document's name is compared.
        if (e.path().parent_path() == out / "druck") {
          std::size_t cut = 0;
          for (int i = 0; i < 3 && cut != std::string::npos; ++i) cut = name.find('_', cut + 1);
          if (cut != std::string::npos) rel = "aus/druck/" + name.substr(cut + 1);
        }
        // The program's temporaries are dot names (of a set, or beside a
        // file that replaces another).
        if (name.starts_with(".")) {
          if (temporaries) temporaries->push_back(rel);
          continue;
        }
        files[rel] = withoutGzipTime(withoutCreationDate(readAll(e.path())));
      }
    }
    return files;
  }

  void restoreImage(const Image& files) {
    for (const fs::path& dir : {data, out}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
    for (const auto& [rel, bytes] : files) {
      writeAll(tree.path() / rel, bytes);
      fs::last_write_time(tree.path() / rel, preparedTime);
    }
    for (const auto& e : fs::directory_iterator(elsewhere.path() / "sicherung")) {
      fs::remove(e.path());
    }
    startState();
  }

  // What a start of the program sets up before a writer runs.
  void startState() {
    resetSessionState();
    setDataDirectory(data);
    startSweepRun();
    console_ = std::make_unique<MemoryConsole>();
    setConsole(console_.get());
    initScreen();
    setupDialogColours();
    resetWindowStack();
    PrinterSetting printer;
    printer.kind = PrinterKind::pdf;
    printer.folder = (out / "druck").string();
    setPrinterSetting(printer);
  }

  // Runs the writer with the hook failing step n of its steps; true when it
  // reached it. A failure must unwind as a processing error; only a failed
  // directory flush may go unreported (the files are in place by then),
  // and in a set only the last step's.
  bool failAt(const Writer& w, int n, int steps, std::string& problem) {
    stepsTaken = 0;
    faultStep = n;
    killAtFault = false;
    faultReached = false;
    failureMessage.clear();
    stepsSeen.clear();
    setFileFaultHook(stepHook);
    try {
      w.write(tree.path());
      if (faultReached) {
        const FileStep step = stepsSeen.at(static_cast<std::size_t>(n - 1)).first;
        if (step != FileStep::directorySync || (w.oneSet && n != steps)) {
          problem += std::string("\n  the failed ") + stepName(step) + " went unreported";
        }
      }
    } catch (const ProcessingError& e) {
      failureMessage = e.what();
      if (!faultReached) problem += "\n  a processing error without the fault";
    } catch (const std::exception& e) {
      problem += std::string("\n  failed outside the error handler: ") + e.what();
    } catch (const KeyScriptExhausted&) {
      problem += "\n  waited for a key after the failure";
    }
    setFileFaultHook(nullptr);
    setDataDirectory(data);
    return faultReached;
  }

  // Runs the writer in a child that dies at step n; true when it did.
  bool killAt(const Writer& w, int n, std::string& problem) {
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
      stepsTaken = 0;
      faultStep = n;
      killAtFault = true;
      setFileFaultHook(stepHook);
      try {
        w.write(tree.path());
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != faultExit)) {
      problem += "\n  the child ended with status " + std::to_string(status);
    }
    setDataDirectory(data);
    return WIFEXITED(status) && WEXITSTATUS(status) == faultExit;
  }

  static std::string differingFiles(const Image& a, const Image& b) {
    std::string names;
    for (const auto& [name, bytes] : a) {
      if (!b.contains(name) || b.at(name) != bytes) names += " " + name;
    }
    for (const auto& [name, bytes] : b) {
      if (!a.contains(name)) names += " " + name;
    }
    return names;
  }

  // Every file old or new, and with oneSet the whole image one or the other.
  static std::string oldOrNew(const Image& before, const Image& after, const Image& found,
                              bool oneSet) {
    std::string problem;
    std::map<std::string, int> names;
    for (const auto* files : {&before, &after, &found}) {
      for (const auto& [name, bytes] : *files) names[name] = 0;
    }
    const auto bytesIn = [](const Image& files, const std::string& name) {
      const auto it = files.find(name);
      return it == files.end() ? std::optional<std::string>() : it->second;
    };
    for (const auto& [name, unused] : names) {
      const auto is = bytesIn(found, name);
      if (is != bytesIn(before, name) && is != bytesIn(after, name)) {
        problem += "\n  " + name + (is ? " is neither old nor new" : " is gone");
      }
    }
    if (problem.empty() && oneSet && found != before && found != after) {
      problem += "\n  a mix of old and new files";
    }
    return problem;
  }

  // The next start: the lock taken (finishing a set a kill left), the
  // settings read, the lock given back; then no journal is left.
  std::string nextStart() {
    std::string problem;
    try {
      lockDataDirectory();
      loadSettings();
    } catch (const std::exception& e) {
      problem += std::string("\n  the next start failed: ") + e.what();
    }
    unlockDataDirectory();
    if (fs::exists(data / fileSetJournalName)) problem += "\n  the journal is still there";
    return problem;
  }

  struct Outcome {
    int steps = 0;
    // Kills after which the next start found every file old, or every new.
    int oldSeen = 0, newSeen = 0;
  };

  // The sweep of one writer.
  Outcome sweep(const Writer& w) {
    restoreImage({});
    w.prepare(tree.path());
    const Image before = image();
    restoreImage(before);
    w.write(tree.path());
    setDataDirectory(data);
    const Image after = image();
    restoreImage(before);
    w.write(tree.path());
    setDataDirectory(data);
    EXPECT_EQ(differingFiles(image(), after), "") << w.name << ": two runs write different files";
    EXPECT_NE(after, before) << w.name << " writes nothing";
    // Its steps, from a run that the hook only watches.
    std::string unused;
    restoreImage(before);
    failAt(w, 0, 0, unused);
    const int steps = static_cast<int>(stepsSeen.size());
    EXPECT_EQ(unsafeOrder(stepsSeen), "") << w.name;

    int n = 1, oldSeen = 0, newSeen = 0;
    for (;; ++n) {
      std::string problem;
      restoreImage(before);
      const bool failed = failAt(w, n, steps, problem);
      // A failure takes its temporaries away, unless it leaves a set with
      // its journal for the next start to finish.
      std::vector<std::string> temporaries;
      problem += oldOrNew(before, after, image(&temporaries), false);
      if (!fs::exists(data / fileSetJournalName)) {
        for (const auto& t : temporaries) problem += "\n  " + t + " is left after the failure";
      }
      problem += nextStart();
      temporaries.clear();
      const Image afterFailure = image(&temporaries);
      problem += oldOrNew(before, after, afterFailure, w.oneSet);
      for (const auto& t : temporaries) problem += "\n  " + t + " is left after the next start";
      if (w.tellsOutcome && !failureMessage.empty()) {
        problem += w.tellsOutcome(failureMessage, afterFailure == after);
      }

      restoreImage(before);
      const bool killed = killAt(w, n, problem);
      problem += oldOrNew(before, after, image(), false);
      problem += nextStart();
      temporaries.clear();
      const Image afterKill = image(&temporaries);
      problem += oldOrNew(before, after, afterKill, w.oneSet);
      if (killed && afterKill == before) ++oldSeen;
      if (killed && afterKill == after) ++newSeen;
      // The next start takes away what a killed run left in the data
      // directory; the folders outside it are none of its business.
      for (const auto& t : temporaries) {
        if (t.starts_with("daten/")) problem += "\n  " + t + " is left after the next start";
      }
      if (failed != killed) problem += "\n  the failing and the killed run took other steps";
      if (!failed && image() != after) {
        problem +=
            "\n  the run without a fault wrote other files:" + differingFiles(image(), after);
      }
      if (!problem.empty()) ADD_FAILURE() << w.name << ", step " << n << ":" << problem;
      if (!failed) break;
      if (n == mostSteps) {
        ADD_FAILURE() << w.name << " still reaches step " << n;
        break;
      }
    }
    std::cout << w.name << ": " << n - 1 << " write steps; after a kill and the next start "
              << oldSeen << " times the old files, " << newSeen << " times the new\n";
    EXPECT_GT(n, 1) << w.name << " has no step the hook sees";
    return {n - 1, oldSeen, newSeen};
  }

  test::TempDir tree;
  test::TempDir elsewhere;
  fs::path data, out;
  std::unique_ptr<MemoryConsole> console_;
  std::string failureMessage;
};

// The demo installation with January and February stored for its five
// employees, as the payroll run stores them.
void demoWithMonths(const fs::path& root) {
  setDataDirectory(root / "daten");
  startSweepRun();
  writeDemoInstallation();
  for (int n = 1; n <= 5; ++n) {
    EmployeeRecord e = readEmployee(1, n);
    int fundNo = static_cast<int>(readNumber(e.fundNo()));
    const FundRecord fund = readFund(fundNo);
    for (int month = 1; month <= 2; ++month) {
      ResultItems items;
      items[resultitem::hoursWorked] = isMonthlyPay(e) ? "1" : payrollInputText("160", 8);
      items[resultitem::overtimeHours] = payrollInputText("", 8);
      items[resultitem::oneOffAllowance] = payrollInputText("", 9);
      computePayroll(e, fund, month, items);
      storeMonthResults(sweepRun, n, fund, month, items);
    }
  }
  writeAll(root / "daten" / "Notiz", "Notiz\r\n");
}

void storeMarch(const fs::path&) {
  EmployeeRecord e = readEmployee(1, 1);
  int fundNo = 1;
  const FundRecord fund = readFund(fundNo);
  ResultItems items;
  items[resultitem::hoursWorked] = payrollInputText("150", 8);
  items[resultitem::overtimeHours] = payrollInputText("8", 8);
  items[resultitem::oneOffAllowance] = payrollInputText("", 9);
  computePayroll(e, fund, 3, items);
  storeMonthResults(sweepRun, 1, fund, 3, items);
}

// The deletion dialog: year, employee, month (0 = all), the confirmation.
std::function<void(const fs::path&)> deletion(const std::string& keys) {
  return [keys](const fs::path&) {
    auto* typing = dynamic_cast<MemoryConsole*>(&console());
    typing->type(keys);
    sweepRun.client.record = readClient(1);
    deleteResults(sweepRun);
  };
}

int runCommand(const std::function<int(std::ostream&, std::ostream&)>& command) {
  std::ostringstream out, err;
  const int status = command(out, err);
  if (status != 0) throw ProcessingError(errorcode::illegalCall, err.str());
  return status;
}

TEST_F(FaultSweep, EveryWriterLeavesEachFileOldOrNew) {
  // The archives a restore reads: of the demo with a third month, and of
  // the same names only.
  const fs::path archives = elsewhere.path() / "archive";
  fs::create_directories(archives / "mehr");
  fs::create_directories(archives / "gleich");
  restoreImage({});
  demoWithMonths(tree.path());
  storeMarch(tree.path());
  const Image demo = image();
  setDataDirectory(data);
  const fs::path fullArchive = writeBackupArchive(archives / "mehr", 0).archive;
  for (const auto& e : fs::directory_iterator(data)) {
    if (e.path().filename().string().starts_with("Ja")) fs::remove(e.path());
  }
  const fs::path sameNamesArchive = writeBackupArchive(archives / "gleich", 0).archive;
  const fs::path safety = elsewhere.path() / "sicherung";
  fs::create_directories(safety);

  // A data directory that the restores replace: the demo with other
  // contents in every file, and with removals two files the archive lacks.
  const auto restoreTarget = [&](bool extraFiles) {
    return [&demo, &safety, extraFiles](const fs::path& root) {
      for (const auto& [rel, bytes] : demo) {
        if (!rel.starts_with("daten/Ja")) writeAll(root / rel, "alt " + bytes);
      }
      if (extraFiles) {
        writeAll(root / "daten" / "Ja930199.dat", "alt");
        writeAll(root / "daten" / "K101.KAR", "alte Karte");
      }
      writeAll(root / "daten" / "vendrax.cfg", "drive_a = " + safety.string() + "\n");
    };
  };
  const auto restore = [&](const fs::path& archive) {
    return [&, archive](const fs::path& root) {
      runCommand([&](std::ostream& o, std::ostream& e) {
        return runRestoreCommand(
            {archive.string(), "--data", (root / "daten").string(), "--replace"}, o, e);
      });
    };
  };

  // A failed restore says whether nothing was restored or the next start
  // finishes it, as it turns out.
  const auto restoreOutcome = [](const std::string& message, bool endedNew) -> std::string {
    const bool nothing = message.find("nichts wiederhergestellt") != std::string::npos;
    const bool finishes =
        message.find("der nächste Start von Vendrax schließt sie ab") != std::string::npos;
    if (endedNew && !finishes) return "\n  the new files are in place, but it said: " + message;
    if (!endedNew && !nothing) return "\n  the old files stayed, but it said: " + message;
    return "";
  };
  const std::vector<Writer> writers = {
      {"storing a month", demoWithMonths, storeMarch},
      {"an employee page", demoWithMonths,
       [](const fs::path&) {
         EmployeeRecord e = readEmployee(1, 2);
         e.setName("Neu, Anna");
         writeEmployee(1, 2, e);
       }},
      // The company number is written as its field is left, the fund at the
      // end of the form: two writes, each on its own.
      {"a fund", demoWithMonths,
       [](const fs::path&) {
         int n = 2;
         FundRecord f = readFund(n);
         f.setName("BKK Neu");
         writeCompanyNo(1, 2, "99999999");
         writeFund(2, f);
       },
       false},
      {"a client", demoWithMonths,
       [](const fs::path&) {
         ClientRecord c = readClient(1);
         c.setCompany("Neu GmbH");
         writeClient(1, c);
       }},
      {"deleting a year", demoWithMonths, deletion("Enter \"0\" Enter \"0\" Enter \"J\" Enter"),
       false},
      {"deleting an employee's year", demoWithMonths,
       deletion("Enter \"2\" Enter \"0\" Enter \"J\" Enter"), false},
      {"deleting a month", demoWithMonths, deletion("Enter \"0\" Enter \"2\" Enter \"J\" Enter"),
       false},
      {"setup", demoWithMonths,
       [](const fs::path& root) {
         runCommand([&](std::ostream& o, std::ostream& e) {
           return runSetupCommand({"--data", (root / "daten").string(), "--owner", "Neu GmbH",
                                   "--no-password", "--no-date", "--drive-a", "sicherung"},
                                  o, e);
         });
       }},
      {"backup", demoWithMonths,
       [](const fs::path& root) { writeBackupArchive(root / "aus", 732198896); }},
      {"restore with removals", restoreTarget(true), restore(fullArchive), true, restoreOutcome},
      {"restore without removals", restoreTarget(false), restore(sameNamesArchive), true,
       restoreOutcome},
      {"export", demoWithMonths,
       [](const fs::path& root) {
         runCommand([&](std::ostream& o, std::ostream& e) {
           return runExportCommand({"--year", "1993", "--data", (root / "daten").string(),
                                    "--output", (root / "aus" / "lohn.csv").string()},
                                   o, e);
         });
       }},
      {"print", demoWithMonths,
       [](const fs::path&) {
         PrintJob job;
         for (int line = 1; line <= 80; ++line) job.line("Zeile " + std::to_string(line));
         deliverPrintJob(job, "Liste");
       }},
      {"print command",
       [](const fs::path& root) {
         writeAll(root / "aus" / "liste.prn", "Liste\r\nzweite Zeile\r\n\f");
       },
       [](const fs::path& root) {
         runCommand([&](std::ostream& o, std::ostream& e) {
           return runPrintCommand({(root / "aus" / "liste.prn").string(), "--output",
                                   (root / "aus" / "liste.pdf").string()},
                                  o, e);
         });
       }},
  };
  for (const auto& w : writers) {
    const Outcome outcome = sweep(w);
    // A restore killed before its journal is in place leaves the old files,
    // after it the next start finishes the new set.
    if (w.name.starts_with("restore")) {
      EXPECT_GT(outcome.oldSeen, 0) << w.name;
      EXPECT_GT(outcome.newSeen, 0) << w.name;
    }
  }
}

}  // namespace
}  // namespace vendrax
