#include "platform/data_file_io.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/directory_index.h"
#include "platform/errors.h"
#include "platform/read_only.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

FileFaultHook faultHook = nullptr;

// True when inner is dir or lies below it (both canonical).
bool isInside(const fs::path& inner, const fs::path& dir) {
  auto i = inner.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++i) {
    if (i == inner.end() || *i != *d) return false;
  }
  return true;
}

off_t recordOffset(long recordNo, std::size_t length, std::string_view name) {
  if (recordNo < 1) {
    throw ProcessingError(errorcode::illegalCall, "Satz " + std::to_string(recordNo) + " von " +
                                                      std::string(name) + " gibt es nicht");
  }
  return static_cast<off_t>(recordNo - 1) * static_cast<off_t>(length);
}

// The file a DOS name stands for, opened for reading: the name as spelled
// is opened at once when it is a regular file (no search of its spellings);
// any other case goes the way of resolveForOpen. path and st describe what
// was opened; nullopt when no file of that name exists, or with
// regularOnly, when none that is a regular file does.
std::optional<UniqueFd> openForReading(std::string_view name, fs::path& path, struct stat& st,
                                       bool regularOnly = false) {
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (isDosName(last)) {
    path = dir / std::string(last);
    // Looked at before the open: a device or a FIFO is never opened (its
    // open alone can act, a waiting writer of a FIFO goes on).
    struct stat seen;
    int fd = -1;
    if (::lstat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode)) {
      do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      } while (fd < 0 && errno == EINTR);
    }
    if (fd >= 0) {
      UniqueFd guard(fd);
      if (::fstat(fd, &st) != 0) failFileOperation(errno, "Prüfen von", path);
      if (S_ISREG(st.st_mode)) return guard;
    }
    // A link, another spelling or no file: the general way decides.
  }
  // Only the exact spelling found as it is tells findNoCase to set plain.
  bool plain = false;
  if (regularOnly) {
    const auto found =
        isDosName(last) ? findNoCase(dir, last, isRegularEntry, &plain) : std::nullopt;
    if (!found) return std::nullopt;
    path = *found;
  } else {
    path = resolveForOpen(name, plain);
  }
  struct stat entry;
  if (!plain && ::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return std::nullopt;
    failFileOperation(errno, "Prüfen von", path);
  }
  return openFile(path, O_RDONLY, plain, &st);
}

std::optional<std::string> readWhole(std::string_view name, std::size_t maxBytes,
                                     bool regularOnly) {
  fs::path path;
  struct stat st;
  std::optional<UniqueFd> opened = openForReading(name, path, st, regularOnly);
  if (!opened) return std::nullopt;
  UniqueFd fd = std::move(*opened);
  const auto tooLarge = [&] {
    throw ProcessingError(
        errorcode::pathFileAccessError,
        "Lesen von " + path.string() + ": Datei größer als " + std::to_string(maxBytes) + " Bytes",
        path.string());
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) tooLarge();
  std::string contents;
  contents.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      failFileOperation(errno, "Lesen von", path);
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (contents.size() + static_cast<std::size_t>(n) > maxBytes) tooLarge();
    contents.append(buffer, static_cast<std::size_t>(n));
    // A short read of a regular file at its known size is its end.
    if (static_cast<std::size_t>(n) < sizeof buffer &&
        contents.size() >= static_cast<std::size_t>(st.st_size)) {
      break;
    }
  }
  closeChecked(fd, path);
  return contents;
}

}  // namespace

void failFileOperation(int errnum, const char* operation, const fs::path& file) {
  throw ProcessingError::fromErrno(errnum, operation, file.string());
}

void failNotRegular(const fs::path& file, const char* why) {
  throw ProcessingError(errorcode::pathFileAccessError, "Öffnen von " + file.string() + ": " + why,
                        file.string(),
                        "Die Datei " + file.filename().string() + " im Datenverzeichnis ist " +
                            why + ": legen Sie dort die Datei selbst ab (etwa aus der Sicherung).");
}

void closeChecked(UniqueFd& fd, const fs::path& path) {
  if (const int err = fd.close()) failFileOperation(err, "Schließen von", path);
}

fs::path regularFileBehind(const fs::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    failFileOperation(errno, "Öffnen von", path);
  }
  if (S_ISREG(st.st_mode)) return path;
  if (!S_ISLNK(st.st_mode)) failNotRegular(path, "keine gewöhnliche Datei");
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  if (ec) failNotRegular(path, "eine symbolische Verknüpfung ins Leere");
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const fs::path base = fs::canonical(dir, ec);
  if (ec || !isInside(target, base))
    failNotRegular(path, "eine symbolische Verknüpfung aus dem Verzeichnis hinaus");
  if (::stat(target.c_str(), &st) != 0) failFileOperation(errno, "Öffnen von", path);
  if (!S_ISREG(st.st_mode))
    failNotRegular(path, "eine symbolische Verknüpfung auf keine gewöhnliche Datei");
  return target;
}

// Opens a data file only when it is a regular file. Checked before opening
// (a device is never opened) and again on the open descriptor, which is
// opened without following a last link and without blocking, so a FIFO or a
// link put in place meanwhile is refused and cannot hang the program.
// A path just seen as a regular file (plain) needs no second look before
// the open. O_NONBLOCK stays set: it has no effect on a regular file.
UniqueFd openFile(const fs::path& path, int flags, bool plain, struct stat* opened) {
  const fs::path real = plain ? path : regularFileBehind(path);
  int fd;
  do {
    fd = ::open(real.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO) failNotRegular(path, "keine gewöhnliche Datei");
    failFileOperation(errno, "Öffnen von", path);
  }
  UniqueFd guard(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) failFileOperation(errno, "Prüfen von", path);
  if (!S_ISREG(st.st_mode)) failNotRegular(path, "keine gewöhnliche Datei");
  if (opened) *opened = st;
  return guard;
}

void writeAll(int fd, std::string_view bytes, off_t offset, const fs::path& path) {
  if (const int injected = injectedFileFault(FileStep::write, path))
    failFileOperation(injected, "Schreiben von", path);
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      failFileOperation(errno, "Schreiben von", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
}

std::string readRecord(std::string_view name, long recordNo, std::size_t length) {
  return readStoredRecord(name, recordNo, length).value_or(std::string(length, ' '));
}

std::optional<std::string> readStoredRecord(std::string_view name, long recordNo,
                                            std::size_t length) {
  off_t offset = recordOffset(recordNo, length, name);
  fs::path path;
  struct stat st;
  std::optional<UniqueFd> opened = openForReading(name, path, st);
  if (!opened) failFileOperation(ENOENT, "Öffnen von", path);
  UniqueFd fd = std::move(*opened);
  if (offset >= st.st_size) {
    closeChecked(fd, path);
    return std::nullopt;
  }
  std::string record(length, ' ');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd.get(), record.data() + got, length - got, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      failFileOperation(errno, "Lesen von", path);
    }
    if (n == 0) break;  // the rest stays blank
    got += static_cast<std::size_t>(n);
    offset += n;
  }
  closeChecked(fd, path);
  return record;
}

void writeRecord(std::string_view name, long recordNo, std::string_view record,
                 std::string_view gapRecord) {
  refuseReadOnlyName(name);
  bool plain;
  const fs::path path = resolveForOpen(name, plain);
  const off_t offset = recordOffset(recordNo, record.size(), name);
  struct stat st;
  UniqueFd fd = openFile(path, O_WRONLY | O_CREAT, plain, &st);
  if (st.st_size < offset) {
    // Blanks, not the zero bytes of a hole, in front of a record written
    // past the end; the records the file did not hold read as before.
    std::string gap(static_cast<std::size_t>(offset - st.st_size), ' ');
    if (gapRecord.size() == record.size()) {
      const auto length = static_cast<off_t>(record.size());
      const off_t firstWhole = (st.st_size + length - 1) / length * length;
      for (off_t at = firstWhole; at < offset; at += length) {
        gap.replace(static_cast<std::size_t>(at - st.st_size), gapRecord.size(), gapRecord);
      }
    }
    writeAll(fd.get(), gap, st.st_size, path);
  }
  writeAll(fd.get(), record, offset, path);
  // A record written in place is on the disk before the screen says it is
  // stored, as a replaced file is.
  if (const int injected = injectedFileFault(FileStep::sync, path))
    failFileOperation(injected, "Festschreiben von", path);
  if (::fdatasync(fd.get()) != 0) failFileOperation(errno, "Festschreiben von", path);
  closeChecked(fd, path);
  noteEntry(path, true);
}

std::optional<std::string> readWholeFile(std::string_view name, std::size_t maxBytes) {
  return readWhole(name, maxBytes, false);
}

std::optional<std::string> readRegularFile(std::string_view name, std::size_t maxBytes) {
  return readWhole(name, maxBytes, true);
}

void setFileFaultHook(FileFaultHook hook) {
  faultHook = hook;
}

int injectedFileFault(FileStep step, const fs::path& file) {
  return faultHook ? faultHook(step, file) : 0;
}

}  // namespace vendrax
