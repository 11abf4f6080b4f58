#include "shell/program.h"

#include "editor/editor_colours.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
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

std::string startFailure(const ProcessingError& e) {
  std::string message =
      "vendrax: Der Start ist fehlgeschlagen (Fehlercode " + std::to_string(e.code()) + ")";
  if (!e.file().empty()) message += " bei der Datei " + e.file();
  return message + ": " + e.what();
}

}  // namespace

ProgramResult runProgram(Console& terminal, const ProgramOptions& options, const MainMenu& menu,
                         const std::string& startNotice) {
  setConsole(&terminal);
  ProgramResult result;
  RunState run;
  bool started = false;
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
      removeStalePrintFiles();
    } catch (const PrinterSettingError& e) {
      throw ProcessingError(errorcode::illegalCall,
                            "printer = " + settings.printer + ": " + e.what(),
                            std::string(settingsFileName));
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
