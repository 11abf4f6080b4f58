#include "platform/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_file_io.h"
#include "platform/directory_index.h"
#include "platform/errors.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace fs = std::filesystem;

void flushDirectoryEntry(const fs::path& dir, const fs::path& target) {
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
               systemErrorText(err) + ")");
  }
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void createNewFile(std::string_view name, std::string_view contents) {
  refuseReadOnlyName(name);
  const fs::path path = resolveDosFile(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) failNotRegular(path, "keine gewöhnliche Datei");
    failFileOperation(EEXIST, "Anlegen von", path);
  }
  replaceFileAtomically(name, contents);
}

void createRecordFile(std::string_view name, long count, std::string_view record) {
  refuseReadOnlyName(name);
  std::string contents;
  contents.reserve(static_cast<std::size_t>(std::max(count, 0L)) * record.size());
  for (long i = 0; i < count; ++i) contents += record;
  createNewFile(name, contents);
}

void replaceFileAtomically(std::string_view name, std::string_view contents, bool ownerOnly) {
  refuseReadOnlyName(name);
  // A link to a regular file in the directory replaces that file and keeps
  // the link; anything else that is not a regular file is refused.
  const fs::path target = regularFileBehind(resolveDosFile(name));
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // A rename ignores the old file's own rights: a write-protected file must
  // refuse the change as an ordinary write would.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    failFileOperation(errno, "Schreiben von", target);
  }

  // A dot name: never an 8.3 name, so directory queries do not see it, and
  // one left behind by a crash is harmless.
  TemporaryFile made = createTemporaryIn(dir, target);
  const fs::path temp = made.path;
  // Failures name the target: the user knows the file by its own name, not
  // by the temporary one.
  bool renamed = false;
  try {
    UniqueFd& fd = made.fd;
    struct stat old;
    const mode_t mode = ownerOnly                            ? 0600
                        : ::lstat(target.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                             : newFileMode();
    if (::fchmod(fd.get(), mode) != 0) failFileOperation(errno, "Setzen der Rechte von", target);
    writeAll(fd.get(), contents, 0, target);
    if (const int injected = injectedFileFault(FileStep::sync, target))
      failFileOperation(injected, "Festschreiben von", target);
    if (::fsync(fd.get()) != 0) failFileOperation(errno, "Festschreiben von", target);
    closeChecked(fd, target);
    if (const int injected = injectedFileFault(FileStep::rename, target)) {
      failFileOperation(injected, "Umbenennen nach", target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0)
      failFileOperation(errno, "Umbenennen nach", target);
    renamed = true;
    noteEntry(target, true);
    flushDirectoryEntry(dir, target);
  } catch (...) {
    if (!renamed) ::unlink(temp.c_str());
    throw;
  }
}

fs::path createUniqueFile(const fs::path& dir, const std::function<std::string(int)>& name,
                          std::string_view contents) {
  refuseReadOnlyWrite(dir);
  std::error_code ec;
  if (fs::create_directories(dir, ec)) noteEntry(dir.lexically_normal(), true);
  if (ec) failFileOperation(ec.value(), "Anlegen von", dir);
  TemporaryFile made = createTemporaryIn(dir, dir / name(1));
  const fs::path temp = made.path;
  try {
    UniqueFd& fd = made.fd;
    if (::fchmod(fd.get(), newFileMode()) != 0)
      failFileOperation(errno, "Setzen der Rechte von", temp);
    writeAll(fd.get(), contents, 0, dir / name(1));
    if (const int injected = injectedFileFault(FileStep::sync, temp)) {
      failFileOperation(injected, "Festschreiben von", temp);
    }
    if (::fsync(fd.get()) != 0) failFileOperation(errno, "Festschreiben von", temp);
    closeChecked(fd, temp);
    // link() refuses an existing name: the next attempt's name is tried.
    for (int attempt = 1;; ++attempt) {
      const fs::path target = dir / name(attempt);
      if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        noteEntry(target, true);
        flushDirectoryEntry(dir, target);
        return target;
      }
      if (errno != EEXIST || attempt >= 999) failFileOperation(errno, "Verknüpfen nach", target);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

void writeScratchFile(std::string_view name, std::string_view contents) {
  refuseReadOnlyName(name);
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
      if (errno != EEXIST) failFileOperation(errno, "Anlegen von", path);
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
  return temporaryFileOwner(name).has_value();
}

std::optional<long> temporaryFileOwner(std::string_view name) {
  const auto isAlnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  const auto randomPart = [&](std::string_view part) {
    return part.size() == temporaryRandomLength && std::all_of(part.begin(), part.end(), isAlnum);
  };
  if (name.substr(0, temporaryPrefix.size()) == temporaryPrefix) {
    name.remove_prefix(temporaryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash > maxPidDigits || !randomPart(name.substr(dash + 1))) return std::nullopt;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
      if (c < '0' || c > '9') return std::nullopt;
      pid = pid * 10 + (c - '0');
    }
    return pid;
  }
  // The older form without the writer's id: ".vendrax-" and six characters.
  constexpr std::string_view unnamedPrefix = ".vendrax-";
  if (name.substr(0, unnamedPrefix.size()) == unnamedPrefix &&
      randomPart(name.substr(unnamedPrefix.size()))) {
    return 0;
  }
  return std::nullopt;
}

TemporaryFile createTemporaryIn(const fs::path& dir, const fs::path& target) {
  refuseReadOnlyWrite(dir / target.filename());
  std::string name =
      (dir / (std::string(temporaryPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  TemporaryFile temp;
  temp.fd = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
  if (!temp.fd) failFileOperation(errno, "Anlegen von", target);
  temp.path = name;
  // The lock says "being written" also to a program of another process
  // namespace, to which the id means nothing.
  temp.held = UniqueFd(::fcntl(temp.fd.get(), F_DUPFD_CLOEXEC, 0));
  if (temp.held) ::flock(temp.held.get(), LOCK_EX | LOCK_NB);
  return temp;
}

namespace {

// A process of that id still runs (or cannot be asked: another user's).
bool processRuns(long pid) {
  return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

int removeStaleTemporaryFiles(const fs::path& dir, bool withUnnamed) {
  int removed = 0;
  // A read-only run removes nothing there: they wait for a run that writes.
  if (isReadOnlyPath(dir)) return removed;
  // The set a killed run left is finished from its temporary files.
  struct stat journal;
  if (::lstat((dir / std::string(fileSetJournalName)).c_str(), &journal) == 0 || errno != ENOENT) {
    return removed;
  }
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const std::optional<long> owner = temporaryFileOwner(path.filename().string());
    if (!owner || (*owner == 0 && !withUnnamed) || (*owner != 0 && processRuns(*owner))) continue;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a writer holds it
    if (::unlink(path.c_str()) == 0) {
      ++removed;
      noteEntry(path, false);
    }
  }
  return removed;
}

}  // namespace vendrax
