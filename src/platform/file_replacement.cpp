#include "platform/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_file_io.h"
#include "platform/directory_index.h"
#include "platform/errors.h"
#include "platform/program_log.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// Flushes the directory entry of a rename; file systems that cannot sync a
// directory say so with EINVAL, which is no failure of the data. The new
// file is in place by then, so a failure is only logged as a warning.
void syncDirectory(const fs::path& dir, const fs::path& target) {
  int err = injectedFileFault(FileStep::directorySync, target);
  if (err == 0) {
    const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
      err = errno;
    } else if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
      err = errno;
    }
  }
  if (err != 0) {
    logWarning(target.string() + " ist gespeichert, aber das Verzeichnis " + dir.string() +
               " konnte nicht auf den Datenträger geschrieben werden; prüfen Sie den "
               "Datenträger (Meldung: " +
               std::strerror(err) + ")");
  }
}

}  // namespace

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void createNewFile(std::string_view name, std::string_view contents) {
  const fs::path path = resolveDosFile(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) failNotRegular(path, "not a regular file");
    failFileOperation(EEXIST, "create", path);
  }
  replaceFileAtomically(name, contents);
}

void createRecordFile(std::string_view name, long count, std::string_view record) {
  std::string contents;
  contents.reserve(static_cast<std::size_t>(std::max(count, 0L)) * record.size());
  for (long i = 0; i < count; ++i) contents += record;
  createNewFile(name, contents);
}

void replaceFileAtomically(std::string_view name, std::string_view contents, bool ownerOnly) {
  // A link to a regular file in the directory replaces that file and keeps
  // the link; anything else that is not a regular file is refused.
  const fs::path target = regularFileBehind(resolveDosFile(name));
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // A rename ignores the old file's own rights: a write-protected file must
  // refuse the change as an ordinary write would.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    failFileOperation(errno, "write", target);
  }

  // A dot name: never an 8.3 name, so directory queries do not see it, and
  // one left behind by a crash is harmless.
  std::string tempName = (dir / ".vendrax-XXXXXX").string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) failFileOperation(errno, "create", target);
  const fs::path temp = tempName;
  // Failures name the target: the user knows the file by its own name, not
  // by the temporary one.
  bool renamed = false;
  try {
    UniqueFd fd(rawFd);
    struct stat old;
    const mode_t mode = ownerOnly                            ? 0600
                        : ::lstat(target.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                             : newFileMode();
    if (::fchmod(fd.get(), mode) != 0) failFileOperation(errno, "chmod", target);
    writeAll(fd.get(), contents, 0, target);
    if (const int injected = injectedFileFault(FileStep::sync, target))
      failFileOperation(injected, "sync", target);
    if (::fsync(fd.get()) != 0) failFileOperation(errno, "sync", target);
    closeChecked(fd, target);
    if (const int injected = injectedFileFault(FileStep::rename, target)) {
      failFileOperation(injected, "rename", target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) failFileOperation(errno, "rename", target);
    renamed = true;
    noteEntry(target, true);
    syncDirectory(dir, target);
  } catch (...) {
    if (!renamed) ::unlink(temp.c_str());
    throw;
  }
}

fs::path createUniqueFile(const fs::path& dir, const std::function<std::string(int)>& name,
                          std::string_view contents) {
  std::error_code ec;
  if (fs::create_directories(dir, ec)) noteEntry(dir.lexically_normal(), true);
  if (ec) failFileOperation(ec.value(), "create", dir);
  std::string tempName = (dir / ".vendrax-XXXXXX").string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) failFileOperation(errno, "create", dir / name(1));
  const fs::path temp = tempName;
  try {
    UniqueFd fd(rawFd);
    if (::fchmod(fd.get(), newFileMode()) != 0) failFileOperation(errno, "chmod", temp);
    writeAll(fd.get(), contents, 0, dir / name(1));
    if (const int injected = injectedFileFault(FileStep::sync, temp))
      failFileOperation(injected, "sync", temp);
    if (::fsync(fd.get()) != 0) failFileOperation(errno, "sync", temp);
    closeChecked(fd, temp);
    // link() refuses an existing name: the next attempt's name is tried.
    for (int attempt = 1;; ++attempt) {
      const fs::path target = dir / name(attempt);
      if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        noteEntry(target, true);
        syncDirectory(dir, target);
        return target;
      }
      if (errno != EEXIST || attempt >= 999) failFileOperation(errno, "link", target);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

fs::path createTemporaryBeside(const fs::path& target) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string tempName = (dir / ("." + target.filename().string() + "-XXXXXX")).string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) failFileOperation(errno, "create", target);
  try {
    UniqueFd fd(rawFd);
    if (::fchmod(fd.get(), newFileMode()) != 0) failFileOperation(errno, "chmod", target);
    closeChecked(fd, target);
  } catch (...) {
    ::unlink(tempName.c_str());
    throw;
  }
  return tempName;
}

void writeScratchFile(std::string_view name, std::string_view contents) {
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (isDosName(last)) {
    // A name the index knows in no spelling is made new under this one.
    if (indexLacksName(dir, last)) {
      const fs::path path = dir / std::string(last);
      int made;
      do {
        made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      } while (made < 0 && errno == EINTR);
      if (made >= 0) {
        UniqueFd fd(made);
        writeAll(fd.get(), contents, 0, path);
        closeChecked(fd, path);
        noteEntry(path, true);
        return;
      }
      // Made meanwhile by someone else: the general way takes it.
      if (errno != EEXIST) failFileOperation(errno, "create", path);
    }
  }
  bool plain;
  const fs::path path = resolveForOpen(name, plain);
  UniqueFd fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC, plain);
  writeAll(fd.get(), contents, 0, path);
  closeChecked(fd, path);
  noteEntry(path, true);
}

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

}  // namespace vendrax
