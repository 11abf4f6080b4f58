#include "platform/file_set.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// Version 1 holds renames only; version 2 also removals, which a program
// that knows only version 1 refuses instead of leaving them undone. A set
// without removals still writes version 1.
constexpr std::string_view journalHeader = "vendrax-journal 1";
constexpr std::string_view journalHeaderWithRemovals = "vendrax-journal 2";
constexpr std::string_view journalEnd = "end";
// A removal's line: the tag, the inode of the file to remove and its name.
constexpr std::string_view removalTag = "remove";
// A journal of far more files than any data directory holds is damaged.
constexpr std::size_t maxJournalBytes = std::size_t{64} << 20;

[[noreturn]] void fail(int errnum, const char* operation, const fs::path& file) {
  throw ProcessingError::fromErrno(errnum, operation, file.string());
}

std::string upperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void writeAll(int fd, std::string_view bytes, const fs::path& file) {
  if (const int injected = injectedFileFault(FileStep::write, file))
    fail(injected, "Schreiben von", file);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "Schreiben von", file);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

UniqueFd openDirectory(const fs::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) fail(errno, "Öffnen von", dir);
  return fd;
}

// File systems that cannot flush a directory say so with EINVAL.
void syncDirectory(const fs::path& dir) {
  if (const int injected = injectedFileFault(FileStep::directorySync, dir)) {
    fail(injected, "Festschreiben von", dir);
  }
  const UniqueFd fd = openDirectory(dir);
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
    fail(errno, "Festschreiben von", dir);
}

// A new temporary file in dir: its descriptor and name.
UniqueFd createTemporary(const fs::path& dir, std::string& name, const fs::path& target) {
  TemporaryFile made = createTemporaryIn(dir, target);
  name = made.path.filename().string();
  return std::move(made.fd);
}

// A rename of a new file (temp) over its target, or, with an empty temp,
// the removal of the target, the file with that inode.
struct JournalEntry {
  std::string temp;
  ino_t inode = 0;
  std::string target;
  bool removal() const { return temp.empty(); }
};

std::string journalText(const std::vector<JournalEntry>& entries) {
  const bool removals = std::any_of(entries.begin(), entries.end(),
                                    [](const JournalEntry& e) { return e.removal(); });
  std::string text = std::string(removals ? journalHeaderWithRemovals : journalHeader) + "\n";
  for (const auto& e : entries) {
    text += (e.removal() ? std::string(removalTag) : e.temp) + "\t" + std::to_string(e.inode) +
            "\t" + e.target + "\n";
  }
  return text + std::string(journalEnd) + "\n";
}

// An inode number: decimal digits only.
bool parseInode(const std::string& text, ino_t& inode) {
  if (text.empty() || text.size() > 20 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  inode = static_cast<ino_t>(std::strtoull(text.c_str(), nullptr, 10));
  return true;
}

// A journal the program cannot trust is left as it is, with nothing
// renamed: the user decides, with the backup at hand.
[[noreturn]] void untrustedJournal(const fs::path& journal, const std::string& why) {
  throw ProcessingError(
      errorcode::pathFileAccessError, "Lesen von " + journal.string() + ": " + why,
      journal.string(),
      "Die Datei " + std::string(fileSetJournalName) +
          " einer unterbrochenen Wiederherstellung ist beschädigt oder stammt nicht von diesem "
          "Benutzer; es wurde nichts umbenannt und nichts entfernt. Entfernen Sie die Datei und "
          "spielen Sie die letzte Sicherung mit vendrax restore --replace zurück.");
}

std::vector<JournalEntry> parseJournal(const std::string& text, const fs::path& file) {
  const auto damaged = [&] { untrustedJournal(file, "beschädigt"); };
  std::set<std::string> temps;
  std::set<std::string> targets;  // upper-case names of the renames' targets
  std::set<std::string> renamed;  // the renames' targets as spelt
  std::set<std::string> removed;  // the removals' targets as spelt
  std::vector<JournalEntry> entries;
  std::size_t pos = 0;
  const auto nextLine = [&](std::string_view& line) {
    const auto end = text.find('\n', pos);
    if (end == std::string::npos) return false;
    line = std::string_view(text).substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || (line != journalHeader && line != journalHeaderWithRemovals)) damaged();
  const bool removals = line == journalHeaderWithRemovals;
  for (;;) {
    if (!nextLine(line)) damaged();
    if (line == journalEnd) break;
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) damaged();
    JournalEntry e;
    const std::string first(line.substr(0, tab1));
    e.target = std::string(line.substr(tab2 + 1));
    if (!parseInode(std::string(line.substr(tab1 + 1, tab2 - tab1 - 1)), e.inode) ||
        !isDosName(e.target)) {
      damaged();
    }
    // Only the names a file set writes: temporary files and DOS names of
    // this directory, each once (no path, no dot name, no link elsewhere).
    // A removal names a file by its real spelling, which may differ from a
    // rename's target in case only (a second spelling of a data file); the
    // log is never removed.
    if (first == removalTag) {
      if (!removals || upperName(e.target) == upperName(logFileName) ||
          !removed.insert(e.target).second) {
        damaged();
      }
    } else {
      e.temp = first;
      if (!isTemporaryFileName(e.temp) || !temps.insert(e.temp).second ||
          !targets.insert(upperName(e.target)).second) {
        damaged();
      }
      renamed.insert(e.target);
    }
    entries.push_back(std::move(e));
  }
  if (pos != text.size()) damaged();
  for (const auto& name : removed) {
    if (renamed.count(name) != 0) damaged();
  }
  return entries;
}

// Stores the journal under its name, all or nothing; the directory entry
// is flushed by the caller once the set counts as committed.
void storeJournal(const fs::path& dir, const std::vector<JournalEntry>& entries) {
  const fs::path journal = dir / std::string(fileSetJournalName);
  std::string tempName;
  UniqueFd fd = createTemporary(dir, tempName, journal);
  const fs::path temp = dir / tempName;
  try {
    writeAll(fd.get(), journalText(entries), journal);
    if (const int injected = injectedFileFault(FileStep::sync, journal)) {
      fail(injected, "Festschreiben von", journal);
    }
    if (::fsync(fd.get()) != 0) fail(errno, "Festschreiben von", journal);
    if (const int err = fd.close()) fail(err, "Schließen von", journal);
    if (const int injected = injectedFileFault(FileStep::rename, journal)) {
      fail(injected, "Umbenennen nach", journal);
    }
    if (::rename(temp.c_str(), journal.c_str()) != 0) fail(errno, "Umbenennen nach", journal);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

// A new file the journal cannot rename into place: the advice names what
// stands under the target's name and what to do. The data files stay as
// they are until then; the next lock of the directory tries again.
[[noreturn]] void renameBlocked(int errnum, const fs::path& target) {
  struct stat st;
  const bool folder = ::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  const std::string name = target.filename().string();
  throw ProcessingError(
      errorCodeFromErrno(errnum),
      "Umbenennen nach " + target.string() + ": " + systemErrorText(errnum), target.string(),
      "Die neue Datei " + name + " kann nicht an ihren Platz, weil " +
          (folder ? "dort ein Ordner " + name + " steht"
           : isDiskFull(errnum)
               ? std::string("der Datenträger voll ist")
               : "der Name " + name + " nicht frei ist (" + systemErrorText(errnum) + ")") +
          ": " +
          (folder ? "nehmen Sie den Ordner aus dem Datenverzeichnis"
           : isDiskFull(errnum)
               ? std::string("schaffen Sie Platz")
               : "prüfen Sie " + name + " und die Rechte des Datenverzeichnisses") +
          " und starten Sie Vendrax erneut; dann wird die unterbrochene Wiederherstellung "
          "abgeschlossen. Bis dahin bleiben die Dateien, wie sie sind.");
}

// The renames of a stored journal, then its removals (after every rename,
// so that a set is taken back only while no old file is gone), then the
// journal's removal. A journal just stored (fresh) has no rename done yet.
void applyJournal(const fs::path& dir, const std::vector<JournalEntry>& entries,
                  bool fresh = false) {
  for (const auto& e : entries) {
    if (e.removal()) continue;
    const fs::path temp = dir / e.temp;
    const fs::path target = dir / e.target;
    struct stat st;
    if (!fresh && ::lstat(temp.c_str(), &st) != 0) continue;  // renamed already
    if (const int injected = injectedFileFault(FileStep::rename, target)) {
      fail(injected, "Umbenennen nach", target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) renameBlocked(errno, target);
  }
  syncDirectory(dir);
  bool removedAny = false;
  for (const auto& e : entries) {
    if (!e.removal()) continue;
    const fs::path target = dir / e.target;
    // Only the file the journal means: gone already, or (where the file
    // system ignores case) the new file a rename put under that name, stays.
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || st.st_ino != e.inode || !S_ISREG(st.st_mode)) {
      continue;
    }
    if (const int injected = injectedFileFault(FileStep::remove, target)) {
      fail(injected, "Entfernen von", target);
    }
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) fail(errno, "Entfernen von", target);
    removedAny = true;
  }
  if (removedAny) syncDirectory(dir);
  const fs::path journal = dir / std::string(fileSetJournalName);
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) fail(errno, "Entfernen von", journal);
  // Every file is in place: a journal that a crash brings back finds
  // nothing left to do, so a failed flush is no failure of the set.
  try {
    syncDirectory(dir);
  } catch (const ProcessingError& e) {
    logWarning(std::string("alle Dateien sind ersetzt, aber das Verzeichnis ") + dir.string() +
               " konnte nicht auf den Datenträger geschrieben werden; prüfen Sie den "
               "Datenträger (Meldung: " +
               e.what() + ")");
  }
}

}  // namespace

FileSet::FileSet() : dir_(dataDirectory()) {
  refuseReadOnlyWrite(dir_);
  std::error_code ec;
  fs::directory_iterator it(dir_, ec);
  if (ec) fail(ec.value(), "Lesen von", dir_);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) fail(ec.value(), "Lesen von", dir_);
    const std::string name = it->path().filename().string();
    if (isDosName(name)) names_[upperName(name)].push_back(name);
  }
  if (ec) fail(ec.value(), "Lesen von", dir_);
  // The first in byte order wins where several spellings exist.
  for (auto& [upper, spellings] : names_) std::sort(spellings.begin(), spellings.end());
}

FileSet::~FileSet() {
  if (committed_) return;
  for (const auto& f : files_) ::unlink((dir_ / f.temp).c_str());
}

std::vector<std::string> FileSet::removeOthers(const std::set<std::string>& kept) {
  std::set<std::string> written;
  for (const auto& f : files_) written.insert(f.target);
  struct stat dirStat;
  if (::stat(dir_.c_str(), &dirStat) != 0) fail(errno, "Prüfen von", dir_);
  std::vector<std::string> names;
  for (const auto& [upper, spellings] : names_) {
    if (kept.count(upper) != 0 || upper == upperName(logFileName)) continue;
    for (const auto& name : spellings) {
      if (written.count(name) != 0) continue;
      const fs::path path = dir_ / name;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) continue;
        fail(errno, "Prüfen von", path);
      }
      // What a backup leaves out (folders, links, devices) stays.
      if (!S_ISREG(st.st_mode)) continue;
      // The next lock of the directory removes only such a file: one name,
      // this user's (or the directory owner's), and no write protection.
      if (st.st_nlink != 1) {
        throw ProcessingError(
            errorcode::pathFileAccessError,
            "Entfernen von " + path.string() + ": die Datei hat mehrere Namen", path.string(),
            "Die Datei " + name +
                " fehlt im Archiv und hat noch einen zweiten Namen (harte Verknüpfung): "
                "entfernen Sie einen der beiden Namen und spielen Sie die Sicherung noch einmal "
                "zurück.");
      }
      if ((st.st_uid != ::geteuid() && st.st_uid != dirStat.st_uid) ||
          ::access(path.c_str(), W_OK) != 0) {
        throw ProcessingError(
            errorCodeFromErrno(EACCES),
            "Entfernen von " + path.string() +
                ": schreibgeschützt oder Datei eines anderen Benutzers",
            path.string(),
            "Die Datei " + name +
                " fehlt im Archiv und ist schreibgeschützt oder gehört einem anderen Benutzer: "
                "heben Sie den Schreibschutz auf oder nehmen Sie die Datei aus dem "
                "Datenverzeichnis und spielen Sie die Sicherung noch einmal zurück.");
      }
      removals_.push_back({name, st.st_ino});
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::string* FileSet::realName(std::string_view name) const {
  const auto it = names_.find(upperName(name));
  if (it == names_.end()) return nullptr;
  for (const auto& spelling : it->second) {
    if (spelling == name) return &spelling;
  }
  return &it->second.front();
}

void FileSet::add(std::string_view name, std::string_view contents, std::time_t mtime,
                  long mtimeNsec, bool ownerOnly) {
  if (!isDosName(name)) {
    throw ProcessingError(errorcode::illegalCall, "kein DOS-Dateiname: " + std::string(name));
  }
  const std::string* real = realName(name);
  const fs::path target = dir_ / (real ? *real : std::string(name));
  if (!added_.insert(upperName(name)).second) {
    throw ProcessingError(errorcode::illegalCall,
                          "zweimal in einem Satz von Dateien: " + target.string(), target.string());
  }
  struct stat old;
  const bool replaces = real && ::lstat(target.c_str(), &old) == 0;
  if (replaces && !S_ISREG(old.st_mode)) {
    throw ProcessingError(errorcode::pathFileAccessError,
                          "Ersetzen von " + target.string() + ": keine gewöhnliche Datei",
                          target.string(),
                          "Unter dem Namen " + target.filename().string() +
                              " steht im Datenverzeichnis keine gewöhnliche Datei (ein Ordner, "
                              "eine Verknüpfung oder ein Gerät): nehmen Sie sie heraus und "
                              "wiederholen Sie den Vorgang.");
  }
  // A rename ignores the old file's own rights: a write-protected file
  // refuses the change as an ordinary write would.
  if (replaces && ::access(target.c_str(), W_OK) != 0) fail(errno, "Schreiben von", target);

  NewFile file{target.filename().string(), {}};
  UniqueFd fd = createTemporary(dir_, file.temp, target);
  files_.push_back(file);
  struct stat made;
  if (::fstat(fd.get(), &made) != 0) fail(errno, "Prüfen von", dir_ / file.temp);
  files_.back().inode = made.st_ino;
  if (!newModeKnown_) {
    newMode_ = newFileMode();
    newModeKnown_ = true;
  }
  const mode_t mode = ownerOnly ? 0600 : replaces ? (old.st_mode & 07777) : newMode_;
  // The temporary file is created readable and writable by its owner, less
  // the umask: a change only where the file is to have other rights.
  if (mode != (newMode_ & 0600) && ::fchmod(fd.get(), mode) != 0)
    fail(errno, "Setzen der Rechte von", target);
  writeAll(fd.get(), contents, target);
  const struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, mtimeNsec}};
  if (::futimens(fd.get(), times) != 0) fail(errno, "Setzen der Zeit von", target);
  if (const int err = fd.close()) fail(err, "Schließen von", target);
  if (!real) names_[upperName(name)].push_back(std::string(name));
}

void FileSet::commit() {
  if (files_.empty() && removals_.empty()) return;
  // One flush of the file system for all the new files: a file at a time
  // would cost a disk round trip each.
  {
    const UniqueFd dir = openDirectory(dir_);
    for (const auto& f : files_) {
      if (const int injected = injectedFileFault(FileStep::sync, dir_ / f.target)) {
        fail(injected, "Festschreiben von", dir_ / f.target);
      }
    }
    if (::syncfs(dir.get()) != 0) fail(errno, "Festschreiben von", dir_);
  }
  std::vector<JournalEntry> entries;
  entries.reserve(files_.size());
  for (const auto& f : files_) entries.push_back({f.temp, f.inode, f.target});
  for (const auto& r : removals_) entries.push_back({{}, r.inode, r.target});
  storeJournal(dir_, entries);
  // From here on the journal stands for the new files: they are no longer
  // removed on a failure, and the next lock of the directory finishes them.
  committed_ = true;
  // The journal on disk before the first rename.
  syncDirectory(dir_);
  applyJournal(dir_, entries, true);
}

namespace {

// Who may own the files a journal names: this user, or the directory's
// owner (a file system without owners, such as a DOS one, shows that owner
// for every file); never another user in a directory others may write to.
struct JournalOwners {
  uid_t user;
  uid_t directoryOwner;
  bool allowed(uid_t uid) const { return uid == user || uid == directoryOwner; }
};

// The journal's text, or nullopt when there is none. Only a regular file
// of an allowed owner, within maxJournalBytes, is read.
std::optional<std::string> readJournal(const fs::path& journal, const JournalOwners& owners) {
  UniqueFd fd(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) untrustedJournal(journal, "eine symbolische Verknüpfung");
    fail(errno, "Öffnen von", journal);
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail(errno, "Prüfen von", journal);
  if (!S_ISREG(st.st_mode)) untrustedJournal(journal, "keine gewöhnliche Datei");
  if (!owners.allowed(st.st_uid)) untrustedJournal(journal, "Datei eines anderen Benutzers");
  if (static_cast<std::size_t>(st.st_size) > maxJournalBytes) {
    untrustedJournal(journal, "beschädigt");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "Lesen von", journal);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxJournalBytes) break;
  }
  return text;
}

// True when st is the file a journal entry means: a regular file of an
// allowed owner with the journal's inode and no other name.
bool isJournalsFile(const struct stat& st, const JournalEntry& e, const JournalOwners& owners) {
  return S_ISREG(st.st_mode) && st.st_ino == e.inode && st.st_nlink == 1 &&
         owners.allowed(st.st_uid);
}

// How far the set got, counted into result; true when a change is in place
// already (a new file renamed, or a file removed), which is no longer taken
// back. A file still to be renamed or removed that is not the one the set
// chose makes the journal untrusted.
bool takeStockOfJournal(const fs::path& dir, const fs::path& journal,
                        const std::vector<JournalEntry>& entries, const JournalOwners& owners,
                        InterruptedFileSet& result) {
  bool anyInPlace = false;
  for (const auto& e : entries) {
    struct stat st;
    if (e.removal()) {
      ++result.removed;
      if (::lstat((dir / e.target).c_str(), &st) != 0) {
        if (errno != ENOENT) fail(errno, "Prüfen von", dir / e.target);
        anyInPlace = true;
      } else if (!isJournalsFile(st, e, owners)) {
        untrustedJournal(journal, e.target + " ist nicht die Datei, die das Journal entfernt");
      }
      continue;
    }
    ++result.files;
    if (::lstat((dir / e.temp).c_str(), &st) == 0) {
      if (!isJournalsFile(st, e, owners)) {
        untrustedJournal(journal, e.temp + " ist nicht die Datei, die das Journal nennt");
      }
      continue;
    }
    if (::lstat((dir / e.target).c_str(), &st) == 0 && st.st_ino == e.inode) {
      anyInPlace = true;
    } else {
      result.missing.push_back(e.target);
    }
  }
  return anyInPlace;
}

// Nothing renamed and nothing removed yet while a new file is missing: the
// new files and the journal go, and the old files stay.
void rollBackJournal(const fs::path& dir, const fs::path& journal,
                     const std::vector<JournalEntry>& entries) {
  for (const auto& e : entries) {
    if (!e.removal()) ::unlink((dir / e.temp).c_str());
  }
  if (::unlink(journal.c_str()) != 0) fail(errno, "Entfernen von", journal);
  syncDirectory(dir);
}

}  // namespace

InterruptedFileSet finishInterruptedFileSet() {
  const fs::path dir = dataDirectory();
  const fs::path journal = dir / std::string(fileSetJournalName);
  InterruptedFileSet result;
  struct stat dirStat;
  if (::stat(dir.c_str(), &dirStat) != 0) fail(errno, "Prüfen von", dir);
  const JournalOwners owners{::geteuid(), dirStat.st_uid};
  const std::optional<std::string> text = readJournal(journal, owners);
  if (!text) return result;
  const std::vector<JournalEntry> entries = parseJournal(*text, journal);
  const bool anyInPlace = takeStockOfJournal(dir, journal, entries, owners, result);
  if (result.missing.empty()) {
    applyJournal(dir, entries);
    result.outcome = InterruptedFileSet::Outcome::finished;
  } else if (!anyInPlace) {
    rollBackJournal(dir, journal, entries);
    result.outcome = InterruptedFileSet::Outcome::rolledBack;
  } else {
    applyJournal(dir, entries);
    result.outcome = InterruptedFileSet::Outcome::incomplete;
  }
  logWarning(result.notice());
  return result;
}

std::string InterruptedFileSet::notice() const {
  const std::string count = std::to_string(files);
  switch (outcome) {
    case Outcome::none:
      return {};
    case Outcome::finished:
      return "Eine unterbrochene Wiederherstellung wurde abgeschlossen: alle " + count +
             " Dateien aus dem Archiv sind jetzt im Datenverzeichnis" +
             (removed == 0 ? std::string()
                           : "; " + std::to_string(removed) +
                                 " Dateien, die das Archiv nicht enthält, sind entfernt") +
             ".";
    case Outcome::rolledBack:
      return "Eine unterbrochene Wiederherstellung wurde zurückgenommen (" +
             std::to_string(missing.size()) +
             " neue Dateien fehlten); das Datenverzeichnis ist unverändert.";
    case Outcome::pending:
      return "Nur lesen: Eine Wiederherstellung wurde unterbrochen und kann in dieser Kopie nicht "
             "abgeschlossen werden; die Daten können teils alt, teils neu sein. Der nächste Start, "
             "der schreiben darf, schließt sie ab.";
    case Outcome::incomplete: {
      std::string names;
      for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
      return "Eine unterbrochene Wiederherstellung konnte nicht ganz abgeschlossen werden: es "
             "fehlen die neuen Dateien " +
             names + "; diese sind noch alt. Bitte die Sicherung noch einmal zurückspielen.";
    }
  }
  return {};
}

}  // namespace vendrax
