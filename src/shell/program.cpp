#include "shell/program.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "editor/editor_colours.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/terminal_render.h"
#include "print/print_destination.h"
#include "session/main_screen.h"
#include "session/run_state.h"
#include "shell/main_loop.h"
#include "ui/menu.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// A drive folder of the settings; a relative one lies in the data directory.
std::filesystem::path driveFolder(const std::string& setting, const std::filesystem::path& data) {
  if (setting.empty()) return {};
  const std::filesystem::path folder = setting;
  return folder.is_absolute() ? folder : data / folder;
}

// The print folder made when missing, for its owner only. One that cannot
// be made is no reason to stop: the printer check says so when printing.
void makePrintFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // A read-only run makes no folder in the data directory: printing there
  // is refused with its notice.
  if (isReadOnlyPath(folder) || std::filesystem::is_directory(folder, ec)) return;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    logWarning("Der Druckordner " + folder.string() +
               " kann nicht angelegt werden; geben Sie mit --print-dir einen anderen Ordner an "
               "(Meldung: " +
               systemErrorText(ec.value()) + ").");
    return;
  }
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
}

// A private folder outside the data directory for the scratch files of a
// read-only run (the contribution statement's accumulators), removed with
// what it holds when the run ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    if (!isReadOnlyRun()) return;
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "vendrax-XXXXXX").string();
    if (ec) pattern = "/tmp/vendrax-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw ProcessingError::fromErrno(errno, "Anlegen von", pattern);
    }
    folder_ = pattern;
  }
  ~ScratchFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Empty when the run is not read-only: the data directory holds them.
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Where the printouts of the setting go, as the program window shows it.
std::string printoutPlace(const PrinterSetting& printer, const std::filesystem::path& data) {
  switch (printer.kind) {
    case PrinterKind::pdf:
    case PrinterKind::file:
      return driveFolder(printer.folder, data).string();
    case PrinterKind::device:
      return printer.device;
    case PrinterKind::command:
    case PrinterKind::commandRaw:
      return printer.command.empty() ? std::string() : "Befehl " + printer.command[0];
  }
  return {};
}

std::string startFailure(const ProcessingError& e) {
  std::string message =
      "vendrax: Der Start ist fehlgeschlagen (Fehlercode " + std::to_string(e.code()) + ")";
  if (!e.file().empty()) message += " bei der Datei " + e.file();
  return message + ": " + e.what();
}

}  // namespace

std::filesystem::path chosenPrintFolder(const ProgramOptions& options) {
  if (!options.printDir.empty()) return std::filesystem::absolute(options.printDir);
  if (!options.settings.printDir.empty()) {
    return driveFolder(options.settings.printDir, options.dataDirectory);
  }
  if (!isReadOnlyRun()) return {};
  const PrinterSetting& printer = printerSetting();
  if (printer.kind != PrinterKind::pdf && printer.kind != PrinterKind::file) return {};
  const std::filesystem::path folder = printer.folder;
  if (!isReadOnlyPath(folder.is_absolute() ? folder : options.dataDirectory / folder)) return {};
  // A home folder inside the data directory gives no way out.
  const std::filesystem::path fallback = defaultReadOnlyPrintFolder();
  return isReadOnlyPath(fallback) ? std::filesystem::path() : fallback;
}

ProgramResult runProgram(Console& terminal, const ProgramOptions& options, const MainMenu& menu,
                         const std::string& startNotice) {
  setConsole(&terminal);
  ProgramResult result;
  RunState run;
  bool started = false;
  std::optional<ScratchFolder> scratch;
  try {
    // Toolkit first, then the state, the settings and the data files.
    const Settings& settings = options.settings;
    setMouseDisabled(!settings.mouse);
    initScreen();
    setupDialogColours();
    setupMenuColours();
    setupEditorColours();
    run.today = options.today;
    setDataDirectory(options.dataDirectory);
    run.settings.ownerName = settings.ownerName;
    run.settings.passwordHash = settings.passwordHash;
    run.settings.setUp = settings.present;
    try {
      PrinterSetting printer = parsePrinterSetting(settings.printer);
      printer.paper.leftMarginMm = settings.pdfMargin;
      setPrinterSetting(printer);
      if (const std::filesystem::path folder = chosenPrintFolder(options); !folder.empty()) {
        printer.folder = folder.string();
        if (printer.kind == PrinterKind::pdf || printer.kind == PrinterKind::file) {
          makePrintFolder(folder);
        }
        setPrinterSetting(printer);
      }
      run.settings.printPlace = printoutPlace(printerSetting(), options.dataDirectory);
      removeStalePrintFiles();
    } catch (const PrinterSettingError& e) {
      throw ProcessingError(errorcode::illegalCall,
                            "Einstellung printer = " + settings.printer + ": " + e.what(),
                            std::string(settingsFileName),
                            "Die Einstellung printer in vendrax.cfg ist fehlerhaft: mit vendrax "
                            "setup --printer berichtigen.");
    }
    if (settings.printerTimeout > 0) {
      setPrinterCommandTimeout(settings.printerTimeout * 1000);
      setPrinterDeviceTimeout(settings.printerTimeout * 1000);
    }
    const auto drive = [&](char letter) {
      const auto it = settings.drives.find(letter);
      return driveFolder(it == settings.drives.end() ? std::string() : it->second,
                         options.dataDirectory);
    };
    run.settings.backupDriveA = drive('a');
    run.settings.backupDriveB = drive('b');
    run.settings.drives = settings.drives;
    scratch.emplace();
    run.scratchFolder = scratch->path();
    startUp(run);
    started = true;
    if (!startNotice.empty()) {
      std::vector<std::string> lines;
      for (const auto& line : wrapText(startNotice, 56)) {
        lines.push_back(" " + utf8ToCp437(line, '?') + " ");
      }
      lines.push_back(std::string(" Drücken Sie eine beliebige Taste"_cp));
      messageBox(" Hinweis ", lines);
    }
  } catch (const ProcessingError& e) {
    result = {1, startFailure(e)};
  } catch (const ProgramExit& e) {
    result = {e.status, e.message};
  }
  if (started) {
    try {
      mainLoop(run, menu);
    } catch (const ProgramExit& e) {
      result = {e.status, e.message};
    }
  }
  setConsole(nullptr);
  return result;
}

}  // namespace vendrax
