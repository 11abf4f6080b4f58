#include "platform/data_dir_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/data_dir_test.h"
#include "support/lock_holder.h"

namespace vendrax {
namespace {

// Gives up this process's lock before the base class tears down, so that no test starts with the
// lock of the one before.
class DataDirLockTest : public test::DataDirTest {
 protected:
  void TearDown() override {
    unlockDataDirectory();
    test::DataDirTest::TearDown();
  }
};

TEST_F(DataDirLockTest, ASecondStartIsRefusedUntilTheFirstIsGoneEvenByAKill) {
  test::LockHolder first;
  ASSERT_TRUE(first.held());
  try {
    lockDataDirectory();
    ADD_FAILURE() << "the directory was locked twice";
  } catch (const DataDirectoryInUse& e) {
    EXPECT_EQ(e.pid(), first.pid());
  }
  first.kill();
  EXPECT_NO_THROW(lockDataDirectory());
  // Now this process holds it: a further start is refused.
  const test::LockHolder second;
  EXPECT_FALSE(second.held());
}

// The lock is the directory's own: removing the lock file frees nothing.
TEST_F(DataDirLockTest, RemovingTheLockFileDoesNotFreeTheDirectory) {
  test::LockHolder first;
  ASSERT_TRUE(first.held());
  EXPECT_EQ(dir.read(std::string(lockFileName)), std::to_string(first.pid()) + "\n");
  std::filesystem::remove(dir.path() / std::string(lockFileName));
  try {
    lockDataDirectory();
    ADD_FAILURE() << "the directory was locked twice";
  } catch (const DataDirectoryInUse& e) {
    EXPECT_EQ(e.pid(), 0);  // no file names the holder any more
  }
  const test::LockHolder second;
  EXPECT_FALSE(second.held());
}

TEST_F(DataDirLockTest, TheLockFileIsNoDosNameAndNoBackupSeesIt) {
  lockDataDirectory();
  EXPECT_EQ(realNames(), std::vector<std::string>{std::string(lockFileName)});
  EXPECT_FALSE(isDosName(lockFileName));
  EXPECT_TRUE(findDosFiles("*.*").empty());
}

// A lock file that is a link or a FIFO is refused, and nothing is created
// where a link leads.
TEST_F(DataDirLockTest, ALockFileThatIsNoRegularFileIsRefused) {
  test::TempDir elsewhere;
  const std::filesystem::path lock = dir.path() / std::string(lockFileName);
  for (int kind = 0; kind < 2; ++kind) {
    // Clears the link of the round before so that mkfifo finds the name free; remove takes the
    // link itself, not its target.
    std::filesystem::remove(lock);
    if (kind == 0) {
      std::filesystem::create_symlink(elsewhere.path() / "lock", lock);
    } else {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    }
    EXPECT_THROW(lockDataDirectory(), ProcessingError) << kind;
    // The link's target does not exist, so an open that followed it and created the file would
    // show up here.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << kind;
  }
}

TEST_F(DataDirLockTest, RemovesOnlyItsOwnStaleTemporaryFiles) {
  // Only the two names with exactly six characters after the prefix go: "short" has five,
  // "abc1234" seven, and "dir123" has six but is a directory.
  for (const char* name : {".vendrax-a1B2c3", ".vendrax-ZZZZZZ", ".vendrax-short",
                           ".vendrax-abc1234", ".other-a1B2c3", "KASSE.DAT"}) {
    dir.write(name, "x");
  }
  std::filesystem::create_directory(dir.path() / ".vendrax-dir123");
  test::TempDir elsewhere;
  elsewhere.write(".vendrax-a1B2c3", "x");
  lockDataDirectory();
  EXPECT_EQ(realNames(),
            (std::vector<std::string>{".other-a1B2c3", ".vendrax-abc1234", ".vendrax-dir123",
                                      ".vendrax-short", ".vendrax.lock", "KASSE.DAT"}));
  EXPECT_EQ(elsewhere.read(".vendrax-a1B2c3"), "x");
}

TEST_F(DataDirLockTest, TheNextStartRemovesWhatAKillBeforeTheRenameLeft) {
  dir.write("KASSE.DAT", "old");
  const pid_t pid = ::fork();
  // The hook is set in the child only, so the parent's later calls run without it. Both ways out
  // use _exit, which keeps the child from running the rest of the test.
  if (pid == 0) {
    // Killed between writing the temporary copy and renaming it.
    setFileFaultHook([](FileStep step, const std::filesystem::path&) {
      if (step == FileStep::rename) ::_exit(0);
      return 0;
    });
    replaceFileAtomically("kasse.dat", "new");
    ::_exit(1);
  }
  int status;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Two names prove that the child stopped before the rename; the temporary one comes first
  // because "." sorts before "K".
  ASSERT_EQ(realNames().size(), 2u);
  EXPECT_TRUE(isTemporaryFileName(realNames()[0])) << realNames()[0];
  lockDataDirectory();
  EXPECT_EQ(realNames(), (std::vector<std::string>{".vendrax.lock", "KASSE.DAT"}));
  EXPECT_EQ(dir.read("KASSE.DAT"), "old");
}

// No way out leaves the lock file: the end of a held lock's scope, by a
// return or an exception, and a lock that fails after making the file (a
// full disk, a damaged journal of an interrupted replacement).
TEST_F(DataDirLockTest, NoWayOutLeavesTheLockFile) {
  const std::string lockFile(lockFileName);
  {
    const DataDirectoryLock lock;
    EXPECT_EQ(dir.read(lockFile), std::to_string(::getpid()) + "\n");
  }
  EXPECT_EQ(realNames(), std::vector<std::string>{});
  try {
    const DataDirectoryLock lock;
    throw std::runtime_error("ended");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(realNames(), std::vector<std::string>{});

  setFileFaultHook([](FileStep step, const std::filesystem::path&) {
    return step == FileStep::write ? ENOSPC : 0;
  });
  EXPECT_THROW(lockDataDirectory(), ProcessingError);
  setFileFaultHook(nullptr);
  EXPECT_EQ(realNames(), std::vector<std::string>{}) << "full disk";

  dir.write(std::string(fileSetJournalName), "no journal at all\n");
  EXPECT_THROW(lockDataDirectory(), ProcessingError);
  EXPECT_EQ(realNames(), std::vector<std::string>{std::string(fileSetJournalName)})
      << "damaged journal";
  // Released too: another program may take the directory.
  std::filesystem::remove(dir.path() / std::string(fileSetJournalName));
  const test::LockHolder other;
  EXPECT_TRUE(other.held());
}

}  // namespace
}  // namespace vendrax
