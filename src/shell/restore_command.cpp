/*
 * Restores a backup archive into the data directory. The command line becomes a request, the
 * archive is tried, the directory is made if missing and then locked; under the lock, existing
 * data is refused or first saved to a safety archive before the files are put in place and
 * reported. The steps share the data directory set for the file layer, so it must be set before
 * the lock and any search for files. The status is 2 for wrong usage, 1 for a refusal, a failure
 * or entries passed over, and 0 otherwise.
 */
#include "shell/restore_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/cp437.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/unique_fd.h"
#include "services/backup_archive.h"
#include "shell/command_options.h"
#include "shell/new_directory.h"
#include "shell/settings.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

constexpr const char* commandName = "vendrax restore";
constexpr const char* restoreUsage =
    "Aufruf: vendrax restore ARCHIV [--data DIR] [--replace] [--settings]\n";

struct RestoreRequest {
  fs::path archive;
  // Stays the current directory when the options yield no data directory.
  fs::path dataDir = ".";
  bool replace = false;   // files in the data directory may be replaced
  bool settings = false;  // the archive's vendrax.cfg replaces the current one
};

// A name from the archive made safe for the terminal: the C0 and C1
// control characters (U+0000 to U+001F, U+007F to U+009F) and bytes that
// are no UTF-8 become "?".
std::string printable(const std::string& name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    // The length of the UTF-8 sequence by its first byte. 0 marks a byte that cannot start one: a
    // continuation byte (0x80 to 0xBF), 0xC0 and 0xC1, which could only begin overlong forms, and
    // 0xF5 upwards, beyond U+10FFFF.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. The bytes C2 9B give 2, then (2 << 6) | 0x1B = 0x9B, a C1 control character.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // A sequence cut off by the end of the name is invalid, which also keeps the loop from reading
    // past the end.
    bool valid = length > 0 && i + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid || code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      out += '?';
      // A control character is skipped whole and leaves one "?". After an invalid sequence only
      // its first byte is skipped, so the next one is tried as a new start: C3 followed by "A"
      // gives "?A".
      i += valid ? length : 1;
      continue;
    }
    out.append(name, i, length);
    i += length;
  }
  return out;
}

const char* reasonText(SkippedBecause reason) {
  switch (reason) {
    case SkippedBecause::notDosName:
      return "kein DOS-Dateiname im Datenverzeichnis";
    case SkippedBecause::notRegularFile:
      return "keine gewöhnliche Datei";
    case SkippedBecause::duplicate:
      return "mehrfach im Archiv";
    case SkippedBecause::settingsKept:
      return "Einstellungen nicht übernommen; übernehmen mit --settings";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

// An empty result means that the error and the usage text are already on err; the caller only has
// to return 2.
std::optional<RestoreRequest> parseRequest(const CommandArgs& args, std::ostream& err) {
  try {
    const CommandOptions options(args, {"--data"}, {"--replace", "--settings"}, 1);
    RestoreRequest request;
    if (const auto dir = options.dataDirectory()) request.dataDir = *dir;
    // Caught below, so a missing archive is reported with the usage text like other usage errors.
    if (options.operands().empty()) throw UsageError{"Welches Archiv? (ARCHIV fehlt)"};
    request.archive = options.operands()[0];
    request.replace = options.has("--replace");
    request.settings = options.has("--settings");
    return request;
  } catch (const UsageError& e) {
    reportUsageError(err, commandName, e, restoreUsage);
    return std::nullopt;
  }
}

// The archive can be opened: checked before anything is created.
void checkArchiveReadable(const fs::path& archive) {
  // The descriptor is closed again on return. The content is not read here, so a damaged archive
  // shows only during the restore itself.
  const UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ProcessingError::fromErrno(errno, "open", archive.string());
}

// Data files in the directory that a restore would mix with the archive's:
// any DOS-named file but the settings and the log.
bool holdsFilesToReplace() {
  for (const auto& entry : findDosFiles("*.*")) {
    // A directory holding just these two is restored into without --replace and without a safety
    // archive.
    if (entry.name != "VENDRAX.CFG" && entry.name != "VENDRAX.LOG") return true;
  }
  return false;
}

// Where the safety archive goes: the drive A folder of the settings, or
// the folder that holds the data directory.
fs::path safetyArchiveFolder(const fs::path& dataDir) {
  try {
    const Settings settings = loadSettings();
    if (const auto it = settings.drives.find('a'); it != settings.drives.end()) {
      const fs::path folder = it->second;
      // A relative drive folder lies in the data directory, not in the current one.
      return folder.is_absolute() ? folder : dataDir / folder;
    }
  } catch (const SettingsError&) {
    // Unreadable settings name no drive: the archive goes beside the data.
  }
  std::error_code ec;
  // Made absolute and normalised because "." or "daten" has no usable parent of its own.
  const fs::path absolute = fs::absolute(dataDir, ec).lexically_normal();
  fs::path parent = absolute.parent_path();
  // A path ending in "/" has an empty file name, and its first parent is the directory itself:
  // "/srv/daten/" gives "/srv/daten", and only the second step gives "/srv". The default "." ends
  // up in this form too.
  if (absolute.filename().empty()) parent = parent.parent_path();
  return parent.empty() ? fs::path("/") : parent;
}

// Takes a copy to raise to capitals, so the name matches in any case. The cast is needed because
// toupper is undefined for negative char values.
bool isSettingsFile(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "VENDRAX.CFG";
}

void printReport(const RestoreRequest& request, const RestoreReport& report, bool hadSettings,
                 bool safetyWritten, std::ostream& out, std::ostream& err) {
  for (const auto& name : report.restored) out << "wiederhergestellt: " << name << "\n";
  for (const auto& name : report.removed) out << "entfernt: " << printable(name) << "\n";
  for (const auto& skipped : report.skipped) {
    // Settings that were kept are a normal outcome and go to out; entries passed over for another
    // reason are errors and go to err.
    std::ostream& stream = skipped.reason == SkippedBecause::settingsKept ? out : err;
    stream << "übersprungen: " << printable(skipped.name) << " (" << reasonText(skipped.reason)
           << ")\n";
    if (skipped.reason == SkippedBecause::settingsKept) {
      stream << (hadSettings ? "Die bisherigen Einstellungen bleiben.\n"
                             : "Das Datenverzeichnis hat damit keine Einstellungen (kein Inhaber, "
                               "kein Paßwort); einrichten mit vendrax setup.\n");
    }
  }
  bool settingsRestored = false;
  for (const auto& name : report.restored) {
    if (isSettingsFile(name)) settingsRestored = true;
  }
  if (settingsRestored) {
    std::string printer;
    try {
      // Read again from the data directory, where the archive's settings now stand, so the user
      // sees which printer setting came with them.
      printer = loadSettings().printer;
    } catch (const SettingsError& e) {
      err << commandName << ": Die Einstellungen aus dem Archiv sind fehlerhaft: " << e.what()
          << "\n";
    }
    out << "Druckerausgabe aus dem Archiv: printer = "
        << (printer.empty() ? "pdf (Vorgabe)" : cp437ToUtf8(printer)) << "\n";
  }
  out << report.restored.size() << " Dateien aus " << request.archive.string() << " nach "
      << request.dataDir.string() << " wiederhergestellt.\n";
  if (!report.removed.empty()) {
    // The hint at the safety archive is given only when this run wrote one.
    out << report.removed.size() << " Dateien entfernt, die das Archiv nicht enthält"
        << (safetyWritten ? "; sie stehen in der Sicherung des bisherigen Stands.\n" : ".\n");
  }
  // hadSettings describes the time before the restore, so it tells kept settings from a directory
  // that has none.
  if (report.settingsNotInArchive) {
    out << (hadSettings
                ? "Das Archiv enthält keine Einstellungen (vendrax.cfg); die jetzigen wurden "
                  "behalten, mit Inhaber und Paßwort. Ändern mit vendrax setup.\n"
                : "Das Archiv enthält keine Einstellungen (vendrax.cfg), und das "
                  "Datenverzeichnis hat keine (kein Inhaber, kein Paßwort); einrichten mit "
                  "vendrax setup.\n");
  }
}

// The restore in the locked directory: the refusal of a directory with
// data, the safety archive, the files.
int restoreLocked(const RestoreRequest& request, std::ostream& out, std::ostream& err) {
  bool safetyWritten = false;
  // The order matters: refuse first, then save the present state, then touch the files. An empty
  // directory skips both the refusal and the safety archive.
  if (holdsFilesToReplace()) {
    if (!request.replace) {
      err << commandName << ": Das Datenverzeichnis " << request.dataDir.string()
          << " enthält schon Daten; nichts wiederhergestellt. Mit --replace werden sie ersetzt "
             "(vorher wird eine Sicherung des bisherigen Stands geschrieben).\n";
      return 1;
    }
    const fs::path folder = safetyArchiveFolder(request.dataDir);
    try {
      const fs::path safety = writeBackupArchive(folder, std::time(nullptr)).archive;
      out << "Sicherung des bisherigen Stands: " << safety.string() << "\n";
      safetyWritten = true;
    } catch (const ProcessingError& e) {
      // Without the safety archive the files to be replaced would be lost, so a failure here ends
      // the command before the restore begins.
      err << commandName << ": Die Sicherung des bisherigen Stands nach " << folder.string()
          << " ist fehlgeschlagen; nichts wiederhergestellt: " << processingErrorText(e) << "\n";
      return 1;
    }
  }
  // Asked before the restore, which may itself bring in a settings file and so change the answer.
  const bool hadSettings = findDosFile(std::string(settingsFileName)).has_value();
  const RestoreReport report = restoreBackupArchive(
      request.archive, request.settings ? RestoredSettings::take : RestoredSettings::keep);
  if (report.noDataFile) {
    // Names each entry with its reason, so the user can see why nothing in the archive was usable.
    for (const auto& skipped : report.skipped) {
      err << "übersprungen: " << printable(skipped.name) << " (" << reasonText(skipped.reason)
          << ")\n";
    }
    err << commandName << ": Das Archiv " << request.archive.string()
        << " enthält keine Datendatei des Datenverzeichnisses; nichts wiederhergestellt, nichts "
           "entfernt. Geben Sie eine Sicherung von Vendrax an (vendrax-….tar.gz).\n";
    return 1;
  }
  printReport(request, report, hadSettings, safetyWritten, out, err);
  // Entries passed over give status 1 although the other files were restored, so that a script
  // notices the gap. Settings kept on purpose do not count: an archive with only vendrax.cfg
  // skipped this way gives 0, one with a duplicate entry gives 1.
  bool passedOver = false;
  for (const auto& skipped : report.skipped) {
    if (skipped.reason != SkippedBecause::settingsKept) passedOver = true;
  }
  return passedOver ? 1 : 0;
}

// The German line for a failure: reading the archive, or writing the files.
void reportFailure(const RestoreRequest& request, const ProcessingError& e, std::ostream& err) {
  // The file named in the error selects the message: the journal, the archive, or else the writing
  // of the data. The paths are compared as text, so an error must carry the same spelling as the
  // request to be recognised.
  err << commandName << ": ";
  const fs::path journal = dataDirectory() / std::string(fileSetJournalName);
  if (e.file() == journal.string()) {
    // The lock found a journal it cannot finish: it stays for the user.
    err << "Eine unterbrochene Wiederherstellung kann nicht abgeschlossen werden; nichts "
           "wiederhergestellt: "
        << processingErrorText(e) << "\n";
    return;
  }
  if (e.file() == request.archive.string()) {
    err << "Das Archiv " << request.archive.string() << " kann nicht gelesen werden";
  } else {
    err << "Die Dateien können nicht ins Datenverzeichnis " << request.dataDir.string()
        << " geschrieben werden";
  }
  struct stat st;
  // A journal still there means that the files were already being put in place, so the text must
  // not claim that nothing was restored. lstat looks at the name itself and follows no link.
  if (::lstat(journal.c_str(), &st) == 0) {
    err << "; die Wiederherstellung wurde unterbrochen, der nächste Start von Vendrax schließt sie "
           "ab: ";
  } else {
    err << "; nichts wiederhergestellt: ";
  }
  err << processingErrorText(e) << "\n";
}

}  // namespace

int runRestoreCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  const std::optional<RestoreRequest> request = parseRequest(args, err);
  if (!request) return 2;
  try {
    // Tried before the directory is made, so a mistyped archive name creates no folder.
    checkArchiveReadable(request->archive);
  } catch (const ProcessingError& e) {
    err << commandName << ": Das Archiv " << request->archive.string()
        << " kann nicht gelesen werden; nichts wiederhergestellt: " << processingErrorText(e)
        << "\n";
    return 1;
  }
  // Nothing of a failed restore stays: the folders it made go again (only
  // when empty).
  std::error_code ec;
  // Lives until the function returns; unless keep() was called, its destructor then removes the
  // folders made here that are still empty.
  NewDirectory directory(request->dataDir, ec);
  if (ec) {
    const std::string dir = request->dataDir.string();
    // Not thrown, only built so that processingErrorText can word the system error like the other
    // failures.
    const ProcessingError e(errorCodeFromErrno(ec.value()), "create " + dir + ": " + ec.message(),
                            dir);
    err << commandName << ": Das Datenverzeichnis " << dir
        << " kann nicht angelegt werden; prüfen Sie den Namen und die Rechte des Ordners "
           "darüber, oder wählen Sie mit --data ein anderes Verzeichnis: "
        << processingErrorText(e) << "\n";
    return 1;
  }
  // The lock, the file search and the settings take no directory of their own and rely on this
  // one.
  setDataDirectory(request->dataDir);
  // Stays 1 when an exception ends the restore, as the handlers below only report.
  int status = 1;
  try {
    const InterruptedFileSet interrupted = lockDataDirectory();
    // The lock may have found an interrupted restore; the user hears of it before the new one
    // starts.
    if (!interrupted.notice().empty()) out << interrupted.notice() << "\n";
    status = restoreLocked(*request, out, err);
  } catch (const DataDirectoryInUse& e) {
    err << commandName << ": " << e.what() << " Es wurde nichts wiederhergestellt.\n";
  } catch (const ProcessingError& e) {
    reportFailure(*request, e, err);
  }
  unlockDataDirectory();
  // After status 1 the folders are not kept, but one that already holds restored files stays,
  // because only empty folders are removed.
  if (status == 0) directory.keep();
  return status;
}

}  // namespace vendrax
