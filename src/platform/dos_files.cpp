#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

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

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

long listingCount = 0;

// Every entry of dir, in the directory's own order; a directory that cannot
// be read has none.
template <typename Visit>
void listDirectory(const fs::path& dir, Visit visit) {
  ++listingCount;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) visit(*it);
}

// The extension of a lower-cased name ("" for none).
std::string_view extensionOf(std::string_view lower) {
  const auto dot = lower.find('.');
  return dot == std::string_view::npos ? std::string_view() : lower.substr(dot + 1);
}

// The names of one directory as listed once, lower-cased, each with its real
// spellings in byte order, and grouped by extension for masks. Watched, the
// kernel reports every change made to the directory after the listing, the
// program's own and anyone else's; unwatched, the directory's state when it
// was listed tells whether it changed.
struct DirectoryIndex {
  int watch = -1;
  bool stale = false;
  bool unsettled = false;  // unwatched and listed within its last change's tick
  struct stat listed {};
  std::unordered_map<std::string, std::vector<std::string>> names;
  std::unordered_map<std::string, std::unordered_set<std::string>> byExtension;

  void add(const std::string& real) {
    const std::string lower = lowerAscii(real);
    auto& spellings = names[lower];
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), real);
    if (at != spellings.end() && *at == real) return;
    spellings.insert(at, real);
    byExtension[std::string(extensionOf(lower))].insert(lower);
  }
  void remove(const std::string& real) {
    const std::string lower = lowerAscii(real);
    const auto found = names.find(lower);
    if (found == names.end()) return;
    std::erase(found->second, real);
    if (!found->second.empty()) return;
    names.erase(found);
    byExtension[std::string(extensionOf(lower))].erase(lower);
  }
};

struct IndexState {
  int depth = 0;
  bool watchesAllowed = true;
  bool notifyTried = false;
  UniqueFd notify;  // one inotify instance for all watched directories
  std::unordered_map<std::string, DirectoryIndex> directories;
};

IndexState& indexState() {
  static IndexState state;
  return state;
}

// One key for every spelling of a directory the program builds: "d", "d/"
// and "d/." are the same.
std::string directoryKey(const fs::path& dir) {
  fs::path p = dir.empty() ? fs::path(".") : dir.lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p.string();
}

// Unchanged since it was listed: the same directory, neither modified nor
// its entry changed.
bool sameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A change of a directory within the clock tick of its last one leaves its
// time stamp as it was. Unwatched, a listing can tell later changes only
// when the clock has passed the stamp: it waits a moment for that, and
// false says that it cannot (stamps of whole seconds, which the FAT file
// systems keep to two, or a clock behind the stamp), so that the listing
// holds for one lookup.
bool waitPastStamp(const struct stat& st) {
  const auto before = [](const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
  };
  timespec stamp = before(st.st_mtim, st.st_ctim) ? st.st_ctim : st.st_mtim;
  const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  if (wholeSeconds) stamp.tv_sec += 2;
  for (int waited = 0;; ++waited) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);  // the clock the file systems stamp with
    if (before(stamp, now)) return true;
    if (wholeSeconds || waited == 50) return false;
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

void dropIndex(IndexState& state, std::unordered_map<std::string, DirectoryIndex>::iterator it) {
  if (it->second.watch >= 0) ::inotify_rm_watch(state.notify.get(), it->second.watch);
  state.directories.erase(it);
}

// The kernel's reports can no longer be read: every index is listed again,
// without them until a new descriptor is had.
void stopWatching(IndexState& state) {
  state.notify.reset();
  state.notifyTried = false;  // a new index tries a new descriptor
  for (auto& [key, index] : state.directories) {
    index.watch = -1;
    index.stale = true;
  }
}

// Applies the changes the kernel reported since the last look.
void takeDirectoryEvents(IndexState& state) {
  if (!state.notify) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(state.notify.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // nothing waiting
    if (n <= 0) {
      logWarning(
          "Die Änderungsmeldungen des Verzeichnisses fallen aus; Vendrax liest die "
          "Dateien bei Bedarf neu (Meldung: " +
          systemErrorText(n < 0 ? errno : EIO) + ").");
      stopWatching(state);
      return;
    }
    for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      struct inotify_event event;
      std::memcpy(&event, buffer + pos, sizeof event);
      const char* name = buffer + pos + sizeof event;
      pos += static_cast<ssize_t>(sizeof event + event.len);
      for (auto& [key, index] : state.directories) {
        if (event.mask & IN_Q_OVERFLOW) {
          index.stale = true;
        } else if (index.watch == event.wd) {
          if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            index.stale = true;
          } else if (event.len > 0) {
            const std::string real(name, ::strnlen(name, event.len));
            if (event.mask & (IN_CREATE | IN_MOVED_TO)) index.add(real);
            if (event.mask & (IN_DELETE | IN_MOVED_FROM)) index.remove(real);
          }
        }
      }
    }
  }
}

// True for the file systems of a network: the kernel reports only the
// changes made on this machine, not those of the others.
bool isNetworkFileSystem(const std::string& dir) {
  struct statfs fsInfo {};
  if (::statfs(dir.c_str(), &fsInfo) != 0) return true;
  switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x01021997UL:  // 9P (shared folders of virtual machines)
    case 0x65735546UL:  // FUSE
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
      return true;
    default:
      return false;
  }
}

// A watch on dir, or -1 when the system gives none or its reports would
// miss changes (the index then holds only while one scope lives).
int watchDirectory(IndexState& state, const std::string& dir) {
  if (!state.watchesAllowed || isNetworkFileSystem(dir)) return -1;
  if (!state.notifyTried) {
    state.notifyTried = true;
    state.notify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  }
  if (!state.notify) return -1;
  return ::inotify_add_watch(state.notify.get(), dir.c_str(),
                             IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                 IN_MOVE_SELF | IN_ONLYDIR);
}

// The index of dir while a scope is open, listed when it is not yet known or
// when the directory changed in a way the index cannot follow; nullptr
// outside a scope and for a directory that does not exist.
DirectoryIndex* currentIndex(const fs::path& dir) {
  IndexState& state = indexState();
  if (state.depth == 0) return nullptr;
  const std::string key = directoryKey(dir);
  struct stat now;
  if (::stat(key.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) {
    if (const auto it = state.directories.find(key); it != state.directories.end()) {
      dropIndex(state, it);
    }
    return nullptr;
  }
  takeDirectoryEvents(state);
  auto [it, added] = state.directories.try_emplace(key);
  DirectoryIndex& index = it->second;
  const bool moved = index.listed.st_dev != now.st_dev || index.listed.st_ino != now.st_ino;
  if (added || moved || index.stale ||
      (index.watch < 0 && (index.unsettled || !sameState(index.listed, now)))) {
    // Watched before it is listed: a change during the listing is
    // reported; unwatched, stated before: it shows at the next lookup.
    if (added || moved || index.stale) {
      if (index.watch >= 0) ::inotify_rm_watch(state.notify.get(), index.watch);
      index.watch = watchDirectory(state, key);
    }
    index.stale = false;
    index.listed = now;
    index.unsettled = index.watch < 0 && !waitPastStamp(now);
    index.names.clear();
    index.byExtension.clear();
    listDirectory(key,
                  [&](const fs::directory_entry& e) { index.add(e.path().filename().string()); });
  }
  return &index;
}

// The program itself made or removed path: its directory's index, if one is
// kept, takes the change at once.
void noteEntry(const fs::path& path, bool exists) {
  IndexState& state = indexState();
  if (state.depth == 0) return;
  const auto it = state.directories.find(directoryKey(path.parent_path()));
  if (it == state.directories.end()) return;
  DirectoryIndex& index = it->second;
  // Unwatched, the changed modification time makes the next lookup list the
  // directory again, which also takes in what others changed meanwhile.
  if (exists) {
    index.add(path.filename().string());
  } else {
    index.remove(path.filename().string());
  }
}

// The real entry of dir whose name equals name without regard to case and
// that satisfies accept: the exact spelling first, else the smallest in
// byte order.
// plain, when given, tells whether the entry found is itself a regular file
// (no link), as seen just now.
template <typename Accept>
std::optional<fs::path> findNoCase(const fs::path& dir, std::string_view name, Accept accept,
                                   bool* plain = nullptr) {
  std::error_code ec;
  // The exact spelling is the usual case and needs no directory scan.
  const fs::directory_entry exact(dir / std::string(name), ec);
  if (!ec && accept(exact)) {
    if (plain) *plain = exact.is_regular_file(ec) && !exact.is_symlink(ec);
    return exact.path();
  }
  if (DirectoryIndex* index = currentIndex(dir)) {
    const auto it = index->names.find(lowerAscii(name));
    if (it == index->names.end()) return std::nullopt;
    for (const std::string& real : it->second) {
      if (real == name) continue;  // tried above
      const fs::directory_entry entry(dir / real, ec);
      if (!ec && accept(entry)) return entry.path();
    }
    return std::nullopt;
  }
  std::optional<std::string> best;
  listDirectory(dir, [&](const fs::directory_entry& e) {
    const std::string real = e.path().filename().string();
    if (!equalNoCase(real, name) || !accept(e)) return;
    if (!best || real == name || (*best != name && real < *best)) best = real;
  });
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

// A read-only run writes nothing into the data directory: every write of
// a name there is refused before it starts.
void refuseReadOnlyName(std::string_view name) {
  if (!isReadOnlyRun()) return;
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  refuseReadOnlyWrite(dir / std::string(last));
}

// Closes fd and raises a failing close, which can be the first sign of a
// failed write.
void closeChecked(UniqueFd& fd, const fs::path& path) {
  if (const int err = fd.close()) fail(err, "Schließen von", path);
}

[[noreturn]] void failNotRegular(const fs::path& file, const char* why) {
  throw ProcessingError(errorcode::pathFileAccessError, "Öffnen von " + file.string() + ": " + why,
                        file.string(),
                        "Die Datei " + file.filename().string() + " im Datenverzeichnis ist " +
                            why + ": legen Sie dort die Datei selbst ab (etwa aus der Sicherung).");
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
    fail(errno, "Öffnen von", path);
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
  if (::stat(target.c_str(), &st) != 0) fail(errno, "Öffnen von", path);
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
UniqueFd openFile(const fs::path& path, int flags, bool plain = false,
                  struct stat* opened = nullptr) {
  const fs::path real = plain ? path : regularFileBehind(path);
  int fd;
  do {
    fd = ::open(real.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO) failNotRegular(path, "keine gewöhnliche Datei");
    fail(errno, "Öffnen von", path);
  }
  UniqueFd guard(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) fail(errno, "Prüfen von", path);
  if (!S_ISREG(st.st_mode)) failNotRegular(path, "keine gewöhnliche Datei");
  if (opened) *opened = st;
  return guard;
}

void writeAll(int fd, std::string_view bytes, off_t offset, const fs::path& path) {
  if (const int injected = injectedFault(FileStep::write, path))
    fail(injected, "Schreiben von", path);
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "Schreiben von", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
}

off_t recordOffset(long recordNo, std::size_t length, std::string_view name) {
  if (recordNo < 1) {
    throw ProcessingError(errorcode::illegalCall, "Satz " + std::to_string(recordNo) + " von " +
                                                      std::string(name) + " gibt es nicht");
  }
  return static_cast<off_t>(recordNo - 1) * static_cast<off_t>(length);
}

// Flushes the directory entry of a rename; file systems that cannot sync a
// directory say so with EINVAL, which is no failure of the data. The new
// file is in place by then, so a failure is only logged as a warning.
void syncDirectory(const fs::path& dir, const fs::path& target) {
  int err = injectedFault(FileStep::directorySync, target);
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

}  // namespace

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void setDataDirectory(const fs::path& dir) {
  dataDir() = dir.empty() ? fs::path(".") : dir;
}

const fs::path& dataDirectory() {
  return dataDir();
}

std::string shownPath(const fs::path& path) {
  std::error_code ec;
  const fs::path data = fs::absolute(dataDirectory(), ec).lexically_normal();
  const fs::path absolute = ec ? fs::path() : fs::absolute(path, ec).lexically_normal();
  if (ec) return path.string();
  const fs::path relative = absolute.lexically_relative(data);
  if (relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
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

namespace {

// The one name a mask without wildcards matches, as DOS cuts it (8 + 3
// positions); nullopt when the mask can match nothing.
std::optional<std::string> plainMaskName(std::string_view mask) {
  std::string_view base, ext;
  splitName(mask, base, ext);
  std::string name(base.substr(0, 8));
  if (!ext.empty()) name += "." + std::string(ext.substr(0, 3));
  if (!dosMaskMatches(mask, name)) return std::nullopt;
  return name;
}

}  // namespace

std::vector<DosDirEntry> findDosFiles(std::string_view fileSpec, int searchAttributes) {
  std::string_view mask;
  const fs::path dir = resolveDirectory(fileSpec, mask);
  std::vector<DosDirEntry> found;
  // One stat tells the kind (behind a link) and the rights of a match.
  const auto takePath = [&](const fs::path& path, const std::string& real) {
    if (!dosMaskMatches(mask, real)) return;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    int attributes;
    if (S_ISREG(st.st_mode)) {
      attributes = dosattr::archive;
    } else if (S_ISDIR(st.st_mode) && (searchAttributes & dosattr::directory)) {
      attributes = dosattr::directory;
    } else {
      return;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= dosattr::readOnly;
    std::string upperName = real;
    std::transform(upperName.begin(), upperName.end(), upperName.begin(), upper);
    found.push_back({upperName, path, attributes});
  };
  const auto take = [&](const fs::directory_entry& e) {
    takePath(e.path(), e.path().filename().string());
  };
  const auto takeNamed = [&](const std::string& real) { takePath(dir / real, real); };
  if (DirectoryIndex* index = currentIndex(dir)) {
    if (mask.find_first_of("*?") == std::string_view::npos) {
      // A name without wildcards stands for its spellings alone.
      const std::optional<std::string> name = plainMaskName(mask);
      if (!name) return found;
      if (const auto it = index->names.find(lowerAscii(*name)); it != index->names.end()) {
        for (const std::string& real : it->second) takeNamed(real);
      }
      return found;
    }
    // A mask with a fixed extension looks only at the names with it.
    std::vector<std::string> matching;
    const auto collect = [&](const std::vector<std::string>& spellings) {
      for (const std::string& real : spellings) {
        if (dosMaskMatches(mask, real)) matching.push_back(real);
      }
    };
    std::string_view base, ext;
    splitName(mask, base, ext);
    if (ext.find_first_of("*?") == std::string_view::npos) {
      const auto it = index->byExtension.find(lowerAscii(ext.substr(0, 3)));
      if (it != index->byExtension.end()) {
        for (const std::string& lower : it->second) {
          if (const auto named = index->names.find(lower); named != index->names.end()) {
            collect(named->second);
          }
        }
      }
    } else {
      for (const auto& [lower, spellings] : index->names) collect(spellings);
    }
    std::sort(matching.begin(), matching.end());
    for (const std::string& real : matching) takeNamed(real);
    return found;
  }
  listDirectory(dir, take);
  return found;
}

std::optional<fs::path> findDosFile(std::string_view name) {
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (!isDosName(last)) return std::nullopt;
  return findNoCase(dir, last, isRegular);
}

namespace {

// resolveDosFile, telling whether the file was found as a regular file that
// is no link.
fs::path resolveForOpen(std::string_view name, bool& plain) {
  plain = false;
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (isDosName(last)) {
    if (auto found = findNoCase(dir, last, isRegular, &plain)) return *found;
    if (auto taken = findNoCase(dir, last, isAnyEntry)) return *taken;
  }
  return dir / std::string(last);
}

}  // namespace

fs::path resolveDosFile(std::string_view name) {
  bool plain;
  return resolveForOpen(name, plain);
}

namespace {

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
      if (::fstat(fd, &st) != 0) fail(errno, "Prüfen von", path);
      if (S_ISREG(st.st_mode)) return guard;
    }
    // A link, another spelling or no file: the general way decides.
  }
  // Only the exact spelling found as it is tells findNoCase to set plain.
  bool plain = false;
  if (regularOnly) {
    const auto found = isDosName(last) ? findNoCase(dir, last, isRegular, &plain) : std::nullopt;
    if (!found) return std::nullopt;
    path = *found;
  } else {
    path = resolveForOpen(name, plain);
  }
  struct stat entry;
  if (!plain && ::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return std::nullopt;
    fail(errno, "Prüfen von", path);
  }
  return openFile(path, O_RDONLY, plain, &st);
}

}  // namespace

std::string readRecord(std::string_view name, long recordNo, std::size_t length) {
  off_t offset = recordOffset(recordNo, length, name);
  fs::path path;
  struct stat st;
  std::optional<UniqueFd> opened = openForReading(name, path, st);
  if (!opened) fail(ENOENT, "Öffnen von", path);
  UniqueFd fd = std::move(*opened);
  std::string record(length, ' ');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd.get(), record.data() + got, length - got, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "Lesen von", path);
    }
    if (n == 0) break;  // the rest stays blank
    got += static_cast<std::size_t>(n);
    offset += n;
  }
  closeChecked(fd, path);
  return record;
}

void writeRecord(std::string_view name, long recordNo, std::string_view record) {
  refuseReadOnlyName(name);
  bool plain;
  const fs::path path = resolveForOpen(name, plain);
  const off_t offset = recordOffset(recordNo, record.size(), name);
  struct stat st;
  UniqueFd fd = openFile(path, O_WRONLY | O_CREAT, plain, &st);
  if (st.st_size < offset) {
    // Blanks, not the zero bytes of a hole, in front of a record written
    // past the end.
    writeAll(fd.get(), std::string(static_cast<std::size_t>(offset - st.st_size), ' '), st.st_size,
             path);
  }
  writeAll(fd.get(), record, offset, path);
  // A record written in place is on the disk before the screen says it is
  // stored, as a replaced file is.
  if (const int injected = injectedFault(FileStep::sync, path))
    fail(injected, "Festschreiben von", path);
  if (::fdatasync(fd.get()) != 0) fail(errno, "Festschreiben von", path);
  closeChecked(fd, path);
  noteEntry(path, true);
}

void createNewFile(std::string_view name, std::string_view contents) {
  refuseReadOnlyName(name);
  const fs::path path = resolveDosFile(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) failNotRegular(path, "keine gewöhnliche Datei");
    fail(EEXIST, "Anlegen von", path);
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

namespace {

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
      fail(errno, "Lesen von", path);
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

std::optional<std::string> readWholeFile(std::string_view name, std::size_t maxBytes) {
  return readWhole(name, maxBytes, false);
}

std::optional<std::string> readRegularFile(std::string_view name, std::size_t maxBytes) {
  return readWhole(name, maxBytes, true);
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
    fail(errno, "Schreiben von", target);
  }

  // A dot name: never an 8.3 name, so directory queries do not see it, and
  // one left behind by a crash is harmless.
  std::string tempName = (dir / ".vendrax-XXXXXX").string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) fail(errno, "Anlegen von", target);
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
    if (::fchmod(fd.get(), mode) != 0) fail(errno, "Setzen der Rechte von", target);
    writeAll(fd.get(), contents, 0, target);
    if (const int injected = injectedFault(FileStep::sync, target))
      fail(injected, "Festschreiben von", target);
    if (::fsync(fd.get()) != 0) fail(errno, "Festschreiben von", target);
    closeChecked(fd, target);
    if (const int injected = injectedFault(FileStep::rename, target)) {
      fail(injected, "Umbenennen nach", target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno, "Umbenennen nach", target);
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
  refuseReadOnlyWrite(dir);
  std::error_code ec;
  if (fs::create_directories(dir, ec)) noteEntry(dir.lexically_normal(), true);
  if (ec) fail(ec.value(), "Anlegen von", dir);
  std::string tempName = (dir / ".vendrax-XXXXXX").string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) fail(errno, "Anlegen von", dir / name(1));
  const fs::path temp = tempName;
  try {
    UniqueFd fd(rawFd);
    if (::fchmod(fd.get(), newFileMode()) != 0) fail(errno, "Setzen der Rechte von", temp);
    writeAll(fd.get(), contents, 0, dir / name(1));
    if (const int injected = injectedFault(FileStep::sync, temp))
      fail(injected, "Festschreiben von", temp);
    if (::fsync(fd.get()) != 0) fail(errno, "Festschreiben von", temp);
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
      if (errno != EEXIST || attempt >= 999) fail(errno, "Verknüpfen nach", target);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

fs::path createTemporaryBeside(const fs::path& target) {
  refuseReadOnlyWrite(target);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string tempName = (dir / ("." + target.filename().string() + "-XXXXXX")).string();
  const int rawFd = ::mkstemp(tempName.data());
  if (rawFd < 0) fail(errno, "Anlegen von", target);
  try {
    UniqueFd fd(rawFd);
    if (::fchmod(fd.get(), newFileMode()) != 0) fail(errno, "Setzen der Rechte von", target);
    closeChecked(fd, target);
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
  refuseReadOnlyName(name);
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (isDosName(last)) {
    // A name the index knows in no spelling is made new under this one.
    if (DirectoryIndex* index = currentIndex(dir);
        index && index->names.find(lowerAscii(last)) == index->names.end()) {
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
      if (errno != EEXIST) fail(errno, "Anlegen von", path);
    }
  }
  bool plain;
  const fs::path path = resolveForOpen(name, plain);
  UniqueFd fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC, plain);
  writeAll(fd.get(), contents, 0, path);
  closeChecked(fd, path);
  noteEntry(path, true);
}

void removeDosFile(const DosDirEntry& entry) {
  refuseReadOnlyWrite(entry.path);
  if (::unlink(entry.path.c_str()) != 0 && errno != ENOENT)
    fail(errno, "Entfernen von", entry.path);
  noteEntry(entry.path, false);
}

DirectoryIndexScope::DirectoryIndexScope() {
  ++indexState().depth;
}

DirectoryIndexScope::~DirectoryIndexScope() {
  IndexState& state = indexState();
  if (--state.depth > 0) return;
  // A watched index stays right for the next action; a few are kept.
  takeDirectoryEvents(state);
  const bool tooMany = state.directories.size() > 4;
  for (auto it = state.directories.begin(); it != state.directories.end();) {
    const auto next = std::next(it);
    if (tooMany || it->second.watch < 0 || it->second.stale) dropIndex(state, it);
    it = next;
  }
}

long directoryListings() {
  return listingCount;
}

void allowDirectoryWatches(bool allowed) {
  IndexState& state = indexState();
  state.watchesAllowed = allowed;
  while (state.depth == 0 && !state.directories.empty()) {
    dropIndex(state, state.directories.begin());
  }
}

int injectedFileFault(FileStep step, const fs::path& file) {
  return injectedFault(step, file);
}

}  // namespace vendrax
