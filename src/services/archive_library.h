// The archive library, loaded on first use: only a backup and a restore
// need it, and the program starts faster without it and the libraries it
// brings along.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace vendrax {

// The library's functions that the backup archive calls.
#define VENDRAX_ARCHIVE_FUNCTIONS(X)       \
  X(archive_entry_filetype)                \
  X(archive_entry_free)                    \
  X(archive_entry_hardlink)                \
  X(archive_entry_mtime)                   \
  X(archive_entry_mtime_nsec)              \
  X(archive_entry_new)                     \
  X(archive_entry_pathname)                \
  X(archive_entry_set_filetype)            \
  X(archive_entry_set_mtime)               \
  X(archive_entry_set_pathname)            \
  X(archive_entry_set_perm)                \
  X(archive_entry_set_size)                \
  X(archive_entry_size)                    \
  X(archive_entry_size_is_set)             \
  X(archive_errno)                         \
  X(archive_error_string)                  \
  X(archive_filter_bytes)                  \
  X(archive_read_data)                     \
  X(archive_read_free)                     \
  X(archive_read_new)                      \
  X(archive_read_next_header)              \
  X(archive_read_open_fd)                  \
  X(archive_read_support_filter_gzip)      \
  X(archive_read_support_format_tar)       \
  X(archive_set_error)                     \
  X(archive_write_add_filter_gzip)         \
  X(archive_write_close)                   \
  X(archive_write_data)                    \
  X(archive_write_free)                    \
  X(archive_write_header)                  \
  X(archive_write_new)                     \
  X(archive_write_open)                    \
  X(archive_write_set_bytes_in_last_block) \
  X(archive_write_set_format_ustar)

struct ArchiveLibrary {
#define VENDRAX_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  VENDRAX_ARCHIVE_FUNCTIONS(VENDRAX_ARCHIVE_POINTER)
#undef VENDRAX_ARCHIVE_POINTER
};

// The loaded library; a ProcessingError that says what to install when it
// is missing.
const ArchiveLibrary& archiveLibrary();
// The library of that name loaded (archiveLibrary() loads the system's).
ArchiveLibrary loadArchiveLibrary(const char* name);

}  // namespace vendrax
