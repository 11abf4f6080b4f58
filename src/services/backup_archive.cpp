#include "services/backup_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"
#include "services/archive_library.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int errnum, const char* operation, const fs::path& file) {
  throw ProcessingError::fromErrno(errnum, operation, file.string());
}

[[noreturn]] void driveNotReady(const fs::path& target, const std::string& why,
                                const std::string& advice) {
  throw ProcessingError(errorcode::diskNotReady, "Sichern nach " + target.string() + ": " + why,
                        target.string(), advice);
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), upper);
  return name;
}

struct ArchiveWriteFree {
  void operator()(archive* a) const { archiveLibrary().archive_write_free(a); }
};
struct ArchiveReadFree {
  void operator()(archive* a) const { archiveLibrary().archive_read_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archiveLibrary().archive_entry_free(e); }
};

// Where the compressed bytes go: the temporary file, with the first
// failure's errno kept for the error number.
struct Sink {
  int fd;
  fs::path target;
  int error = 0;
};

la_ssize_t writeToSink(archive* a, void* data, const void* buffer, size_t length) {
  auto& sink = *static_cast<Sink*>(data);
  int err = injectedFileFault(FileStep::write, sink.target);
  if (err == 0) {
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = ::write(sink.fd, bytes + done, length - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  if (err != 0) {
    if (sink.error == 0) sink.error = err;
    archiveLibrary().archive_set_error(a, err, "%s", std::strerror(err));
    return -1;
  }
  return static_cast<la_ssize_t>(length);
}

struct DataFile {
  fs::path path;
  std::uintmax_t size;
};

// The data files of the data directory, sorted by name. Together they must
// stay within what a restore takes; else the largest is named, before
// anything is written.
std::vector<DataFile> dataFiles() {
  std::vector<DataFile> files;
  std::error_code ec;
  const fs::path dir = dataDirectory();
  fs::directory_iterator it(dir, ec);
  if (ec) fail(ec.value(), "Lesen von", dir);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) fail(ec.value(), "Lesen von", dir);
    const fs::path path = it->path();
    struct stat st;
    if (!isDosName(path.filename().string())) continue;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({path, static_cast<std::uintmax_t>(st.st_size)});
  }
  if (ec) fail(ec.value(), "Lesen von", dir);
  std::sort(files.begin(), files.end(),
            [](const DataFile& a, const DataFile& b) { return a.path < b.path; });
  std::uintmax_t total = 0;
  for (const DataFile& file : files) total += file.size;
  if (total > maxArchiveDataBytes) {
    // The largest file is the one to look at (a stray export, say), not
    // the small one that happens to pass the limit.
    const DataFile& largest =
        *std::max_element(files.begin(), files.end(),
                          [](const DataFile& a, const DataFile& b) { return a.size < b.size; });
    const std::string name = largest.path.filename().string();
    throw ProcessingError(
        errorcode::pathFileAccessError,
        "Sichern: die Datendateien haben zusammen " + std::to_string(total) +
            " Bytes, mehr als die " + std::to_string(maxArchiveDataBytes) +
            ", die eine Wiederherstellung nimmt; die größte ist " + largest.path.string(),
        largest.path.string(),
        "Die Datei " + name + " ist zu groß für die Sicherung (alle Dateien zusammen höchstens " +
            std::to_string(maxArchiveDataBytes >> 20) +
            " MB): entfernen Sie sie aus dem Datenverzeichnis.");
  }
  return files;
}

// Fails with the archive's own error, or the sink's errno when writing the
// archive file failed.
[[noreturn]] void archiveFailure(archive* a, const Sink& sink, const fs::path& file) {
  const int err = sink.error != 0 ? sink.error : archiveLibrary().archive_errno(a);
  if (err > 0) fail(err, "Schreiben von", file);
  const char* why = archiveLibrary().archive_error_string(a);
  throw ProcessingError(errorcode::deviceIoError,
                        "Schreiben von " + file.string() +
                            ": Fehler beim Packen (Meldung: " + (why ? why : "?") + ")",
                        file.string());
}

void addFile(archive* a, const Sink& sink, const fs::path& path, const fs::path& archivePath) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) fail(errno, "Öffnen von", path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail(errno, "Prüfen von", path);
  if (!S_ISREG(st.st_mode)) {
    throw ProcessingError(errorcode::pathFileAccessError,
                          "Öffnen von " + path.string() + ": keine gewöhnliche Datei",
                          path.string());
  }
  std::unique_ptr<archive_entry, EntryFree> entry(archiveLibrary().archive_entry_new());
  archiveLibrary().archive_entry_set_pathname(entry.get(), path.filename().c_str());
  archiveLibrary().archive_entry_set_filetype(entry.get(), AE_IFREG);
  archiveLibrary().archive_entry_set_perm(entry.get(), st.st_mode & 0777);
  archiveLibrary().archive_entry_set_size(entry.get(), st.st_size);
  archiveLibrary().archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (archiveLibrary().archive_write_header(a, entry.get()) != ARCHIVE_OK)
    archiveFailure(a, sink, archivePath);
  char buffer[65536];
  off_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "Lesen von", path);
    }
    if (n == 0) break;
    total += n;
    if (total > st.st_size) break;
    if (archiveLibrary().archive_write_data(a, buffer, static_cast<std::size_t>(n)) != n) {
      archiveFailure(a, sink, archivePath);
    }
  }
  // The size is in the header already: a file that changed meanwhile would
  // make a wrong archive.
  if (total != st.st_size) {
    throw ProcessingError(
        errorcode::deviceIoError,
        "Lesen von " + path.string() + ": die Datei hat sich während der Sicherung geändert",
        path.string(),
        "Die Datei " + path.filename().string() +
            " hat sich während der Sicherung geändert: wiederholen Sie die "
            "Sicherung.");
  }
}

// Flushes the directory entry of the archive just published.
void syncDirectory(const fs::path& dir, const fs::path& archive) {
  if (const int injected = injectedFileFault(FileStep::directorySync, archive)) {
    fail(injected, "Festschreiben von", dir);
  }
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) fail(errno, "Öffnen von", dir);
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
    fail(errno, "Festschreiben von", dir);
}

// "vendrax-YYYYMMDD-HHMMSS.tar.gz", and for the n-th archive of the same
// second (n from 2) "vendrax-YYYYMMDD-HHMMSS-n.tar.gz".
std::string archiveName(std::time_t now, int n) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "vendrax-%Y%m%d-%H%M%S", &local);
  return std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".tar.gz";
}

// The folder a backup goes to must be there and be a folder; it is never
// made here (a stick that is not mounted must not get a folder on its
// mount point).
void checkTarget(const fs::path& target) {
  if (target.empty()) {
    driveNotReady(target, "das Laufwerk ist nicht eingerichtet",
                  "Das Laufwerk ist nicht eingerichtet: vendrax setup --drive-a ORDNER");
  }
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) {
    driveNotReady(target, "der Ordner ist nicht erreichbar: " + systemErrorText(errno),
                  "Der Sicherungsordner " + target.string() +
                      " fehlt: Datenträger einlegen oder mit vendrax setup einen anderen "
                      "Ordner einrichten.");
  }
  if (!S_ISDIR(st.st_mode)) {
    driveNotReady(target, "kein Ordner",
                  "Der Sicherungsordner " + target.string() +
                      " ist kein Ordner: mit vendrax setup einen Ordner einrichten.");
  }
}

// Temporary files of backups that did not finish (the program was ended
// while writing): a writer holds a lock on its file, so a file nobody
// holds is stale and goes.
void removeStaleTemporaries(const fs::path& target) {
  std::error_code ec;
  for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    if (!isTemporaryFileName(path.filename().string())) continue;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::unlink(path.c_str()) != 0) {
      logWarning("Die unvollständige Sicherung " + path.string() +
                 " kann nicht entfernt werden; entfernen Sie sie selbst (Meldung: " +
                 systemErrorText(errno) + ").");
    }
  }
}

// Gives the finished temporary file its archive name without replacing an
// archive of the same name: the next free number of that second.
fs::path publish(const fs::path& temp, const fs::path& target, std::time_t now) {
  for (int n = 1;; ++n) {
    const fs::path path = target / archiveName(now, n);
    if (const int injected = injectedFileFault(FileStep::rename, path)) {
      fail(injected, "Umbenennen nach", path);
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      return path;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) fail(errno, "Umbenennen nach", path);
    // A file system without the no-replace rename: the name is checked
    // first (the data directory's lock keeps this program the only writer).
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) continue;
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno, "Umbenennen nach", path);
    return path;
  }
}

// The entry's name without a leading "./" (as "tar -C dir ." writes it)
// and without the trailing "/" of a folder.
std::string entryName(archive_entry* entry) {
  const char* raw = archiveLibrary().archive_entry_pathname(entry);
  std::string name = raw ? raw : "";
  if (name.rfind("./", 0) == 0) name.erase(0, 2);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// The temporary file of an archive being written, with a second descriptor
// holding its lock until the file has its name (it outlives the checked
// close of the first): the clean-up of a backup into the same folder leaves
// the file alone. (A file system without locks makes it look stale to such
// a backup.)
struct TemporaryArchive {
  UniqueFd fd;
  UniqueFd held;
  fs::path path;
};

TemporaryArchive createTemporary(const fs::path& target, const fs::path& shownPath) {
  for (;;) {
    std::string name = (target / ".vendrax-XXXXXX").string();
    TemporaryArchive temporary{UniqueFd(::mkostemp(name.data(), O_CLOEXEC)), {}, name};
    if (!temporary.fd) {
      const int err = errno;
      throw ProcessingError(
          errorCodeFromErrno(err),
          "Anlegen von " + shownPath.string() + ": " + systemErrorText(err), shownPath.string(),
          isDiskFull(err) ? "Der Datenträger des Sicherungsordners " + target.string() +
                                " ist voll: Platz schaffen oder mit vendrax setup einen "
                                "anderen Ordner einrichten."
                          : "In den Sicherungsordner " + target.string() +
                                " kann nicht geschrieben werden: Schreibschutz und Rechte "
                                "prüfen oder mit vendrax setup einen anderen Ordner "
                                "einrichten.");
    }
    temporary.held = UniqueFd(::fcntl(temporary.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!temporary.held || ::flock(temporary.held.get(), LOCK_EX) != 0) return temporary;
    // Before the lock, the clean-up of another backup may have taken the
    // new file for a stale one and removed it: then make another.
    struct stat st;
    if (::fstat(temporary.fd.get(), &st) != 0 || st.st_nlink > 0) return temporary;
  }
}

// Where an archive stops being read: a far larger stream is no backup but
// a compressed bomb, whose reading alone would take minutes.
constexpr std::size_t maxUncompressedBytes = std::size_t{1} << 30;

// A backup archive read entry by entry, gzip or plain tar only (no filter
// that would start an outside program), with every failure and the size
// limits raised as ProcessingErrors naming the archive.
class ArchiveReader {
 public:
  explicit ArchiveReader(const fs::path& path)
      : path_(path), fd_(openArchiveFile(path)), a_(archiveLibrary().archive_read_new()) {
    if (!a_) throw ProcessingError(errorcode::illegalCall, "Archiv: der Speicher reicht nicht");
    archiveLibrary().archive_read_support_filter_gzip(a_.get());
    archiveLibrary().archive_read_support_format_tar(a_.get());
    if (archiveLibrary().archive_read_open_fd(a_.get(), fd_.get(), 65536) != ARCHIVE_OK) failure();
  }

  // The next entry's header; nullptr at the end.
  archive_entry* nextEntry() {
    archive_entry* entry = nullptr;
    const int r = archiveLibrary().archive_read_next_header(a_.get(), &entry);
    if (r == ARCHIVE_EOF) return nullptr;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) failure();
    checkTotal(0);
    // A size that cannot fit is refused before its data is decompressed.
    if (archiveLibrary().archive_entry_size_is_set(entry) &&
        archiveLibrary().archive_entry_size(entry) > 0) {
      checkTotal(static_cast<std::size_t>(archiveLibrary().archive_entry_size(entry)));
    }
    return entry;
  }

  // The entry's data, refused when it is larger than limit: by the size
  // its header gives before anything is read, or else once it is passed.
  std::string data(archive_entry* entry, std::size_t limit) {
    const auto tooMuch = [&] {
      throw ProcessingError(errorcode::pathFileAccessError,
                            "Lesen von " + path_.string() + ": " + entryName(entry) +
                                ": mehr als " + std::to_string(maxArchiveDataBytes) +
                                " Bytes Daten",
                            path_.string(),
                            "Das Archiv enthält mit " + entryName(entry) +
                                " mehr Daten, als eine Sicherung von Vendrax hat (höchstens " +
                                std::to_string(maxArchiveDataBytes >> 20) +
                                " MB): geben Sie eine Sicherung von Vendrax an.");
    };
    if (archiveLibrary().archive_entry_size_is_set(entry) &&
        static_cast<std::uintmax_t>(
            std::max<la_int64_t>(archiveLibrary().archive_entry_size(entry), 0)) > limit) {
      tooMuch();
    }
    std::string contents;
    readData([&](const char* bytes, std::size_t n) {
      if (contents.size() + n > limit) tooMuch();
      contents.append(bytes, n);
    });
    return contents;
  }

  // Reads past the entry's data, counting it against the limit.
  void skipData() {
    readData([](const char*, std::size_t) {});
  }

 private:
  template <typename Take>
  void readData(Take take) {
    char buffer[65536];
    for (;;) {
      const la_ssize_t n = archiveLibrary().archive_read_data(a_.get(), buffer, sizeof buffer);
      if (n < 0) failure();
      if (n == 0) return;
      read_ += static_cast<std::size_t>(n);
      checkTotal(0);
      take(buffer, static_cast<std::size_t>(n));
    }
  }

  void checkTotal(std::size_t more) {
    const auto stream = archiveLibrary().archive_filter_bytes(a_.get(), 0);
    const std::size_t total = std::max(read_, stream > 0 ? static_cast<std::size_t>(stream) : 0);
    if (more > maxUncompressedBytes || total > maxUncompressedBytes - more) {
      throw ProcessingError(errorcode::pathFileAccessError,
                            "Lesen von " + path_.string() +
                                ": mehr als 1 GiB entpackte Daten, das "
                                "Lesen wurde abgebrochen",
                            path_.string(),
                            "Das Archiv entpackt zu mehr als 1 GiB und ist keine Sicherung von "
                            "Vendrax: geben Sie eine Sicherung von Vendrax an.");
    }
  }

  // A system error (a full disk, a read error) is named as such; any other
  // is the archive's: damaged, cut short, or no backup at all.
  [[noreturn]] void failure() {
    const int err = archiveLibrary().archive_errno(a_.get());
    const char* why = archiveLibrary().archive_error_string(a_.get());
    const std::string library = why ? std::string(" (Meldung: ") + why + ")" : std::string();
    // The library reports a format error with a number of its own (EILSEQ,
    // EINVAL, -1); these are the system's.
    constexpr int systemErrors[] = {EIO, EACCES, EPERM, ENOENT, ENOMEM, EISDIR, ENXIO, ENODEV};
    if (std::find(std::begin(systemErrors), std::end(systemErrors), err) !=
        std::end(systemErrors)) {
      ProcessingError e = ProcessingError::fromErrno(err, "Lesen von", path_.string());
      throw ProcessingError(e.code(), e.what() + library, path_.string(), e.advice());
    }
    throw ProcessingError(errorcode::deviceIoError,
                          "Lesen von " + path_.string() +
                              ": das Archiv ist beschädigt, unvollständig oder keine Sicherung "
                              "von Vendrax" +
                              library,
                          path_.string(),
                          "Das Archiv ist beschädigt, unvollständig oder keine Sicherung von "
                          "Vendrax (vendrax-….tar.gz): geben Sie eine andere Sicherung an.");
  }

  fs::path path_;
  UniqueFd fd_;
  std::unique_ptr<archive, ArchiveReadFree> a_;
  std::size_t read_ = 0;
};

// Why an entry is not put back, or nullopt for a data file (or the
// archive's own root, whose name is empty). seen collects the names taken.
std::optional<SkippedBecause> reasonToSkip(archive_entry* entry, const std::string& name,
                                           std::set<std::string>& seen, RestoredSettings settings) {
  // The archive's own root ("./" of "tar -C dir .") is the data directory.
  if (name.empty() && archiveLibrary().archive_entry_filetype(entry) == AE_IFDIR)
    return std::nullopt;
  if (!isDosName(name)) return SkippedBecause::notDosName;
  if (archiveLibrary().archive_entry_filetype(entry) != AE_IFREG ||
      archiveLibrary().archive_entry_hardlink(entry) != nullptr) {
    return SkippedBecause::notRegularFile;
  }
  const std::string key = upperName(name);
  if (!seen.insert(key).second) return SkippedBecause::duplicate;
  if (key == upperName(std::string(logFileName))) return SkippedBecause::logKept;
  if (key == "VENDRAX.CFG" && settings == RestoredSettings::keep) {
    return SkippedBecause::settingsKept;
  }
  return std::nullopt;
}

}  // namespace

UniqueFd openArchiveFile(const fs::path& archive) {
  // Without blocking: a FIFO or a device must not hold the open.
  UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) fail(errno, "Öffnen von", archive);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail(errno, "Prüfen von", archive);
  if (!S_ISREG(st.st_mode)) {
    throw ProcessingError(errorcode::pathFileAccessError,
                          "Öffnen von " + archive.string() + ": keine gewöhnliche Datei",
                          archive.string(),
                          "Das Archiv " + archive.string() +
                              " ist keine gewöhnliche Datei (ein Ordner, eine Pipe oder ein "
                              "Gerät): geben Sie die Datei der Sicherung an (vendrax-….tar.gz).");
  }
  // A regular file reads the same either way; the flag goes so that the
  // library sees an ordinary descriptor.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

WrittenBackup writeBackupArchive(const fs::path& target, std::time_t now) {
  checkTarget(target);
  refuseReadOnlyWrite(target);
  removeStaleTemporaries(target);
  const std::vector<DataFile> files = dataFiles();

  const fs::path shownPath = target / archiveName(now, 1);
  TemporaryArchive temporary = createTemporary(target, shownPath);
  UniqueFd& fd = temporary.fd;
  const fs::path& temp = temporary.path;
  Sink sink{fd.get(), shownPath};
  WrittenBackup written;
  try {
    if (::fchmod(fd.get(), 0600) != 0) fail(errno, "Setzen der Rechte von", shownPath);
    std::unique_ptr<archive, ArchiveWriteFree> a(archiveLibrary().archive_write_new());
    if (!a) throw ProcessingError(errorcode::illegalCall, "Archiv: der Speicher reicht nicht");
    // No padding of the compressed stream to tape blocks.
    if (archiveLibrary().archive_write_set_format_ustar(a.get()) != ARCHIVE_OK ||
        archiveLibrary().archive_write_add_filter_gzip(a.get()) != ARCHIVE_OK ||
        archiveLibrary().archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
        archiveLibrary().archive_write_open(a.get(), &sink, nullptr, writeToSink, nullptr) !=
            ARCHIVE_OK) {
      archiveFailure(a.get(), sink, shownPath);
    }
    for (const DataFile& file : files) addFile(a.get(), sink, file.path, shownPath);
    if (archiveLibrary().archive_write_close(a.get()) != ARCHIVE_OK)
      archiveFailure(a.get(), sink, shownPath);
    if (const int injected = injectedFileFault(FileStep::sync, shownPath)) {
      fail(injected, "Festschreiben von", shownPath);
    }
    if (::fsync(fd.get()) != 0) fail(errno, "Festschreiben von", shownPath);
    if (const int err = fd.close()) fail(err, "Schließen von", shownPath);
    written.archive = publish(temp, target, now);
    written.files = files.size();
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  syncDirectory(target, written.archive);
  return written;
}

RestoreReport restoreBackupArchive(const fs::path& archivePath, RestoredSettings settings,
                                   const BeforeRestoreWrites& beforeWrites) {
  ArchiveReader reader(archivePath);
  FileSet files;
  RestoreReport report;
  std::set<std::string> seen;
  std::size_t kept = 0;
  std::optional<std::string> settingsText;
  while (archive_entry* entry = reader.nextEntry()) {
    const std::string name = entryName(entry);
    const std::optional<SkippedBecause> skip = reasonToSkip(entry, name, seen, settings);
    // A skipped entry, or the archive's root, is read past.
    if (skip || name.empty()) {
      reader.skipData();
      if (skip) report.skipped.push_back({name, *skip});
      continue;
    }
    const std::string contents =
        reader.data(entry, static_cast<std::size_t>(maxArchiveDataBytes) - kept);
    kept += contents.size();
    const bool isSettings = upperName(name) == "VENDRAX.CFG";
    if (isSettings) settingsText = contents;
    // The settings hold the password's hash: readable by the owner only.
    files.add(name, contents, archiveLibrary().archive_entry_mtime(entry),
              archiveLibrary().archive_entry_mtime_nsec(entry), isSettings);
    report.restored.push_back(name);
  }
  // The directory then holds the archive's files only: what the backup
  // would have taken and the archive lacks goes, but the log, and the
  // settings unless the archive's are taken. An archive without settings
  // never takes the current ones away: that would drop the password.
  std::set<std::string> stay = {upperName(std::string(logFileName))};
  const bool settingsTaken =
      std::any_of(report.restored.begin(), report.restored.end(),
                  [](const std::string& n) { return upperName(n) == "VENDRAX.CFG"; });
  if (settings == RestoredSettings::take && !settingsTaken) report.settingsNotInArchive = true;
  if (!settingsTaken) stay.insert("VENDRAX.CFG");
  report.removed = files.removeOthers(stay);
  // An archive without a single data file (the wrong one, one packed with
  // a folder, or settings and a log alone) would leave the directory empty
  // of data: nothing is done.
  const bool anyData =
      std::any_of(report.restored.begin(), report.restored.end(), [](const std::string& n) {
        const std::string u = upperName(n);
        return u != "VENDRAX.CFG" && u != upperName(std::string(logFileName));
      });
  if (!anyData && !report.removed.empty()) {
    report.removed.clear();
    report.noDataFile = true;
    return report;
  }
  if (beforeWrites && !beforeWrites(report, settingsText ? &*settingsText : nullptr)) {
    report.removed.clear();
    report.stopped = true;
    return report;
  }
  files.commit();
  return report;
}

}  // namespace vendrax
