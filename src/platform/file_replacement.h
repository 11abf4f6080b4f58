// Files written whole: a file replaced all or nothing, new files that never
// overwrite one, the temporary files those are written to first, and
// scratch files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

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

// True when name is a temporary file the replacement of a file makes.
bool isTemporaryFileName(std::string_view name);

// The rights of a new file: read and write for all, less the umask.
mode_t newFileMode();

// Writes a scratch file that lives only while an operation runs (the
// contribution statement's accumulators): replaced in place, not flushed to
// disk, since nothing is lost when a crash leaves it half written.
void writeScratchFile(std::string_view name, std::string_view contents);

}  // namespace vendrax
