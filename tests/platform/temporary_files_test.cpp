#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/unique_fd.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TemporaryFiles, OnlyThoseOfEndedRunsThatNobodyHoldsAreRemoved) {
  const std::string ended = std::to_string(endedProcess());
  const std::string running = std::to_string(::getpid());
  const std::string prefix(temporaryPrefix);
  const struct {
    std::string name;
    bool removed;           // without the older form
    bool removedWithOlder;  // withUnnamed
  } cases[] = {
      {prefix + ended + "-a1B2c3", true, true},
      {prefix + running + "-a1B2c3", false, false},                      // this program's
      {prefix + std::to_string(::getppid()) + "-a1B2c3", false, false},  // a running one's
      {prefix + ended + "-locked", false, false},                        // held by a writer (below)
      {".vendrax-a1B2c3", false, true},                                  // the older form
      {prefix + ended + "-a1B2c", false, false},                         // no name of the program's
      {prefix + "-a1B2c3", false, false},
      {prefix + "12a-a1B2c3", false, false},
      {prefix + "123456789012-a1B2c3", false, false},
      {".vendrax-a1B2c3d", false, false},
      {"KASSE.DAT", false, false},
  };
  for (const bool withOlder : {false, true}) {
    test::TempDir dir;
    for (const auto& c : cases) dir.write(c.name, "x");
    // A folder and a link under such a name are no temporary file.
    fs::create_directory(dir.path() / (prefix + ended + "-folder"));
    test::TempDir elsewhere;
    elsewhere.write("eigen", "x");
    fs::create_symlink(elsewhere.path() / "eigen", dir.path() / (prefix + ended + "-link12"));
    const UniqueFd holder(::open((dir.path() / (prefix + ended + "-locked")).c_str(), O_RDONLY));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

    std::vector<std::string> expected = {prefix + ended + "-folder", prefix + ended + "-link12"};
    // Another user's stays (a run as root can make one).
    const std::string others = prefix + ended + "-others";
    dir.write(others, "x");
    if (::chown((dir.path() / others).c_str(), 65534, 65534) == 0) {
      expected.push_back(others);
    } else {
      fs::remove(dir.path() / others);
    }
    int removed = 0;
    for (const auto& c : cases) {
      if (withOlder ? c.removedWithOlder : c.removed) {
        ++removed;
      } else {
        expected.push_back(c.name);
      }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), withOlder), removed) << withOlder;
    EXPECT_EQ(namesIn(dir.path()), expected) << withOlder;
    EXPECT_EQ(elsewhere.read("eigen"), "x");
  }
}

// The program's temporary files carry its process id and are recognised.
TEST(TemporaryFiles, ANewOneNamesItsWriter) {
  test::TempDir dir;
  const TemporaryFile made = createTemporaryIn(dir.path(), dir.path() / "ziel");
  const std::string name = made.path.filename().string();
  EXPECT_EQ(temporaryFileOwner(name), ::getpid()) << name;
  EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), true), 0);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});

  // Its lock keeps it while it is written, whatever the id in its name
  // means (a writer in another process namespace).
  const fs::path renamed =
      dir.path() / (std::string(temporaryPrefix) + std::to_string(endedProcess()) + "-a1B2c3");
  fs::rename(made.path, renamed);
  EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), true), 0);
  EXPECT_TRUE(fs::exists(renamed));
  // Its descriptors are closed when a program is started.
  EXPECT_TRUE(::fcntl(made.fd.get(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(::fcntl(made.held.get(), F_GETFD) & FD_CLOEXEC);
}

}  // namespace
}  // namespace vendrax
