#include "shell/restore_command.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "services/backup_archive.h"
#include "shell/command_options.h"

namespace vendrax {

namespace {

constexpr const char* restoreUsage = "Aufruf: vendrax restore ARCHIV [--data DIR]\n";

int usageError(const std::string& message) {
  std::cerr << "vendrax restore: " << message << "\n" << restoreUsage;
  return 2;
}

// A name from the archive made safe for the terminal: control characters
// become "?".
std::string printable(std::string name) {
  for (char& c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = '?';
  }
  return name;
}

const char* reasonText(SkippedBecause reason) {
  switch (reason) {
    case SkippedBecause::notDosName:
      return "kein DOS-Dateiname im Datenverzeichnis";
    case SkippedBecause::notRegularFile:
      return "keine gewöhnliche Datei";
    case SkippedBecause::duplicate:
      return "mehrfach im Archiv";
  }
  return "";
}

}  // namespace

int runRestoreCommand(const CommandArgs& args) {
  std::filesystem::path dataDir = ".";
  std::filesystem::path archivePath;
  try {
    const CommandOptions options(args, {"--data"}, {}, 1);
    if (const auto dir = options.dataDirectory()) dataDir = *dir;
    if (options.operands().empty()) return usageError("Welches Archiv? (ARCHIV fehlt)");
    archivePath = options.operands()[0];
  } catch (const UsageError& e) {
    return usageError(e.message);
  }

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "vendrax restore: Das Datenverzeichnis " << dataDir.string()
              << " kann nicht angelegt werden: " << ec.message() << "\n";
    return 1;
  }
  setDataDirectory(dataDir);
  RestoreReport report;
  try {
    lockDataDirectory();
    report = restoreBackupArchive(archivePath);
  } catch (const DataDirectoryInUse& e) {
    std::cerr << "vendrax restore: Das Datenverzeichnis " << dataDir.string()
              << " ist gerade im Programm geöffnet";
    if (e.pid() != 0) std::cerr << " (Prozess " << e.pid() << ")";
    std::cerr << "; nichts wiederhergestellt.\n";
    return 1;
  } catch (const ProcessingError& e) {
    unlockDataDirectory();
    std::cerr << "vendrax restore: " << processingErrorText(e) << "\n";
    return 1;
  }
  unlockDataDirectory();
  for (const auto& name : report.restored) std::cout << "wiederhergestellt: " << name << "\n";
  for (const auto& skipped : report.skipped) {
    std::cerr << "übersprungen: " << printable(skipped.name) << " (" << reasonText(skipped.reason)
              << ")\n";
  }
  std::cout << report.restored.size() << " Dateien aus " << archivePath.string() << " nach "
            << dataDir.string() << " wiederhergestellt.\n";
  return report.skipped.empty() ? 0 : 1;
}

}  // namespace vendrax
