#include "platform/directory_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/data_directory.h"
#include "platform/errors.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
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

// One report of the kernel applied to the indexes it concerns.
void applyDirectoryEvent(IndexState& state, const inotify_event& event, const char* name) {
  for (auto& [key, index] : state.directories) {
    if (event.mask & IN_Q_OVERFLOW) {
      index.stale = true;
    } else if (index.watch != event.wd) {
      continue;
    } else if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      index.stale = true;
    } else if (event.len > 0) {
      const std::string real(name, ::strnlen(name, event.len));
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) index.add(real);
      if (event.mask & (IN_DELETE | IN_MOVED_FROM)) index.remove(real);
    }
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
      applyDirectoryEvent(state, event, buffer + pos + sizeof event);
      pos += static_cast<ssize_t>(sizeof event + event.len);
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

bool isDirectory(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec);
}

}  // namespace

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

std::optional<fs::path> findNoCase(const fs::path& dir, std::string_view name, EntryTest accept,
                                   bool* plain) {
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

bool isRegularEntry(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_regular_file(ec);
}

bool isAnyEntry(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_symlink(ec) || e.exists(ec);
}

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

namespace {

// The entry of a match, with one stat for the kind (behind a link) and the
// rights; nullopt for what the search does not report.
std::optional<DosDirEntry> entryFound(const fs::path& path, const std::string& real,
                                      int searchAttributes) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  int attributes;
  if (S_ISREG(st.st_mode)) {
    attributes = dosattr::archive;
  } else if (S_ISDIR(st.st_mode) && (searchAttributes & dosattr::directory)) {
    attributes = dosattr::directory;
  } else {
    return std::nullopt;
  }
  if ((st.st_mode & S_IWUSR) == 0) attributes |= dosattr::readOnly;
  return DosDirEntry{upperAscii(real), path, attributes};
}

// The real names of the index that mask matches, in byte order. A name
// without wildcards stands for its spellings alone; a mask with a fixed
// extension looks only at the names with it.
std::vector<std::string> indexedMatches(const DirectoryIndex& index, std::string_view mask) {
  std::vector<std::string> matching;
  const auto collect = [&](const std::string& lower) {
    const auto named = index.names.find(lower);
    if (named == index.names.end()) return;
    for (const std::string& real : named->second) {
      if (dosMaskMatches(mask, real)) matching.push_back(real);
    }
  };
  std::string_view base, ext;
  splitDosName(mask, base, ext);
  if (mask.find_first_of("*?") == std::string_view::npos) {
    if (const std::optional<std::string> name = plainMaskName(mask)) collect(lowerAscii(*name));
  } else if (ext.find_first_of("*?") == std::string_view::npos) {
    const auto it = index.byExtension.find(lowerAscii(ext.substr(0, 3)));
    if (it != index.byExtension.end()) {
      for (const std::string& lower : it->second) collect(lower);
    }
  } else {
    for (const auto& [lower, spellings] : index.names) collect(lower);
  }
  std::sort(matching.begin(), matching.end());
  return matching;
}

}  // namespace

std::vector<DosDirEntry> findDosFiles(std::string_view fileSpec, int searchAttributes) {
  std::string_view mask;
  const fs::path dir = resolveDirectory(fileSpec, mask);
  std::vector<DosDirEntry> found;
  const auto take = [&](const fs::path& path, const std::string& real) {
    if (!dosMaskMatches(mask, real)) return;
    if (auto entry = entryFound(path, real, searchAttributes)) found.push_back(std::move(*entry));
  };
  if (const DirectoryIndex* index = currentIndex(dir)) {
    for (const std::string& real : indexedMatches(*index, mask)) take(dir / real, real);
  } else {
    listDirectory(
        dir, [&](const fs::directory_entry& e) { take(e.path(), e.path().filename().string()); });
  }
  return found;
}

bool indexLacksName(const fs::path& dir, std::string_view name) {
  const DirectoryIndex* index = currentIndex(dir);
  return index && index->names.find(lowerAscii(name)) == index->names.end();
}

std::optional<fs::path> findDosFile(std::string_view name) {
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (!isDosName(last)) return std::nullopt;
  return findNoCase(dir, last, isRegularEntry);
}

fs::path resolveForOpen(std::string_view name, bool& plain) {
  plain = false;
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  if (isDosName(last)) {
    if (auto found = findNoCase(dir, last, isRegularEntry, &plain)) return *found;
    if (auto taken = findNoCase(dir, last, isAnyEntry)) return *taken;
  }
  return dir / std::string(last);
}

fs::path resolveDosFile(std::string_view name) {
  bool plain;
  return resolveForOpen(name, plain);
}

void removeDosFile(const DosDirEntry& entry) {
  refuseReadOnlyWrite(entry.path);
  if (::unlink(entry.path.c_str()) != 0 && errno != ENOENT) {
    throw ProcessingError::fromErrno(errno, "Entfernen von", entry.path.string());
  }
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

}  // namespace vendrax
