#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/compute_command.h"
#include "commands/demo_command.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "support/lock_holder.h"
#include "support/screen_fixture.h"
#include "ui/strings.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Every entry below a folder with its bytes ("/" for a folder, "|" for
// anything else).
std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    if (e.is_directory()) {
      all[name] = "/";
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      all[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      all[name] = "|";
    }
  }
  return all;
}

class DemoInstallation : public test::ScreenFixture {
 protected:
  int demo(std::string& err) {
    std::ostringstream out, errStream;
    const int status = runDemoCommand({"--data", dir.path().string()}, out, errStream);
    err = errStream.str();
    return status;
  }

  std::vector<std::string> computeLines(int employee, const std::string& hours,
                                        const std::string& overtime,
                                        const std::string& oneOff = "") {
    std::ostringstream out, err;
    CommandArgs args = {"--data",     dir.path().string(),      "--client", "1",
                        "--employee", std::to_string(employee), "--month",  "3"};
    if (!hours.empty()) args.insert(args.end(), {"--hours", hours});
    if (!overtime.empty()) args.insert(args.end(), {"--overtime", overtime});
    if (!oneOff.empty()) args.insert(args.end(), {"--one-off", oneOff});
    EXPECT_EQ(runComputeCommand(args, out, err), 0) << err.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(DemoInstallation, WritesFiveEmployeesOnceAndRefusesADirectoryWithData) {
  std::string err;
  ASSERT_EQ(demo(err), 0) << err;
  EXPECT_EQ(loadSettings().ownerName, "Beispiel Lohnbüro"_cp);
  // Drive A of the backup is a folder of its own in the data directory.
  EXPECT_EQ(loadSettings().drives, (std::map<char, std::string>{{'a', "sicherung"}}));
  EXPECT_TRUE(fs::is_directory(dir.path() / "sicherung"));
  EXPECT_EQ(trimRight(readClient(1).company()), "Beispiel Handels GmbH");
  for (int n = 1; n <= 3; ++n) {
    int fund = n;
    readFund(fund);
    EXPECT_EQ(fund, n);
    EXPECT_FALSE(readCompanyNo(1, n).empty());
  }
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(readEmployee(1, n).isFree()) << n;
  EXPECT_TRUE(readEmployee(1, 6).isFree());
  // Every demo employee's month can be computed.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(computeLines(n, "", "0").size(), 46u) << n;

  // A second demo finds its own installation and leaves it as it is.
  const auto installed = contents(dir.path());
  EXPECT_EQ(demo(err), 0) << err;
  EXPECT_EQ(contents(dir.path()), installed);
}

TEST_F(DemoInstallation, RefusesAFolderHoldingAnythingButItsOwnInstallation) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a text file", [](const fs::path& d) { std::ofstream(d / "readme.txt") << "x"; }},
      {"a checkout", [](const fs::path& d) { fs::create_directory(d / ".git"); }},
      {"a DOS data file", [](const fs::path& d) { std::ofstream(d / "MANDANT.DAT") << "x"; }},
      {"settings that are a FIFO",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "vendrax.cfg").c_str(), 0600), 0); }},
      {"the demo's names with other settings",
       [](const fs::path& d) {
         std::ofstream(d / "vendrax.cfg") << "owner = Muster GmbH\n";
         std::ofstream(d / "mandant.dat") << std::string(153, ' ');
       }},
      {"a year file beside the demo",
       [this](const fs::path& d) {
         std::string err;
         ASSERT_EQ(demo(err), 0) << err;
         std::ofstream(d / "Ja9311.dat") << std::string(12000, ' ');
       }},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    c.make(dir.path());
    const auto before = contents(dir.path());
    // Not even a lock file comes and goes: the folder's time stays.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(dir.path(), longAgo);
    std::string err;
    EXPECT_EQ(demo(err), 2) << c.what;
    EXPECT_NE(err.find("nur in ein leeres Verzeichnis"), std::string::npos) << err;
    EXPECT_EQ(contents(dir.path()), before) << c.what;
    EXPECT_EQ(fs::last_write_time(dir.path()), longAgo) << c.what;
  }
  // A file where the folder should be.
  fs::remove_all(dir.path());
  std::ofstream(dir.path()) << "x";
  std::string fileErr;
  EXPECT_EQ(demo(fileErr), 2);
  EXPECT_NE(fileErr.find("ist kein Verzeichnis"), std::string::npos) << fileErr;
  EXPECT_TRUE(fs::is_regular_file(dir.path()));
  // The lock file and the log of an earlier start are no data.
  fs::remove_all(dir.path());
  fs::create_directory(dir.path());
  std::ofstream(dir.path() / ".vendrax.lock") << "";
  std::ofstream(dir.path() / "vendrax.log") << "";
  std::string err;
  EXPECT_EQ(demo(err), 0) << err;
  EXPECT_TRUE(fs::exists(dir.path() / "mandant.dat"));
}

TEST_F(DemoInstallation, AFailureIsReportedInGermanWithTheSystemTextAfterIt) {
  // Writing the client file is refused.
  setFileFaultHook([](FileStep step, const fs::path& file) {
    return step == FileStep::write && file.filename() == "mandant.dat" ? EACCES : 0;
  });
  std::string err;
  EXPECT_EQ(demo(err), 1);
  setFileFaultHook(nullptr);
  EXPECT_EQ(err.rfind("vendrax demo: Verarbeitungsfehler 70: Zugriff verweigert: ", 0), 0u) << err;
  EXPECT_NE(err.find("(Schreiben von "), std::string::npos) << err;
}

TEST_F(DemoInstallation, RefusesADirectoryThatTheProgramHolds) {
  test::LockHolder holder;
  std::string err;
  const int status = demo(err);
  holder.kill();
  ASSERT_TRUE(holder.held());
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("benutzt"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir.path() / "mandant.dat"));
}

// From the menu to the stored month in the whole program, for every demo
// employee: the stored slots are what the compute command prints for the
// same inputs, and each payslip went to the print folder as a PDF.
TEST_F(DemoInstallation, PayrollsFromTheMenuStoreWhatComputeGives) {
  std::string err;
  ASSERT_EQ(demo(err), 0) << err;
  const struct {
    std::string inputs;  // after the month
    std::string hours, overtime, oneOff;
  } cases[] = {
      // hours, overtime, no one-off allowance, the tax-free item as it is
      {"\"160\" Enter \"12\" Enter Enter Enter Enter", "160", "12", ""},
      // monthly pay: the form starts on the overtime hours
      {"Enter Enter", "", "", ""},
      {"Enter Enter", "", "", ""},
      {"\"2\" Enter Enter", "", "2", ""},
      {"Enter \"100\" Enter", "", "", "100"},
  };
  // Menu, Lohnabrechnung drucken, the employee, March; print one copy and
  // confirm; at the end leave the program.
  std::string script;
  for (int n = 1; n <= 5; ++n) {
    script += "\"x\" Enter \"" + std::to_string(n) + "\" Enter Enter " + cases[n - 1].inputs +
              " \"d\" Enter Enter \"j\" ";
  }
  screen().type(script + "Esc");
  std::optional<ProgramResult> result;
  try {
    // No --date: the demo's working date makes it a payroll of 1993.
    const std::optional<Date> today = parseDate(dayOfRun(std::nullopt, loadSettings()));
    ASSERT_TRUE(today);
    result = runProgram(screen(), {dir.path(), *today, loadSettings()}, mainMenu());
  } catch (const KeyScriptExhausted&) {
  }
  ASSERT_TRUE(result.has_value()) << dump();

  setDataDirectory(dir.path());
  for (int n = 1; n <= 5; ++n) {
    const auto& c = cases[n - 1];
    const std::string file = yearResultFileName(93, 1, n);
    const ResultItems stored = readResultMonth(file, 3);
    const std::vector<std::string> lines = computeLines(n, c.hours, c.overtime, c.oneOff);
    ASSERT_EQ(lines.size(), 46u);
    for (int k = 1; k <= 46; ++k) {
      const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
      EXPECT_EQ(trimRight(number + " " + stored[k]), lines[static_cast<std::size_t>(k - 1)])
          << n << " " << k;
    }
    EXPECT_EQ(readResultMonth(file, 2)[1], std::string(20, ' ')) << n;
  }
  int pdfs = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "Druck")) {
    pdfs += e.path().extension() == ".pdf";
  }
  EXPECT_EQ(pdfs, 5);
}

}  // namespace
}  // namespace vendrax
