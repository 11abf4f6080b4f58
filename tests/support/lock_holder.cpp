/*
 * Forks a child that locks the data directory, reports success as one byte through a pipe and
 * sleeps until it is killed.
 */
#include "support/lock_holder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/data_dir_lock.h"

namespace vendrax::test {

LockHolder::LockHolder() {
  int ready[2];
  if (::pipe(ready) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    try {
      lockDataDirectory();
    } catch (...) {
      ::_exit(1);
    }
    [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // The parent has closed its own write end, so a child that exits without the lock ends this read
  // with 0 bytes instead of leaving it blocked.
  char c;
  held_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
}

void LockHolder::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace vendrax::test
