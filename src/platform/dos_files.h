// Files as the DOS program knew them: 8.3 names matched without regard to
// case in the data directory of the run, directory searches with "*" and "?"
// masks, and the fixed-length record I/O the data files share. Every
// operation opens and closes its file; every failing system call raises a
// ProcessingError carrying the system's error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace vendrax {

// The directory that holds the data files; the current directory until the
// start-up sets another.
void setDataDirectory(const std::filesystem::path& dir);
const std::filesystem::path& dataDirectory();

// A path as the user is shown it: from the data directory when it lies
// inside, else as given.
std::string shownPath(const std::filesystem::path& path);

// DOS attribute bits reported for directory entries.
namespace dosattr {
inline constexpr int readOnly = 0x01;
inline constexpr int hidden = 0x02;
inline constexpr int directory = 0x10;
inline constexpr int archive = 0x20;
}  // namespace dosattr

// True when name can be a DOS file name: 1 to 8 characters, optionally a
// point and 1 to 3 more, each a letter, digit or one of !#$%&'()-@^_`{}~.
bool isDosName(std::string_view name);

// DOS matching of a mask against a valid 8.3 name, without regard to case.
// Name and extension are matched separately, each padded to 8 and 3
// positions: "?" matches any character or the padding, "*" matches the rest
// of its part, a mask without a point has an empty extension ("*" finds only
// names without extension, "*.*" finds all).
bool dosMaskMatches(std::string_view mask, std::string_view name);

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

// Record recordNo (1 or more) of length bytes; the part beyond the end of a
// short file reads as blanks. A missing file raises "file not found".
std::string readRecord(std::string_view name, long recordNo, std::size_t length);
// readRecord, but nullopt for a record that begins at or beyond the end of
// the file (a record the file does not hold at all).
std::optional<std::string> readStoredRecord(std::string_view name, long recordNo,
                                            std::size_t length);

// Writes record as record recordNo of length record.size() and flushes it to
// disk. Creates the file when missing; a file shorter than the record's
// start is first filled: the rest of a record it holds in part with blanks,
// each record it does not hold at all with gapRecord (of the record's
// length; blanks when empty). Never shortens the file.
void writeRecord(std::string_view name, long recordNo, std::string_view record,
                 std::string_view gapRecord = {});

// A new file holding contents, created complete or not at all (as
// replaceFileAtomically). Raises a ProcessingError when a file of that name
// exists in any case: creating never overwrites data.
void createNewFile(std::string_view name, std::string_view contents);

// A new file of count copies of record, as createNewFile.
void createRecordFile(std::string_view name, long count, std::string_view record);

// Data files are opened only when they are regular files. A symbolic link
// is followed only to a regular file inside the link's own directory; a
// FIFO, a device, a directory, a dangling link or a link leading out of the
// directory is refused with a ProcessingError naming the file, and is never
// replaced.

// The most a whole-file read takes in unless told otherwise.
inline constexpr std::size_t wholeFileLimit = std::size_t{16} << 20;

// The whole file; nullopt when it does not exist. A file larger than
// maxBytes raises a ProcessingError instead of filling the memory.
std::optional<std::string> readWholeFile(std::string_view name,
                                         std::size_t maxBytes = wholeFileLimit);
// readWholeFile of a regular file only: nullopt also when the name is taken
// by something else (a folder), as countFiles would not count it.
std::optional<std::string> readRegularFile(std::string_view name,
                                           std::size_t maxBytes = wholeFileLimit);

// Replaces (or creates) the file with contents, all or nothing: a temporary
// file in the same directory is written and flushed to disk, then renamed
// over the old one, and the directory is flushed (a failure of that last
// flush is only logged: the file is stored). On any failure the old file is
// left as it was and the temporary file removed. The file keeps its rights;
// a new one gets the usual ones. With ownerOnly the file is always stored
// readable and writable by its owner only.
void replaceFileAtomically(std::string_view name, std::string_view contents,
                           bool ownerOnly = false);

// A new file in dir (any path, created when missing) holding contents,
// complete or not at all: written to a temporary file, flushed, then linked
// under the first of name(1), name(2), ... that does not exist yet, so no
// file is ever overwritten. Returns the new file's path.
std::filesystem::path createUniqueFile(const std::filesystem::path& dir,
                                       const std::function<std::string(int attempt)>& name,
                                       std::string_view contents);

// A new empty file beside target under a name no other file has (a dot
// name with six random characters, as mkstemp makes it), with the usual
// rights: where a file is written before it is renamed over target, so that
// a file of the user's is never taken for the temporary one.
std::filesystem::path createTemporaryBeside(const std::filesystem::path& target);

// The rights of a new file: read and write for all, less the umask.
mode_t newFileMode();

// Writes a scratch file that lives only while an operation runs (the
// contribution statement's accumulators): replaced in place, not flushed to
// disk, since nothing is lost when a crash leaves it half written.
void writeScratchFile(std::string_view name, std::string_view contents);

// For tests: a failure injected at a step of the write operations. The hook
// returns the errno value to fail with, or 0 to go on; nullptr removes it.
enum class FileStep { write, sync, rename, directorySync, remove };
using FileFaultHook = int (*)(FileStep step, const std::filesystem::path& file);
void setFileFaultHook(FileFaultHook hook);
// The failure the hook injects at a step of writing file, or 0: for the
// other writers of files (the backup archive) that honour the same hook.
int injectedFileFault(FileStep step, const std::filesystem::path& file);

}  // namespace vendrax
