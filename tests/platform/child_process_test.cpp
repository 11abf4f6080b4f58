#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

// A wait that ends by an exception (the terminal gone while the program
// runs) still ends the program and whatever it started, and reaps it.
TEST(ChildProcess, AWaitEndedByAnExceptionEndsTheProgramsGroup) {
  test::TempDir dir;
  const std::string pids = (dir.path() / "pids").string();
  const std::string script = "sleep 1000 & echo $$ $! > '" + pids + "'; wait";
  long shell = 0;
  long child = 0;
  const auto giveUp = [&]() -> bool {
    std::ifstream in(pids);
    if (!(in >> shell >> child)) return false;
    throw std::runtime_error("terminal gone");
  };
  EXPECT_THROW(runProgramWithInput({"sh", "-c", script}, "", {0, giveUp}), std::runtime_error);
  ASSERT_GT(shell, 0);
  ASSERT_GT(child, 0);
  // The program itself is reaped: no zombie of it is left to wait for.
  int status = 0;
  EXPECT_EQ(::waitpid(static_cast<pid_t>(shell), &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  bool childGone = false;
  for (int i = 0; i < 100 && !childGone; ++i) {
    childGone = !test::processRunning(static_cast<pid_t>(child));
    if (!childGone) ::usleep(10000);
  }
  EXPECT_TRUE(childGone);
  if (!childGone) ::kill(static_cast<pid_t>(child), SIGKILL);
}

// The process id a descendant wrote into file, once it is there.
long pidWritten(const std::string& file) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(file);
    long pid = 0;
    if (in >> pid) return pid;
    ::usleep(10000);
  }
  return 0;
}

bool exists(long pid) {
  return std::filesystem::exists("/proc/" + std::to_string(pid));
}

// On a time-out every descendant ends and is reaped, one in the program's
// process group, one that left it with setsid, and one whose parent ended
// first and that was handed to this process; a child of the caller's own
// keeps its status for the caller.
TEST(ChildProcess, ATimeOutEndsAndReapsEveryDescendant) {
  test::TempDir dir;
  const std::string file = (dir.path() / "pid").string();
  const std::string own = "sh -c 'echo $$ > " + file + "; exec sleep 1000'";
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"in the group", own + " & wait"},
      {"setsid", "setsid " + own + " & wait"},
      {"setsid, its parent gone", "( setsid " + own + " & ); sleep 1000"},
  };
  const pid_t mine = ::fork();
  if (mine == 0) ::_exit(7);
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    ProgramWait wait;
    wait.giveUp = [&] { return pidWritten(file) > 0; };
    const ProgramOutcome outcome = runProgramWithInput({"sh", "-c", c.script}, "", wait);
    EXPECT_EQ(outcome.end, ProgramEnd::gaveUp) << c.what;
    const long descendant = pidWritten(file);
    ASSERT_GT(descendant, 0) << c.what;
    EXPECT_FALSE(exists(descendant)) << c.what << ": " << descendant << " alive or a zombie";
    EXPECT_NE(std::find(outcome.ended.begin(), outcome.ended.end(), descendant),
              outcome.ended.end())
        << c.what;
    if (exists(descendant)) ::kill(static_cast<pid_t>(descendant), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(mine, &status, 0), mine);
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A program that ends by itself may leave a process behind (a spooler):
// it runs on, and once it ends the next run reaps it.
TEST(ChildProcess, WhatAProgramLeavesBehindRunsOnAndIsReapedLater) {
  test::TempDir dir;
  const std::string file = (dir.path() / "pid").string();
  const ProgramOutcome outcome = runProgramWithInput(
      {"sh", "-c", "setsid sh -c 'echo $$ > " + file + "; exec sleep 0.3' >/dev/null &"}, "");
  EXPECT_EQ(outcome.end, ProgramEnd::exited);
  EXPECT_EQ(outcome.exitStatus, 0);
  const long spooler = pidWritten(file);
  ASSERT_GT(spooler, 0);
  EXPECT_TRUE(test::processRunning(static_cast<pid_t>(spooler)));
  for (int i = 0; i < 200 && test::processRunning(static_cast<pid_t>(spooler)); ++i) {
    ::usleep(10000);
  }
  EXPECT_FALSE(test::processRunning(static_cast<pid_t>(spooler)));
  runProgramWithInput({"true"}, "");
  EXPECT_FALSE(exists(spooler)) << "a zombie was left";
}

// The program gets its input, output and error and no other descriptor:
// none of the caller's files, whether or not they are close-on-exec.
TEST(ChildProcess, AProgramGetsOnlyItsInputOutputAndError) {
  test::TempDir dir;
  dir.write("offen", "x");
  const int inherited = ::open((dir.path() / "offen").c_str(), O_RDONLY);
  ASSERT_GE(inherited, 0);
  const ProgramOutcome outcome = runProgramWithInput({"sh", "-c", "ls /proc/$$/fd"}, "");
  ::close(inherited);
  EXPECT_EQ(outcome.output, "0\n1\n2\n");
}

}  // namespace
}  // namespace vendrax
