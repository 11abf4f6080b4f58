#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/program_log.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

fs::path& dataDir() {
  static fs::path dir = ".";
  return dir;
}

FileFaultHook faultHook = nullptr;

// The errno value the test hook injects at a step, or 0.
int injectedFault(FileStep step, const fs::path& file) {
  return faultHook ? faultHook(step, file) : 0;
}

[[noreturn]] void fail(int errnum, const char* operation, const fs::path& file) {
  throw ProcessingError::fromErrno(errnum, operation, file.string());
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

bool isDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// One part of a name or mask laid out in width positions as DOS keeps it:
// "*" turns the rest into "?", the remainder is padded with blanks, a longer
// part is cut.
std::string fixedPart(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    if (out.size() == width) break;
    if (c == '*') {
      out.resize(width, '?');
      break;
    }
    out += upper(c);
  }
  out.resize(width, ' ');
  return out;
}

void splitName(std::string_view name, std::string_view& base, std::string_view& ext) {
  const auto dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The real entry of dir whose name equals name without regard to case and
// that satisfies accept: the exact spelling first, else the smallest in
// byte order.
template <typename Accept>
std::optional<fs::path> findNoCase(const fs::path& dir, std::string_view name, Accept accept) {
  std::error_code ec;
  // The exact spelling is the usual case and needs no directory scan.
  const fs::directory_entry exact(dir / std::string(name), ec);
  if (!ec && accept(exact)) return exact.path();
  ec.clear();
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string real = it->path().filename().string();
    if (!equalNoCase(real, name) || !accept(*it)) continue;
    if (real == name) return it->path();
    if (!best || real < *best) best = real;
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

bool isRegular(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_regular_file(ec);
}

// Any entry at all, a dangling symbolic link included: a name that is taken
// must be found, so that it is refused rather than replaced.
bool isAnyEntry(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_symlink(ec) || e.exists(ec);
}

bool isDirectory(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec);
}

// The directory part of a DOS path, each component found without regard to
// case (a component that does not exist is kept as written), and the last
// component apart.
fs::path resolveDirectory(std::string_view fileSpec, std::string_view& last) {
  std::size_t start = 0;
  fs::path dir = dataDirectory();
  if (!fileSpec.empty() && isSeparator(fileSpec[0])) {
    dir = "/";
    start = 1;
  }
  while (true) {
    std::size_t end = start;
    while (end < fileSpec.size() && !isSeparator(fileSpec[end])) ++end;
    if (end == fileSpec.size()) {
      last = fileSpec.substr(start);
      return dir;
    }
    const std::string_view component = fileSpec.substr(start, end - start);
    if (component.empty() || component == ".") {
      // "a//b" and "a/./b" stay in the same directory.
    } else if (component == "..") {
      dir /= "..";
    } else if (auto found = findNoCase(dir, component, isDirectory)) {
      dir = *found;
    } else {
      dir /= std::string(component);
    }
    start = end + 1;
  }
}

// An open file descriptor, closed when the object goes; close() reports a
// failing close, which can be the first sign of a failed write.
class Fd {
 public:
  Fd(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno, "close", path_);
  }

 private:
  int fd_;
  fs::path path_;
};

[[noreturn]] void failNotRegular(const fs::path& file, const char* why) {
  throw ProcessingError(errorcode::pathFileAccessError, "open " + file.string() + ": " + why,
                        file.string());
}

// True when inner is dir or lies below it (both canonical).
bool isInside(const fs::path& inner, const fs::path& dir) {
  auto i = inner.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++i) {
    if (i == inner.end() || *i != *d) return false;
  }
  return true;
}

// The file a data file's name stands for: itself, or, for a symbolic link,
// the regular file it leads to, which must lie inside the link's own
// directory (a data directory never reaches out of itself). Anything that is
// not a regular file is refused; a missing name is returned as it is.
fs::path regularFileBehind(const fs::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    fail(errno, "open", path);
  }
  if (S_ISREG(st.st_mode)) return path;
  if (!S_ISLNK(st.st_mode)) failNotRegular(path, "not a regular file");
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  if (ec) failNotRegular(path, "symbolic link to nothing");
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const fs::path base = fs::canonical(dir, ec);
  if (ec || !isInside(target, base)) failNotRegular(path, "symbolic link out of the directory");
  if (::stat(target.c_str(), &st) != 0) fail(errno, "open", path);
  if (!S_ISREG(st.st_mode)) failNotRegular(path, "symbolic link to a file that is not regular");
  return target;
}

// Opens a data file only when it is a regular file. Checked before opening
// (a device is never opened) and again on the open descriptor, which is
// opened without following a last link and without blocking, so a FIFO or a
// link put in place meanwhile is refused and cannot hang the program.
Fd openFile(const fs::path& path, int flags) {
  const fs::path real = regularFileBehind(path);
  int fd;
  do {
    fd = ::open(real.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO) failNotRegular(path, "not a regular file");
    fail(errno, "open", path);
  }
  Fd guard(fd, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) fail(errno, "stat", path);
  if (!S_ISREG(st.st_mode)) failNotRegular(path, "not a regular file");
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return guard;
}

void writeAll(int fd, std::string_view bytes, off_t offset, const fs::path& path) {
  if (const int injected = injectedFault(FileStep::write, path)) fail(injected, "write", path);
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
}

off_t recordOffset(long recordNo, std::size_t length, std::string_view name) {
  if (recordNo < 1) {
    throw ProcessingError(errorcode::illegalCall,
                          "record " + std::to_string(recordNo) + " of " + std::string(name));
  }
  return static_cast<off_t>(recordNo - 1) * static_cast<off_t>(length);
}

// Flushes the directory entry of a rename; file systems that cannot sync a
// directory say so with EINVAL, which is no failure of the data. The new
// file is in place by then, so a failure is only logged as a warning.
void syncDirectory(const fs::path& dir, const fs::path& target) {
  int err = injectedFault(FileStep::directorySync, target);
  if (err == 0) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
    } else {
      if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) err = errno;
      ::close(fd);
    }
  }
  if (err != 0) {
    logWarning(target.string() + " ist gespeichert, aber das Verzeichnis " + dir.string() +
               " konnte nicht auf den Datenträger geschrieben werden; prüfen Sie den "
               "Datenträger (Meldung: " +
               std::strerror(err) + ")");
  }
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void setDataDirectory(const fs::path& dir) {
  dataDir() = dir.empty() ? fs::path(".") : dir;
}

const fs::path& dataDirectory() {
  return dataDir();
}

bool isDosName(std::string_view name) {
  std::string_view base, ext;
  splitName(name, base, ext);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (base.size() < name.size() && ext.empty()) return false;  // "NAME."
  return std::all_of(base.begin(), base.end(), isDosNameChar) &&
         std::all_of(ext.begin(), ext.end(), isDosNameChar);
}

bool dosMaskMatches(std::string_view mask, std::string_view name) {
  if (!isDosName(name)) return false;
  std::string_view maskBase, maskExt, base, ext;
  splitName(mask, maskBase, maskExt);
  if (maskBase.empty() || maskExt.find('.') != std::string_view::npos) return false;
  const auto validMaskChar = [](char c) { return c == '*' || c == '?' || isDosNameChar(c); };
  if (!std::all_of(mask.begin(), mask.end(),
                   [&](char c) { return c == '.' || validMaskChar(c); })) {
    return false;
  }
  splitName(name, base, ext);
  const std::string m = fixedPart(maskBase, 8) + fixedPart(maskExt, 3);
  const std::string n = fixedPart(base, 8) + fixedPart(ext, 3);
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (m[i] != '?' && m[i] != n[i]) return false;
  }
  return true;
}

std::vector<DosDirEntry> findDosFiles(std::string_view fileSpec, int searchAttributes) {
  std::string_view mask;
  const fs::path dir = resolveDirectory(fileSpec, mask);
  std::vector<DosDirEntry> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string real = it->path().filename().string();
    if (!dosMaskMatches(mask, real)) continue;
    int attributes;
    if (isRegular(*it)) {
      attributes = dosattr::archive;
    } else if (isDirectory(*it) && (searchAttributes & dosattr::directory)) {
      attributes = dosattr::directory;
    } else {
      continue;
    }
    std::error_code permError;
    const auto perms = it->status(permError).permissions();
    if (!permError && (perms & fs::perms::owner_write) == fs::perms::none) {
      attributes |= dosattr::readOnly;
    }
    std::string upperName = real;
    std::transform(upperName.begin(), upperName.end(), upperName.begin(), upper);
    found.push_back({upperName, it->path(), attributes});
  }
  return found;
}

std::optional<fs::path> findDosFile(std::string_view name) {
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (!isDosName(last)) return std::nullopt;
  return findNoCase(dir, last, isRegular);
}

fs::path resolveDosFile(std::string_view name) {
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (isDosName(last)) {
    if (auto found = findNoCase(dir, last, isRegular)) return *found;
    if (auto taken = findNoCase(dir, last, isAnyEntry)) return *taken;
  }
  return dir / std::string(last);
}

std::string readRecord(std::string_view name, long recordNo, std::size_t length) {
  const fs::path path = resolveDosFile(name);
  off_t offset = recordOffset(recordNo, length, name);
  Fd fd = openFile(path, O_RDONLY);
  std::string record(length, ' ');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd.get(), record.data() + got, length - got, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "read", path);
    }
    if (n == 0) break;  // the rest stays blank
    got += static_cast<std::size_t>(n);
    offset += n;
  }
  fd.close();
  return record;
}

void writeRecord(std::string_view name, long recordNo, std::string_view record) {
  const fs::path path = resolveDosFile(name);
  const off_t offset = recordOffset(recordNo, record.size(), name);
  Fd fd = openFile(path, O_WRONLY | O_CREAT);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail(errno, "stat", path);
  if (st.st_size < offset) {
    // Blanks, not the zero bytes of a hole, in front of a record written
    // past the end.
    writeAll(fd.get(), std::string(static_cast<std::size_t>(offset - st.st_size), ' '), st.st_size,
             path);
  }
  writeAll(fd.get(), record, offset, path);
  fd.close();
}

void createNewFile(std::string_view name, std::string_view contents) {
  const fs::path path = resolveDosFile(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) failNotRegular(path, "not a regular file");
    fail(EEXIST, "create", path);
  }
  replaceFileAtomically(name, contents);
}

void createRecordFile(std::string_view name, long count, std::string_view record) {
  std::string contents;
  contents.reserve(static_cast<std::size_t>(std::max(count, 0L)) * record.size());
  for (long i = 0; i < count; ++i) contents += record;
  createNewFile(name, contents);
}

std::optional<std::string> readWholeFile(std::string_view name, std::size_t maxBytes) {
  const fs::path path = resolveDosFile(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    fail(errno, "stat", path);
  }
  Fd fd = openFile(path, O_RDONLY);
  const auto tooLarge = [&] {
    throw ProcessingError(
        errorcode::pathFileAccessError,
        "read " + path.string() + ": file larger than " + std::to_string(maxBytes) + " bytes",
        path.string());
  };
  if (::fstat(fd.get(), &st) != 0) fail(errno, "stat", path);
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) tooLarge();
  std::string contents;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "read", path);
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (contents.size() + static_cast<std::size_t>(n) > maxBytes) tooLarge();
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  fd.close();
  return contents;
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
    fail(errno, "write", target);
  }

  // A dot name: never an 8.3 name, so directory queries do not see it, and
  // one left behind by a crash is harmless.
  std::string tempName = (dir / ".vendrax-XXXXXX").string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) fail(errno, "create", target);
  const fs::path temp = tempName;
  // Failures name the target: the user knows the file by its own name, not
  // by the temporary one.
  bool renamed = false;
  try {
    Fd fd(rawFd, target);
    struct stat old;
    const mode_t mode = ownerOnly                            ? 0600
                        : ::lstat(target.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                             : newFileMode();
    if (::fchmod(fd.get(), mode) != 0) fail(errno, "chmod", target);
    writeAll(fd.get(), contents, 0, target);
    if (const int injected = injectedFault(FileStep::sync, target)) fail(injected, "sync", target);
    if (::fsync(fd.get()) != 0) fail(errno, "sync", target);
    fd.close();
    if (const int injected = injectedFault(FileStep::rename, target)) {
      fail(injected, "rename", target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno, "rename", target);
    renamed = true;
    syncDirectory(dir, target);
  } catch (...) {
    if (!renamed) ::unlink(temp.c_str());
    throw;
  }
}

fs::path createUniqueFile(const fs::path& dir, const std::function<std::string(int)>& name,
                          std::string_view contents) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) fail(ec.value(), "create", dir);
  std::string tempName = (dir / ".vendrax-XXXXXX").string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) fail(errno, "create", dir / name(1));
  const fs::path temp = tempName;
  try {
    Fd fd(rawFd, temp);
    if (::fchmod(fd.get(), newFileMode()) != 0) fail(errno, "chmod", temp);
    writeAll(fd.get(), contents, 0, dir / name(1));
    if (const int injected = injectedFault(FileStep::sync, temp)) fail(injected, "sync", temp);
    if (::fsync(fd.get()) != 0) fail(errno, "sync", temp);
    fd.close();
    // link() refuses an existing name: the next attempt's name is tried.
    for (int attempt = 1;; ++attempt) {
      const fs::path target = dir / name(attempt);
      if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        syncDirectory(dir, target);
        return target;
      }
      if (errno != EEXIST || attempt >= 999) fail(errno, "link", target);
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
  if (rawFd < 0) fail(errno, "create", target);
  try {
    Fd fd(rawFd, target);
    if (::fchmod(fd.get(), newFileMode()) != 0) fail(errno, "chmod", target);
    fd.close();
  } catch (...) {
    ::unlink(tempName.c_str());
    throw;
  }
  return tempName;
}

void setFileFaultHook(FileFaultHook hook) {
  faultHook = hook;
}

void writeScratchFile(std::string_view name, std::string_view contents) {
  const fs::path path = resolveDosFile(name);
  Fd fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  writeAll(fd.get(), contents, 0, path);
  fd.close();
}

int injectedFileFault(FileStep step, const fs::path& file) {
  return injectedFault(step, file);
}

}  // namespace vendrax
