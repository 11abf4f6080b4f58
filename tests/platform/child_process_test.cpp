#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace vendrax
