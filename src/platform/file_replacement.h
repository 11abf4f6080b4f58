// Files written whole: a file replaced all or nothing, new files that never
// overwrite one, the temporary files those are written to first, and
// scratch files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/unique_fd.h"

namespace vendrax {

// A new file holding contents, created complete or not at all (as
// replaceFileAtomically). Raises a ProcessingError when a file of that name
// exists in any case: creating never overwrites data.
void createNewFile(std::string_view name, std::string_view contents);

// A new file of count copies of record, as createNewFile.
void createRecordFile(std::string_view name, long count, std::string_view record);

// Replaces (or creates) the file with contents, all or nothing: a temporary
// file in the same directory is written and flushed to disk, then renamed
// over the old one, and the directory is flushed (a failure of that last
// flush is only logged: the file is stored). On any failure the old file is
// left as it was and the temporary file removed. The file keeps its rights;
// a new one gets the usual ones. With ownerOnly the file is always stored
// readable and writable by its owner only.
void replaceFileAtomically(std::string_view name, std::string_view contents,
                           bool ownerOnly = false);

// Flushes the directory entry of target, just renamed or linked into dir;
// file systems that cannot flush a directory say so with EINVAL, which is no
// failure. The file is in place by then: a failure is logged as a warning.
void flushDirectoryEntry(const std::filesystem::path& dir, const std::filesystem::path& target);

// A new file in dir (any path, created when missing) holding contents,
// complete or not at all: written to a temporary file, flushed, then linked
// under the first of name(1), name(2), ... that does not exist yet, so no
// file is ever overwritten. Returns the new file's path.
std::filesystem::path createUniqueFile(const std::filesystem::path& dir,
                                       const std::function<std::string(int attempt)>& name,
                                       std::string_view contents);

// The program's temporary files, written before they are renamed or linked
// into place: ".vendrax-tmp-<process id>-" and six random characters, a dot
// name (never an 8.3 name, so no directory query sees one). The id and a
// lock held on the file while it is written tell a clean-up which ones a
// killed run left.
inline constexpr std::string_view temporaryPrefix = ".vendrax-tmp-";
inline constexpr std::size_t temporaryRandomLength = 6;
inline constexpr std::size_t maxPidDigits = 10;

struct TemporaryFile {
  UniqueFd fd;    // for writing
  UniqueFd held;  // holds the lock until the file is in place or removed
  std::filesystem::path path;
};

// A new temporary file in dir, for target (named by a failure).
TemporaryFile createTemporaryIn(const std::filesystem::path& dir,
                                const std::filesystem::path& target);

// True when name is one of the program's temporary files, of this form or
// of the older ".vendrax-" and six characters.
bool isTemporaryFileName(std::string_view name);
// The process id in a temporary file's name: 0 for the older form, nullopt
// for a name that is none.
std::optional<long> temporaryFileOwner(std::string_view name);

// The journal of a file set (file_set.h): a dot name, never an 8.3 name,
// and no temporary file name either. While it is there, the temporary
// files it names are the new contents of a set that the next lock of the
// directory finishes.
inline constexpr std::string_view fileSetJournalName = ".vendrax-journal";

// Removes the temporary files in dir that no running program writes: the
// user's own regular files of the program's form whose process has ended
// and that hold no lock; withUnnamed also those of the older form (where
// the caller holds the data directory's lock, so that no other run of the
// program writes there). A folder holding a file set's journal keeps all of
// them until the set is finished. Returns how many went.
int removeStaleTemporaryFiles(const std::filesystem::path& dir, bool withUnnamed = false);

// The rights of a new file: read and write for all, less the umask.
mode_t newFileMode();

// Writes a scratch file that lives only while an operation runs (the
// contribution statement's accumulators): replaced in place, not flushed to
// disk, since nothing is lost when a crash leaves it half written.
void writeScratchFile(std::string_view name, std::string_view contents);

}  // namespace vendrax
