// One program per data directory: an exclusive lock on the directory
// itself, held until the process ends (the kernel releases it on every way
// out, a crash included), and a lock file naming the holder.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_set.h"

namespace vendrax {

// A dot name: never an 8.3 name, so no directory query or "*.*" backup of
// the data files sees it.
inline constexpr std::string_view lockFileName = ".vendrax.lock";

// Another process holds the data directory; the message is the German one
// for the user, naming the directory and the holder's process id.
class DataDirectoryInUse : public std::runtime_error {
 public:
  DataDirectoryInUse(const std::string& directory, long pid);
  // The holder's process id; 0 when it cannot be told.
  long pid() const { return pid_; }

 private:
  long pid_;
};

// Takes the lock on the data directory of the run, for the rest of the
// process, and writes the process id into the lock file. Then it finishes a
// replacement of several files that an earlier run was killed in (what it
// found is returned, for the caller to tell the user), and removes the
// temporary files that an earlier run killed in the middle of replacing a
// file left there (only the program's own, only in that directory; safe
// because no other run can be writing). Raises DataDirectoryInUse when
// another process holds it, a ProcessingError when the directory cannot be
// locked or the lock file cannot be made in a directory the user may write
// to. A directory the user may not write to gets no lock file.
InterruptedFileSet lockDataDirectory();

// Removes the lock file and releases the lock (the process end releases
// the lock in any case). A lockDataDirectory that fails leaves no lock
// file either.
void unlockDataDirectory();

// The lock of lockDataDirectory held while the object lives: every way
// out of the scope (a return, an exception) removes the lock file.
class DataDirectoryLock {
 public:
  DataDirectoryLock();
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  // What the lock found of a replacement an earlier run was killed in.
  const InterruptedFileSet& interrupted() const { return interrupted_; }

 private:
  InterruptedFileSet interrupted_;
};

}  // namespace vendrax
