// The backup of the data directory as one compressed tar archive (ustar,
// gzip), and putting such an archive back. Only the top-level regular files
// whose names are DOS 8.3 names count as data: every data file, the notes,
// the index cards, the settings file and the log, but no folder, no link and
// no dot file (the lock file, temporary files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace vendrax {

// The most bytes of file data one archive holds, for the backup and the
// restore alike (a restore takes them all into memory): far above any data
// directory.
inline constexpr std::uintmax_t maxArchiveDataBytes = std::uintmax_t{256} << 20;

struct WrittenBackup {
  std::filesystem::path archive;
  // The data files it holds.
  std::size_t files = 0;
};

// Writes "vendrax-YYYYMMDD-HHMMSS.tar.gz" (local time of now; a second
// archive of the same second gets "-2" before ".tar.gz", and so on) into
// the folder target, holding every data file of the data directory with its
// name and modification time. The archive is written under a temporary name
// in target, flushed to disk and renamed, with rights for its owner only,
// so target never holds half an archive; the temporary files of backups
// that were ended while writing are removed first. A target that is empty,
// missing or not a folder raises a ProcessingError with number 71 (drive
// not ready); data files above maxArchiveDataBytes together (75), a full
// disk (61) or missing rights (70) raise theirs, each with its German
// advice, and the temporary file is removed.
WrittenBackup writeBackupArchive(const std::filesystem::path& target, std::time_t now);

// Why an entry of an archive was not put back.
// The log of the data directory is never taken from an archive: it holds
// what happened since the backup.
enum class SkippedBecause { notDosName, notRegularFile, duplicate, settingsKept, logKept };

// Whether the archive's settings file replaces the one in the data
// directory, which decides among other things what program prints.
enum class RestoredSettings { keep, take };

struct RestoreReport {
  // Names of the files put back, as the archive spells them.
  std::vector<std::string> restored;
  struct Skipped {
    std::string name;
    SkippedBecause reason;
  };
  std::vector<Skipped> skipped;
  // Real names of the files removed from the data directory because the
  // archive does not hold them, sorted.
  std::vector<std::string> removed;
  // The archive holds no data file to put back while the directory holds
  // some: nothing was changed.
  bool noDataFile = false;
  // The settings were to be taken but the archive holds none: the current
  // settings file stayed (with the owner and the password).
  bool settingsNotInArchive = false;
  // The caller's check before the writes said no: nothing was changed.
  bool stopped = false;
};

// Called once the whole archive is read and checked and every new file is
// written under its temporary name, before anything in the data directory
// changes: with the report so far and the text of the settings file the
// archive brings (nullptr when it brings none or they are kept). Returning
// false changes nothing (RestoreReport::stopped).
using BeforeRestoreWrites =
    std::function<bool(const RestoreReport& report, const std::string* settings)>;

// The archive file opened for reading without blocking (a FIFO or device
// never holds the open): a regular file only, else a ProcessingError with
// German advice.
UniqueFd openArchiveFile(const std::filesystem::path& archive);

// Puts the data files of an archive back into the data directory: top-level
// regular files with DOS names only (no folders, no paths, no links or
// devices); any other entry is skipped, and so is the settings file unless
// settings says take. Each file replaces the existing file of that name
// whatever its case and gets its modification time. Every other file that
// a backup takes (a regular file with a DOS name) is removed, but the log,
// and the settings file unless settings says take and the archive holds one:
// the directory then holds the archive's data files only. The archive's
// log is never taken. An archive that puts back no file but
// would remove some changes nothing (noDataFile). All of it is done together or none
// (FileSet), so a damaged archive, a full disk or a name that a link, a
// device or a folder takes in the data directory (refused, never written
// through) changes nothing. Reading stops after
// 1 GiB of uncompressed data, and the files taken may hold
// maxArchiveDataBytes in all.
// The caller holds the data directory's lock.
RestoreReport restoreBackupArchive(const std::filesystem::path& archive, RestoredSettings settings,
                                   const BeforeRestoreWrites& beforeWrites = {});

}  // namespace vendrax
