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

UniqueFd lockFd;
fs::path lockedDir;
// Whether this run wrote the lock file (a read-only run writes none).
bool ownLockFile = false;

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
  if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw ProcessingError::fromErrno(errno, "Schreiben von", file.string());
  }
}

void removeTemporaryFiles(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isTemporaryFileName(it->path().filename().string())) continue;
    std::error_code typeError;
    if (it->symlink_status(typeError).type() != fs::file_type::regular) continue;
    ::unlink(it->path().c_str());
  }
}

}  // namespace

DataDirectoryInUse::DataDirectoryInUse(const std::string& directory, long pid)
    : std::runtime_error(
          "Das Datenverzeichnis " + directory + " wird schon von einem anderen Vendrax benutzt" +
          (pid > 0 ? " (Prozess " + std::to_string(pid) + ")" : std::string()) + "."),
      pid_(pid) {}

bool isTemporaryFileName(std::string_view name) {
  // ".vendrax-" and the six characters mkstemp puts in place of "XXXXXX".
  constexpr std::string_view prefix = ".vendrax-";
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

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
  lockFd = std::move(dirFd);
  lockedDir = dir;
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
    ownLockFile = true;
  } catch (...) {
    lockFd.reset();
    throw;
  }
  InterruptedFileSet interrupted = finishInterruptedFileSet();
  removeTemporaryFiles(dir);
  return interrupted;
}

void unlockDataDirectory() {
  if (!lockFd) return;
  // Removed while still held, so that no other program's file goes.
  if (ownLockFile) ::unlink((lockedDir / std::string(lockFileName)).c_str());
  ownLockFile = false;
  lockFd.reset();
}

}  // namespace vendrax
