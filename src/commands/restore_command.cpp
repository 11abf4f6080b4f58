#include "commands/restore_command.h"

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

#include "commands/command_options.h"
#include "platform/cp437.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/unique_fd.h"
#include "services/backup_archive.h"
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
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = length > 0 && i + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid || code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      out += '?';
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
    case SkippedBecause::logKept:
      return "das Protokoll des Datenverzeichnisses bleibt";
  }
  return "";
}

std::optional<RestoreRequest> parseRequest(const CommandArgs& args, std::ostream& err) {
  try {
    const CommandOptions options(args, {"--data"}, {"--replace", "--settings"}, 1);
    RestoreRequest request;
    if (const auto dir = options.dataDirectory()) request.dataDir = *dir;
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

// Skipped entries that are no fault of the archive: the kept settings and
// the kept log.
bool isKeptOnPurpose(SkippedBecause reason) {
  return reason == SkippedBecause::settingsKept || reason == SkippedBecause::logKept;
}

// The archive's settings read by the reader the program starts with (which
// checks the printer setting too); the German reason when it refuses them.
std::optional<std::string> settingsFault(const std::string& text, const fs::path& archive) {
  const std::string file = archive.string() + ": " + std::string(settingsFileName);
  if (text.size() > maxSettingsFileSize) {
    return file + " ist größer als " + std::to_string(maxSettingsFileSize) + " Bytes";
  }
  try {
    parseSettings(text, file);
  } catch (const SettingsError& e) {
    return e.what();
  }
  return std::nullopt;
}

// Data files in the directory that a restore would mix with the archive's:
// any DOS-named file but the settings and the log.
bool holdsFilesToReplace() {
  for (const auto& entry : findDosFiles("*.*")) {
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
      return folder.is_absolute() ? folder : dataDir / folder;
    }
  } catch (const SettingsError&) {
    // Unreadable settings name no drive: the archive goes beside the data.
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(dataDir, ec).lexically_normal();
  fs::path parent = absolute.parent_path();
  if (absolute.filename().empty()) parent = parent.parent_path();
  return parent.empty() ? fs::path("/") : parent;
}

bool isSettingsFile(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "VENDRAX.CFG";
}

void printReport(const RestoreRequest& request, const RestoreReport& report, bool hadSettings,
                 bool safetyWritten, std::ostream& out, std::ostream& err) {
  for (const auto& name : report.restored) out << "wiederhergestellt: " << name << "\n";
  for (const auto& name : report.removed) out << "entfernt: " << printable(name) << "\n";
  for (const auto& skipped : report.skipped) {
    std::ostream& stream = isKeptOnPurpose(skipped.reason) ? out : err;
    stream << "übersprungen: " << printable(skipped.name) << " (" << reasonText(skipped.reason)
           << ")\n";
    if (skipped.reason == SkippedBecause::settingsKept) {
      stream << "Die bisherigen Einstellungen bleiben.\n";
    }
  }
  bool settingsRestored = false;
  for (const auto& name : report.restored) {
    if (isSettingsFile(name)) settingsRestored = true;
  }
  if (settingsRestored) {
    // Checked before anything was written: they read as they did then.
    const Settings settings = loadSettings();
    if (!hadSettings) {
      out << "Das Datenverzeichnis hatte keine Einstellungen: die des Archivs sind übernommen"
          << (settings.date.empty() ? std::string(" (ohne Arbeitsdatum)")
                                    : " (Arbeitsdatum " + settings.date + ")")
          << ".\n";
    }
    out << "Druckerausgabe aus dem Archiv: printer = "
        << (settings.printer.empty() ? "pdf (Vorgabe)" : cp437ToUtf8(settings.printer)) << "\n";
  }
  out << report.restored.size() << " Dateien aus " << request.archive.string() << " nach "
      << request.dataDir.string() << " wiederhergestellt.\n";
  if (!report.removed.empty()) {
    out << report.removed.size() << " Dateien entfernt, die das Archiv nicht enthält"
        << (safetyWritten ? "; sie stehen in der Sicherung des bisherigen Stands.\n" : ".\n");
  }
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
// data; then, once the whole archive is read and checked, the check of its
// settings and the safety archive; then the files.
int restoreLocked(const RestoreRequest& request, std::ostream& out, std::ostream& err) {
  const bool holdsData = holdsFilesToReplace();
  if (holdsData && !request.replace) {
    err << commandName << ": Das Datenverzeichnis " << request.dataDir.string()
        << " enthält schon Daten; nichts wiederhergestellt. Mit --replace werden sie ersetzt "
           "(vorher wird eine Sicherung des bisherigen Stands geschrieben).\n";
    return 1;
  }
  const bool hadSettings = findDosFile(std::string(settingsFileName)).has_value();
  // A directory without settings takes the archive's: the working date and
  // the printer come back with the data.
  const bool takeSettings = request.settings || !hadSettings;
  bool safetyWritten = false;
  const auto beforeWrites = [&](const RestoreReport&, const std::string* settings) {
    if (settings) {
      if (const auto fault = settingsFault(*settings, request.archive)) {
        err << commandName
            << ": Die Einstellungen aus dem Archiv sind fehlerhaft; nichts "
               "wiederhergestellt, nichts geändert: "
            << *fault << "\n"
            << (hadSettings ? "Ohne --settings bleiben die bisherigen Einstellungen, und die "
                              "Daten werden wiederhergestellt.\n"
                            : "Richten Sie das Datenverzeichnis erst mit vendrax setup ein; dann "
                              "bleiben dessen Einstellungen, und die Daten werden "
                              "wiederhergestellt.\n");
        return false;
      }
    }
    if (!holdsData) return true;
    const fs::path folder = safetyArchiveFolder(request.dataDir);
    try {
      const fs::path safety = writeBackupArchive(folder, std::time(nullptr)).archive;
      out << "Sicherung des bisherigen Stands: " << safety.string() << "\n";
      safetyWritten = true;
      return true;
    } catch (const ProcessingError& e) {
      err << commandName << ": Die Sicherung des bisherigen Stands nach " << folder.string()
          << " ist fehlgeschlagen; nichts wiederhergestellt: " << processingErrorText(e) << "\n";
      return false;
    }
  };
  const RestoreReport report = restoreBackupArchive(
      request.archive, takeSettings ? RestoredSettings::take : RestoredSettings::keep,
      beforeWrites);
  if (report.stopped) return 1;
  if (report.noDataFile) {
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
  bool passedOver = false;
  for (const auto& skipped : report.skipped) {
    if (!isKeptOnPurpose(skipped.reason)) passedOver = true;
  }
  return passedOver ? 1 : 0;
}

// The German line for a failure: reading the archive, or writing the files.
void reportFailure(const RestoreRequest& request, const ProcessingError& e, std::ostream& err) {
  err << commandName << ": ";
  const fs::path journal = dataDirectory() / std::string(fileSetJournalName);
  struct stat st;
  const bool interrupted = ::lstat(journal.c_str(), &st) == 0;
  if (e.file() == request.archive.string()) {
    err << "Das Archiv " << request.archive.string() << " kann nicht gelesen werden";
  } else if (e.code() == errorcode::diskFull && !interrupted) {
    err << "Der Datenträger des Datenverzeichnisses " << request.dataDir.string()
        << " ist voll; es wurde nichts geändert";
  } else {
    err << "Die Dateien können nicht ins Datenverzeichnis " << request.dataDir.string()
        << " geschrieben werden";
  }
  if (interrupted) {
    err << "; die Wiederherstellung wurde unterbrochen, der nächste Start von Vendrax schließt sie "
           "ab: ";
  } else {
    err << "; nichts wiederhergestellt: ";
  }
  err << processingErrorText(e) << "\n";
}

// The lock of the directory, which first finishes an interrupted restore:
// false, with the German line, when it cannot.
bool lockForRestore(std::ostream& out, std::ostream& err) {
  try {
    const InterruptedFileSet interrupted = lockDataDirectory();
    if (!interrupted.notice().empty()) out << interrupted.notice() << "\n";
    return true;
  } catch (const DataDirectoryInUse& e) {
    err << commandName << ": " << e.what() << " Es wurde nichts wiederhergestellt.\n";
  } catch (const ProcessingError& e) {
    const fs::path journal = dataDirectory() / std::string(fileSetJournalName);
    struct stat st;
    if (::lstat(journal.c_str(), &st) == 0) {
      // The journal stays for the next try; its advice names what blocks it.
      err << commandName
          << ": Eine unterbrochene Wiederherstellung kann nicht abgeschlossen "
             "werden; nichts wiederhergestellt: "
          << processingErrorText(e) << "\n";
    } else {
      err << commandName << ": Das Datenverzeichnis " << dataDirectory().string()
          << " kann nicht gesperrt werden; nichts wiederhergestellt: " << processingErrorText(e)
          << "\n";
    }
  }
  return false;
}

}  // namespace

int runRestoreCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  const std::optional<RestoreRequest> request = parseRequest(args, err);
  if (!request) return 2;
  if (const auto refusal = readOnlyRefusal(request->dataDir)) {
    err << commandName << ": " << *refusal << "\n";
    return 1;
  }
  try {
    openArchiveFile(request->archive);
  } catch (const ProcessingError& e) {
    err << commandName << ": Das Archiv " << request->archive.string()
        << " kann nicht gelesen werden; nichts wiederhergestellt: " << processingErrorText(e)
        << "\n";
    return 1;
  }
  // Nothing of a failed restore stays: the folders it made go again (only
  // when empty).
  std::error_code ec;
  NewDirectory directory(request->dataDir, ec);
  if (ec) {
    const std::string dir = request->dataDir.string();
    const ProcessingError e(errorCodeFromErrno(ec.value()), "create " + dir + ": " + ec.message(),
                            dir);
    err << commandName << ": Das Datenverzeichnis " << dir
        << " kann nicht angelegt werden; prüfen Sie den Namen und die Rechte des Ordners "
           "darüber, oder wählen Sie mit --data ein anderes Verzeichnis: "
        << processingErrorText(e) << "\n";
    return 1;
  }
  setDataDirectory(request->dataDir);
  int status = 1;
  if (lockForRestore(out, err)) {
    try {
      status = restoreLocked(*request, out, err);
    } catch (const ProcessingError& e) {
      reportFailure(*request, e, err);
    }
  }
  unlockDataDirectory();
  if (status == 0) directory.keep();
  return status;
}

}  // namespace vendrax
