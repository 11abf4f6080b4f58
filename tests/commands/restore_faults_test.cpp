// A restore that runs out of disk space on a real file system replaces
// nothing (the kills and failures at every step are in the fault sweep).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/restore_command.h"
#include "platform/dos_files.h"
#include "services/backup_archive.h"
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

void writeFiles(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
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
