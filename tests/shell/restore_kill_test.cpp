// Restores killed at random moments: whatever the moment, the next lock of
// the directory leaves every file of the old set or every file of the new.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "services/backup_archive.h"
#include "shell/restore_command.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

Files dataFilesIn(const fs::path& dir) {
  Files files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.' || name == "vendrax.cfg" || name == "vendrax.log") continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// A set of 80 files of 8 KB, each marked with its set and name.
Files fileSet(const std::string& mark) {
  Files files;
  for (int i = 0; i < 80; ++i) {
    const std::string name = "Ja93" + std::to_string(100 + i) + ".dat";
    files[name] = mark + " " + name + std::string(8192, mark[0]);
  }
  return files;
}

void writeFiles(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
}

TEST(RestoreKill, EveryKillLeavesTheOldSetOrTheNew) {
  test::TempDir source, backups, safety, data;
  const Files oldFiles = fileSet("alt");
  const Files newFiles = fileSet("neu");
  writeFiles(source.path(), newFiles);
  setDataDirectory(source.path());
  const fs::path archive = writeBackupArchive(backups.path(), 0);
  setDataDirectory(data.path());
  const CommandArgs args = {archive.string(), "--data", data.path().string(), "--replace"};

  const auto reset = [&] {
    for (const auto& e : fs::directory_iterator(data.path())) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(safety.path())) fs::remove(e.path());
    writeFiles(data.path(), oldFiles);
    std::ofstream(data.path() / "vendrax.cfg") << "drive_a = " << safety.path().string() << "\n";
  };
  // The length of a whole restore in a child, to spread the kills over.
  const auto runChild = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::ostringstream out, err;
      ::_exit(runRestoreCommand(args, out, err));
    }
    return pid;
  };
  // The quickest of three whole restores.
  long wholeUs = 0;
  int status = 0;
  for (int i = 0; i < 3; ++i) {
    reset();
    const auto start = std::chrono::steady_clock::now();
    ::waitpid(runChild(), &status, 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(dataFilesIn(data.path()), newFiles);
    const long us = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    if (i == 0 || us < wholeUs) wholeUs = us;
  }

  std::mt19937 random(24);
  std::uniform_int_distribution<long> moment(0, wholeUs);
  int killed = 0, oldSeen = 0, newSeen = 0;
  for (int round = 0; killed < 100 && round < 400; ++round) {
    reset();
    const pid_t pid = runChild();
    ::usleep(static_cast<useconds_t>(moment(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
    // The next program on the directory finishes what the kill left.
    lockDataDirectory();
    unlockDataDirectory();
    const Files found = dataFilesIn(data.path());
    if (found == oldFiles) {
      ++oldSeen;
    } else if (found == newFiles) {
      ++newSeen;
    } else {
      ADD_FAILURE() << "a mix of old and new files after the kill of round " << round;
    }
    for (const auto& e : fs::directory_iterator(data.path())) {
      EXPECT_NE(e.path().filename().string().rfind(".vendrax-", 0), 0u) << e.path();
    }
  }
  setDataDirectory(".");
  // Most kills hit the restore while it ran, not after its end.
  EXPECT_GE(killed, 100);
  // Kills fell before and after the renames alike.
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
  std::cout << killed << " kills: " << oldSeen << " old, " << newSeen << " new\n";
}

}  // namespace
}  // namespace vendrax
