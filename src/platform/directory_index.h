// Finding files by their DOS names: directory searches with masks, the
// resolution of a name whatever the case of the real one, and the index of
// a directory's names that spares a listing per lookup.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace vendrax {

struct DosDirEntry {
  std::string name;            // as DOS reports it: upper case, "NAME.EXT"
  std::filesystem::path path;  // the real file
  int attributes = 0;          // dosattr bits
};

// The entries matching fileSpec, a mask optionally preceded by a directory
// ("\" or "/" separated; relative paths start in the data directory,
// directory names are matched without regard to case too). Ordinary files
// only, unless searchAttributes holds dosattr::directory; real names that
// cannot be 8.3 names (hidden dot files among them) never match. A missing
// directory gives no entries. Order: the directory's own, or, while a
// DirectoryIndexScope lives, the real names' byte order.
std::vector<DosDirEntry> findDosFiles(std::string_view fileSpec, int searchAttributes = 0);

// While a scope lives (the program opens one around every action), each
// directory is listed at most once for the names that are not found as
// spelled and for masks: its names are kept as an index, lower-cased, which
// the program's own creations, renames and removals and the kernel's change
// reports keep up to date, so that it also serves the next scope. Where
// there are no reports (network file systems among them), the index holds
// for one scope and a change of the directory's time stamps makes the next
// lookup list again. Scopes nest; outside them a name not found as spelled
// lists the directory. A file resolves to the same entry either way.
class DirectoryIndexScope {
 public:
  DirectoryIndexScope();
  ~DirectoryIndexScope();
  DirectoryIndexScope(const DirectoryIndexScope&) = delete;
  DirectoryIndexScope& operator=(const DirectoryIndexScope&) = delete;
};

// The directory listings made so far by this process.
long directoryListings();

// For tests: false makes new indexes do without the kernel's change reports,
// as where the system has none.
void allowDirectoryWatches(bool allowed);

// The existing ordinary file named name (no wildcards) whatever the case of
// its real name; an exact spelling wins, otherwise the first in byte order.
std::optional<std::filesystem::path> findDosFile(std::string_view name);

// The path under which the program opens name: the existing file whatever
// its case, otherwise name as spelled here (so no second file differing only
// in case is ever created).
std::filesystem::path resolveDosFile(std::string_view name);

// Removes a found entry; one that is already gone is no failure.
void removeDosFile(const DosDirEntry& entry);

// For the file operations of this library.

// The program itself made (exists) or removed path: its directory's index,
// if one is kept, takes the change at once.
void noteEntry(const std::filesystem::path& path, bool exists);

// The directory part of a DOS path, each component found without regard to
// case (a component that does not exist is kept as written), and the last
// component apart.
std::filesystem::path resolveDirectory(std::string_view fileSpec, std::string_view& last);

// Which entries a lookup accepts.
using EntryTest = bool (*)(const std::filesystem::directory_entry& entry);
bool isRegularEntry(const std::filesystem::directory_entry& entry);
// Any entry at all, a dangling symbolic link included: a name that is taken
// must be found, so that it is refused rather than replaced.
bool isAnyEntry(const std::filesystem::directory_entry& entry);

// The real entry of dir whose name equals name without regard to case and
// that passes accept: the exact spelling first, else the smallest in byte
// order. plain, when given, tells whether the entry found is itself a
// regular file (no link), as seen just now.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& dir,
                                                std::string_view name, EntryTest accept,
                                                bool* plain = nullptr);

// resolveDosFile, telling whether the file was found as a regular file that
// is no link.
std::filesystem::path resolveForOpen(std::string_view name, bool& plain);

// True when a scope's index of dir is kept and knows name in no spelling.
bool indexLacksName(const std::filesystem::path& dir, std::string_view name);

}  // namespace vendrax
