// Another running program on the data directory: a child process that takes
// the directory's lock and keeps it until it is killed (by kill() or when the
// object goes away).
#pragma once

#include <sys/types.h>

namespace vendrax::test {

class LockHolder {
 public:
  // Starts the child and waits until it holds the lock of the data
  // directory that is set; held() tells whether it got it.
  LockHolder();
  ~LockHolder() { kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }
  // Ends the child with SIGKILL, as a crash would.
  void kill();

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace vendrax::test
