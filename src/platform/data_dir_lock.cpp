#include "platform/data_dir_lock.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// The lock this process holds: the locked directory open, and whether
// this run wrote the lock file (a read-only run writes none).
struct HeldLock {
  UniqueFd fd;
  fs::path dir;
  bool ownLockFile = false;
};
HeldLock held;

// The lock file of dir opened for writing: a regular file only (never
// through a link, never blocking on a FIFO).
UniqueFd openLockFile(const fs::path& file, int flags) {
  UniqueFd fd(::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!fd) return fd;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    throw ProcessingError(errorcode::pathFileAccessError,
                          "Öffnen von " + file.string() + ": keine gewöhnliche Datei",
                          file.string(),
                          "Unter dem Namen " + file.filename().string() +
                              " steht im Datenverzeichnis keine gewöhnliche Datei: nehmen Sie "
                              "sie heraus und starten Sie Vendrax erneut.");
  }
  return fd;
}

// The process id the holder wrote into the lock file; 0 when there is none.
long holderNamedInLockFile(const fs::path& dir) {
  const fs::path file = dir / std::string(lockFileName);
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return 0;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  char text[24] = {};
  const ssize_t n = ::read(fd.get(), text, sizeof text - 1);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 && (*end == '\n' || *end == '\0') ? pid : 0;
}

// Writes this process's id into the lock file. A directory the user may not
// write to gets none: the message then names no process.
void writeLockFile(const fs::path& dir) {
  const fs::path file = dir / std::string(lockFileName);
  UniqueFd fd = openLockFile(file, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) {
    const int err = errno;
    if ((err == EACCES || err == EROFS || err == EPERM) && ::access(dir.c_str(), W_OK) != 0) {
      return;
    }
    throw ProcessingError::fromErrno(err, "Öffnen von", file.string());
  }
  const std::string text = std::to_string(::getpid()) + "\n";
  int err = injectedFileFault(FileStep::write, file);
  if (err == 0 &&
      ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    err = errno != 0 ? errno : ENOSPC;  // a short write: the disk is full
  }
  if (err != 0) {
    // Made by this process under the directory's lock: no other program's.
    ::unlink(file.c_str());
    throw ProcessingError::fromErrno(err, "Schreiben von", file.string());
  }
}

}  // namespace

DataDirectoryInUse::DataDirectoryInUse(const std::string& directory, long pid)
    : std::runtime_error(
          "Das Datenverzeichnis " + directory + " wird schon von einem anderen Vendrax benutzt" +
          (pid > 0 ? " (Prozess " + std::to_string(pid) + ")" : std::string()) + "."),
      pid_(pid) {}

InterruptedFileSet lockDataDirectory() {
  unlockDataDirectory();
  const fs::path dir = dataDirectory();
  // The lock is on the directory itself, which no one can remove while it
  // is held; the lock file only tells the next program who holds it.
  UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd) throw ProcessingError::fromErrno(errno, "Öffnen von", dir.string());
  if (::flock(dirFd.get(), LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) throw DataDirectoryInUse(dir.string(), holderNamedInLockFile(dir));
    throw ProcessingError::fromErrno(err, "Sperren von", dir.string());
  }
  held.fd = std::move(dirFd);
  held.dir = dir;
  // A read-only run holds the flock alone: no lock file, and a journal
  // stays for a run that may write (the data may be partly old, partly
  // new until then).
  if (isReadOnlyRun()) {
    InterruptedFileSet pending;
    struct stat st;
    if (::lstat((dir / std::string(fileSetJournalName)).c_str(), &st) == 0) {
      pending.outcome = InterruptedFileSet::Outcome::pending;
    }
    return pending;
  }
  try {
    writeLockFile(dir);
    held.ownLockFile = true;
    InterruptedFileSet interrupted = finishInterruptedFileSet();
    removeStaleTemporaryFiles(dir, true);
    return interrupted;
  } catch (...) {
    // The caller gets no lock, so the lock file goes now.
    unlockDataDirectory();
    throw;
  }
}

DataDirectoryLock::DataDirectoryLock() : interrupted_(lockDataDirectory()) {}

DataDirectoryLock::~DataDirectoryLock() {
  unlockDataDirectory();
}

void unlockDataDirectory() {
  if (!held.fd) return;
  // Removed while still held, so that no other program's file goes.
  if (held.ownLockFile) ::unlink((held.dir / std::string(lockFileName)).c_str());
  held.ownLockFile = false;
  held.fd.reset();
}

}  // namespace vendrax
