// What --output of print and export may replace: a new name or a regular
// file, all or nothing; "-" is standard output; anything else is refused
// with status 2 and stays what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/compute_command.h"
#include "commands/demo_command.h"
#include "commands/export_command.h"
#include "commands/print_command.h"
#include "data/file_names.h"
#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

struct Tool {
  const char* name;
  std::function<int(const fs::path& dir, const std::string& output, std::ostream& out,
                    std::ostream& err)>
      run;
};

const Tool tools[] = {
    {"print",
     [](const fs::path& dir, const std::string& output, std::ostream& out, std::ostream& err) {
       return runPrintCommand({(dir / "LISTE.PRN").string(), "--output", output}, out, err);
     }},
    {"export",
     [](const fs::path& dir, const std::string& output, std::ostream& out, std::ostream& err) {
       return runExportCommand(
           {"--year", "1993", "--data", (dir / "daten").string(), "--output", output}, out, err);
     }},
};

// A print stream and a data directory with one stored month.
class OutputTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("LISTE.PRN", "Liste\r\n\x0c");
    fs::create_directory(dir.path() / "daten");
    setDataDirectory(dir.path() / "daten");
    writeDemoInstallation();
    std::ostringstream out, err;
    ASSERT_EQ(runComputeCommand({"--data", (dir.path() / "daten").string(), "--client", "1",
                                 "--employee", "1", "--month", "1", "--hours", "160"},
                                out, err),
              0)
        << err.str();
    ResultItems items;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      items[std::stoi(line.substr(0, 2))] = utf8ToCp437(line.size() > 3 ? line.substr(3) : "");
    }
    storeResultMonth(yearResultFileName(1993, 1, 1), 1, items);
  }
  void TearDown() override { setDataDirectory("."); }

  // The names in the test's folder, the tool's own files aside.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name != "LISTE.PRN" && name != "daten") found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  test::TempDir dir;
};

TEST_F(OutputTarget, WhatIsNoRegularFileIsRefusedAndStaysAsItWas) {
  const fs::path target = dir.path() / "ziel";
  const struct {
    const char* what;
    std::function<void()> make;
    fs::file_type kind;  // of the target, unchanged
    const char* message;
  } cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, fs::file_type::fifo,
       "benannte Pipe"},
      {"folder", [&] { fs::create_directory(target); }, fs::file_type::directory, "Ordner"},
      {"link to a file",
       [&] {
         dir.write("echt", "eigen");
         fs::create_symlink(dir.path() / "echt", target);
       },
       fs::file_type::symlink, "symbolische Verknüpfung"},
      {"link to standard output", [&] { fs::create_symlink("/proc/self/fd/1", target); },
       fs::file_type::symlink, "symbolische Verknüpfung"},
      {"dangling link", [&] { fs::create_symlink(dir.path() / "nichts", target); },
       fs::file_type::symlink, "symbolische Verknüpfung"},
  };
  for (const Tool& tool : tools) {
    for (const auto& c : cases) {
      const std::string label = std::string(tool.name) + ": " + c.what;
      for (const std::string& name : names()) fs::remove_all(dir.path() / name);
      c.make();
      const std::vector<std::string> before = names();
      std::ostringstream out, err;
      EXPECT_EQ(tool.run(dir.path(), target.string(), out, err), 2) << label;
      EXPECT_NE(err.str().find(c.message), std::string::npos) << label << ": " << err.str();
      EXPECT_EQ(fs::symlink_status(target).type(), c.kind) << label;
      EXPECT_EQ(names(), before) << label;  // no temporary file left
      EXPECT_EQ(out.str(), "") << label;
      if (fs::exists(dir.path() / "echt")) {
        EXPECT_EQ(dir.read("echt"), "eigen") << label;
      }
    }
    // A device: the character device /dev/null stays one.
    std::ostringstream out, err;
    EXPECT_EQ(tool.run(dir.path(), "/dev/null", out, err), 2) << tool.name;
    EXPECT_NE(err.str().find("ist ein Gerät"), std::string::npos) << err.str();
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  }
}

// A new name is the owner's only; a file that exists keeps its rights and
// is replaced whole; "-" writes the document to standard output.
TEST_F(OutputTarget, ANewNameOrARegularFileIsWrittenAndDashIsStandardOutput) {
  ::umask(077);
  for (const Tool& tool : tools) {
    const std::string label = tool.name;
    const fs::path target = dir.path() / "ziel";
    fs::remove(target);
    std::ostringstream out, err;
    ASSERT_EQ(tool.run(dir.path(), target.string(), out, err), 0) << label << err.str();
    const std::string first = dir.read("ziel");
    EXPECT_FALSE(first.empty()) << label;
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << label;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    dir.write("ziel", "alt");
    ASSERT_EQ(tool.run(dir.path(), target.string(), out, err), 0) << label << err.str();
    EXPECT_EQ(dir.read("ziel").size(), first.size()) << label;
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << label;
    EXPECT_EQ(names(), std::vector<std::string>{"ziel"}) << label;

    std::ostringstream document;
    ASSERT_EQ(tool.run(dir.path(), "-", document, err), 0) << label << err.str();
    EXPECT_EQ(document.str().size(), first.size()) << label;
    EXPECT_EQ(names(), std::vector<std::string>{"ziel"}) << label;
  }
}

// An export killed at its rename leaves its temporary file; the next one
// removes it and leaves only its own output in the folder.
TEST_F(OutputTarget, TheNextRunRemovesWhatAKilledOneLeft) {
  for (const Tool& tool : tools) {
    for (const std::string& name : names()) fs::remove_all(dir.path() / name);
    const pid_t pid = ::fork();
    if (pid == 0) {
      setFileFaultHook([](FileStep step, const fs::path&) {
        if (step == FileStep::rename) ::_exit(0);
        return 0;
      });
      std::ostringstream out, err;
      tool.run(dir.path(), (dir.path() / "ziel").string(), out, err);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(names().size(), 1u) << tool.name;
    EXPECT_TRUE(isTemporaryFileName(names()[0])) << names()[0];
    // One of a program still running stays.
    const std::string running =
        std::string(temporaryPrefix) + std::to_string(::getppid()) + "-abc123";
    dir.write(running, "läuft");
    std::ostringstream out, err;
    ASSERT_EQ(tool.run(dir.path(), (dir.path() / "ziel").string(), out, err), 0) << err.str();
    EXPECT_EQ(names(), (std::vector<std::string>{running, "ziel"})) << tool.name;
  }
}

// A FIFO put at the target while the document is written is not replaced
// either: the target is looked at again just before the rename.
TEST_F(OutputTarget, WhatTakesTheNameMeanwhileIsNotReplaced) {
  const fs::path target = dir.path() / "ziel";
  for (const Tool& tool : tools) {
    for (const std::string& name : names()) fs::remove_all(dir.path() / name);
    setFileFaultHook([](FileStep step, const fs::path& file) {
      if (step == FileStep::sync && file.filename() == "ziel") ::mkfifo(file.c_str(), 0600);
      return 0;
    });
    std::ostringstream out, err;
    const int status = tool.run(dir.path(), target.string(), out, err);
    setFileFaultHook(nullptr);
    EXPECT_EQ(status, 2) << tool.name << ": " << err.str();
    EXPECT_NE(err.str().find("benannte Pipe"), std::string::npos) << tool.name << err.str();
    EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::fifo) << tool.name;
    EXPECT_EQ(names(), std::vector<std::string>{"ziel"}) << tool.name;
  }
}

// A write that fails (a file or a standard output that takes no more)
// fails the run with status 1 and says where; no cut document is put in
// place and no temporary file stays.
TEST_F(OutputTarget, AFailedWriteFailsTheRunAndLeavesNoDocument) {
  for (const Tool& tool : tools) {
    for (const std::string& name : names()) fs::remove_all(dir.path() / name);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Beyond the limit, a write fails with EFBIG instead of a signal.
      std::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit { 16, 16 };
      ::setrlimit(RLIMIT_FSIZE, &limit);
      std::ostringstream out, err;
      ::_exit(tool.run(dir.path(), (dir.path() / "ziel").string(), out, err));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << tool.name << ": " << status;
    EXPECT_EQ(names(), std::vector<std::string>{}) << tool.name;

    std::ostream closed(nullptr);  // a standard output that fails every write
    std::ostringstream err;
    EXPECT_EQ(tool.run(dir.path(), "-", closed, err), 1) << tool.name;
    EXPECT_NE(err.str().find("Standardausgabe"), std::string::npos) << tool.name << err.str();
    EXPECT_NE(err.str().find("kann nicht geschrieben werden"), std::string::npos)
        << tool.name << ": " << err.str();
  }
}

}  // namespace
}  // namespace vendrax
