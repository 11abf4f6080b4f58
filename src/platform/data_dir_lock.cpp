#include "platform/data_dir_lock.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

int lockFd = -1;

struct flock wholeFileLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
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

void lockDataDirectory() {
  unlockDataDirectory();
  const fs::path dir = dataDirectory();
  const fs::path file = dir / std::string(lockFileName);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    if ((err == EACCES || err == EROFS || err == EPERM) && ::access(dir.c_str(), W_OK) != 0) {
      return;
    }
    throw ProcessingError::fromErrno(err, "open", file.string());
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ProcessingError(errorcode::pathFileAccessError,
                          "open " + file.string() + ": not a regular file", file.string());
  }
  struct flock lock = wholeFileLock();
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    const int err = errno;
    long holder = 0;
    if (err == EACCES || err == EAGAIN) {
      struct flock probe = wholeFileLock();
      if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder = probe.l_pid;
      ::close(fd);
      throw DataDirectoryInUse(dir.string(), holder);
    }
    ::close(fd);
    throw ProcessingError::fromErrno(err, "lock", file.string());
  }
  lockFd = fd;
  removeTemporaryFiles(dir);
}

void unlockDataDirectory() {
  if (lockFd >= 0) ::close(lockFd);
  lockFd = -1;
}

}  // namespace vendrax
