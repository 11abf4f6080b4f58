// Restores that are killed at random moments or run out of disk space:
// afterwards the directory holds every file of the old set or every file of
// the new, never a mix.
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

#include <sched.h>
#include <sys/mount.h>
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

// A set of 80 files of 8 KB, each marked with its set and name, numbered
// from first.
Files fileSet(const std::string& mark, int first = 100) {
  Files files;
  for (int i = first; i < first + 80; ++i) {
    const std::string name = "Ja93" + std::to_string(i) + ".dat";
    files[name] = mark + " " + name + std::string(8192, mark[0]);
  }
  return files;
}

void writeFiles(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
}

TEST(RestoreFaults, EveryKillLeavesTheOldSetOrTheNew) {
  test::TempDir source, backups, safety, data;
  // 20 old files the archive lacks, which the restore removes, and 20 new
  // ones the directory lacks; 60 are replaced.
  const Files oldFiles = fileSet("alt", 120);
  const Files newFiles = fileSet("neu");
  writeFiles(source.path(), newFiles);
  setDataDirectory(source.path());
  const fs::path archive = writeBackupArchive(backups.path(), 0).archive;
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

// A real full disk: a small file system of its own (a tmpfs in a mount
// namespace of this test) that holds the old set but not the new one beside
// it. The restore fails with "disk full" and replaces nothing.
TEST(RestoreFaults, AFullDiskReplacesNothing) {
  test::TempDir source, backups, mountPoint;
  Files newFiles;
  for (int i = 0; i < 40; ++i) {
    // Bytes that do not compress, so that the archive stays small only in
    // the folder outside the small file system.
    std::string bytes;
    unsigned seed = static_cast<unsigned>(i) + 1;
    for (int k = 0; k < 20000; ++k)
      bytes += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    newFiles["Ja93" + std::to_string(100 + i) + ".dat"] = bytes;
  }
  writeFiles(source.path(), newFiles);
  setDataDirectory(source.path());
  const fs::path archive = writeBackupArchive(backups.path(), 0).archive;
  setDataDirectory(".");

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // 1 MiB: the old set (40 files of 5 KB) fits, the new (800 KB more) not.
    char skip = 's';
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const auto writeTo = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      out.close();
      return !out.fail();
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeTo("/proc/self/setgroups", "deny") ||
        !writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=1m") != 0) {
      [[maybe_unused]] const auto n = ::write(ready[1], &skip, 1);
      ::_exit(0);
    }
    try {
      const fs::path data = mountPoint.path() / "daten";
      fs::create_directory(data);
      Files oldFiles;
      for (const auto& [name, bytes] : newFiles)
        oldFiles[name] = "alt " + name + std::string(5000, 'a');
      writeFiles(data, oldFiles);
      std::ostringstream out, err;
      // The safety archive goes outside the small file system.
      std::ofstream(data / "vendrax.cfg") << "drive_a = " << backups.path().string() << "\n";
      const int status =
          runRestoreCommand({archive.string(), "--data", data.string(), "--replace"}, out, err);
      bool ok = status == 1 && dataFilesIn(data) == oldFiles &&
                err.str().find("Verarbeitungsfehler 61") != std::string::npos &&
                err.str().find("nichts wiederhergestellt") != std::string::npos;
      for (const auto& e : fs::directory_iterator(data)) {
        ok = ok && e.path().filename().string().rfind(".vendrax-", 0) != 0;
      }
      const char result = ok ? 'y' : 'n';
      [[maybe_unused]] const auto n = ::write(ready[1], &result, 1);
      if (!ok) std::cerr << "status " << status << ": " << err.str() << "\n";
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  char result = 0;
  ASSERT_EQ(::read(ready[0], &result, 1), 1);
  ::close(ready[0]);
  int status;
  ::waitpid(pid, &status, 0);
  if (result == 's') GTEST_SKIP() << "no tmpfs of its own in this environment";
  EXPECT_EQ(result, 'y');
}

}  // namespace
}  // namespace vendrax
