// The interactive program as a whole on a given console: toolkit start-up,
// settings, start-up, main loop.
#pragma once

#include <filesystem>
#include <string>

#include "data/calendar_date.h"
#include "platform/console.h"
#include "shell/main_loop.h"
#include "shell/settings.h"

namespace vendrax {

struct ProgramOptions {
  std::filesystem::path dataDirectory;
  Date today;
  // The installation settings, read by the caller before the console starts.
  Settings settings;
  // --print-dir: the folder of PDF and raw printouts; empty when not given.
  std::string printDir = {};
};

// The folder PDF and raw printouts go to: --print-dir, else the setting
// print_dir (relative to the data directory), else for a read-only run whose
// printer folder lies in the data directory the default outside it; empty
// for the printer setting's own folder.
std::filesystem::path chosenPrintFolder(const ProgramOptions& options);

struct ProgramResult {
  int status = 0;
  // For standard error once the terminal is restored (may be empty).
  std::string message;
};

// Runs the program with the main menu until it ends; the run's state lives
// in the call. A failure before the main loop ends it with status 1 and a
// message naming the failure and the file. startNotice (UTF-8), when given,
// is shown in a box once the main screen is up: what the lock of the data
// directory found of an interrupted restore.
ProgramResult runProgram(Console& console, const ProgramOptions& options, const MainMenu& menu,
                         const std::string& startNotice = {});

}  // namespace vendrax
