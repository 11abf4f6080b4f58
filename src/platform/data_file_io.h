// Reading and writing data files: fixed-length records in place, whole
// files, and the checks that open only regular files. Every operation opens
// and closes its file; every failing system call raises a ProcessingError
// carrying the system's error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "platform/unique_fd.h"

namespace vendrax {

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

// For tests: a failure injected at a step of the write operations. The hook
// returns the errno value to fail with, or 0 to go on; nullptr removes it.
enum class FileStep { write, sync, rename, directorySync, remove };
using FileFaultHook = int (*)(FileStep step, const std::filesystem::path& file);
void setFileFaultHook(FileFaultHook hook);
// The failure the hook injects at a step of writing file, or 0: for the
// other writers of files (the backup archive) that honour the same hook.
int injectedFileFault(FileStep step, const std::filesystem::path& file);

// For the file operations of this library.

// A ProcessingError for the system's error errnum in operation on file.
[[noreturn]] void failFileOperation(int errnum, const char* operation,
                                    const std::filesystem::path& file);
// A ProcessingError for a file that is refused for not being a regular one.
[[noreturn]] void failNotRegular(const std::filesystem::path& file, const char* why);

// Closes fd and raises a failing close, which can be the first sign of a
// failed write.
void closeChecked(UniqueFd& fd, const std::filesystem::path& path);

// Writes all of bytes at offset; a failure names path.
void writeAll(int fd, std::string_view bytes, off_t offset, const std::filesystem::path& path);

// The file a data file's name stands for: itself, or, for a symbolic link,
// the regular file it leads to, which must lie inside the link's own
// directory (a data directory never reaches out of itself). Anything that is
// not a regular file is refused; a missing name is returned as it is.
std::filesystem::path regularFileBehind(const std::filesystem::path& path);

// Opens a data file only when it is a regular file. Checked before opening
// (a device is never opened) and again on the open descriptor, which is
// opened without following a last link and without blocking, so a FIFO or a
// link put in place meanwhile is refused and cannot hang the program.
// A path just seen as a regular file (plain) needs no second look before
// the open. O_NONBLOCK stays set: it has no effect on a regular file.
UniqueFd openFile(const std::filesystem::path& path, int flags, bool plain = false,
                  struct stat* opened = nullptr);

}  // namespace vendrax
