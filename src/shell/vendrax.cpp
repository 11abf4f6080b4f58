// The program's entry: command line, sub-commands, and the interactive run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/terminal_console.h"
#include "shell/commands.h"
#include "shell/compute_command.h"
#include "shell/dates.h"
#include "shell/demo_command.h"
#include "shell/menu_table.h"
#include "shell/print_command.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "shell/setup_command.h"
#include "shell/wagetax_command.h"

namespace {

constexpr const char* usageText =
    "Aufruf: vendrax [--data DIR] [--date TT.MM.JJJJ]\n"
    "        vendrax setup [--data DIR] [--owner NAME] [--password-stdin | --no-password]\n"
    "        vendrax wagetax --period 1|2 --wage PFENNIG [--allowance PFENNIG] --class 0..6\n"
    "                        [--children N] [--church SATZ] [--one-off PFENNIG]\n"
    "        vendrax compute [--data DIR] --client C --employee E --month M [--hours H]\n"
    "                        [--overtime O] [--one-off Z] [--date TT.MM.JJJJ]\n"
    "        vendrax print DATEI.prn [--output DATEI.pdf]\n"
    "        vendrax demo [--data DIR]\n"
    "        vendrax --help | --version\n"
    "\n"
    "  --data DIR    Datenverzeichnis (Vorgabe: das aktuelle Verzeichnis)\n"
    "  --date DATUM  Tagesdatum statt des Systemdatums, z. B. 15.03.1993\n";

// The caller picks the stream: standard output for a requested --help, standard error after a
// mistake.
void printUsage(std::FILE* out) {
  std::fputs(usageText, out);
}

// Status 2 marks a wrong command line; runInteractive returns 1 when the directory or the settings
// fail.
int usageError(const std::string& message) {
  std::fprintf(stderr, "vendrax: %s\n", message.c_str());
  printUsage(stderr);
  return 2;
}

// The name must equal the first argument exactly. The function gets the arguments after it, and
// its result becomes the exit status of the process.
struct SubCommand {
  std::string_view name;
  int (*run)(const vendrax::CommandArgs&);
};

// Sub-commands, one line each.
// clang-format off
const std::vector<SubCommand> subCommands = {
    {"setup", vendrax::runSetupCommand},
    {"wagetax", vendrax::runWagetaxCommand},
    {"compute", vendrax::runComputeCommand},
    {"print", vendrax::runPrintCommand},
    {"demo", vendrax::runDemoCommand},
};
// clang-format on

// The interactive program on the terminal.
int runInteractive(const std::filesystem::path& dataDir, const std::string& today) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A directory that already exists is no error here; ec is set only when it cannot be made.
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "vendrax: Das Datenverzeichnis %s kann nicht angelegt werden: %s\n",
                 dataDir.c_str(), ec.message().c_str());
    return 1;
  }
  // From here on the path no longer depends on the current directory.
  const fs::path absolute = fs::absolute(dataDir).lexically_normal();
  // Declared outside the try block because the terminal object lives inside it: its destructor has
  // run by the time a handler fills result or the message is printed.
  vendrax::ProgramResult result;
  try {
    vendrax::setDataDirectory(absolute);
    // Loaded before the terminal is opened, since bell and mouse are needed to construct it; a
    // failed load therefore leaves the screen untouched.
    const vendrax::Settings settings = vendrax::loadSettings();
    vendrax::TerminalOptions options;
    options.bell = settings.bell;
    options.mouse = settings.mouse;
    vendrax::TerminalConsole terminal(options);
    vendrax::installMenuActions();
    result = vendrax::runProgram(terminal, {absolute, today, settings});
  } catch (const vendrax::ProcessingError& e) {
    result = {1,
              std::string("vendrax: Die Einstellungen können nicht gelesen werden: ") + e.what()};
  } catch (const std::runtime_error& e) {
    result = {1, std::string("vendrax: ") + e.what()};
  }
  // The terminal is restored here, so the message stays visible.
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  // A sub-command counts only as the first argument. "vendrax --data X setup" reaches the loop
  // below, where "setup" is refused as an unknown option.
  if (argc > 1) {
    for (const auto& sub : subCommands) {
      if (sub.name == argv[1]) return sub.run(vendrax::CommandArgs(argv + 2, argv + argc));
    }
  }
  std::filesystem::path dataDir = ".";
  std::optional<std::string> today;
  // Options take effect from left to right: a repeated one overrides the earlier value, and --help
  // or --version ends the run at once, unless a mistake before it was reported first.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      printUsage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("Vendrax 3.2");
      return 0;
    }
    if (arg == "--data" || arg == "--date") {
      // Tested before ++i, which would otherwise step past the last argument. The next argument is
      // taken whatever it looks like, so "--data --help" names a directory "--help".
      if (i + 1 >= argc) return usageError("Wert fehlt nach " + std::string(arg));
      const std::string value = argv[++i];
      if (arg == "--data") {
        dataDir = value;
      } else {
        // Checked here, before the interactive run starts, so a wrong date creates no directory.
        today = vendrax::parseDateText(value);
        if (!today) return usageError("ungültiges Datum (TT.MM.JJJJ): " + value);
      }
      continue;
    }
    return usageError("unbekannte Option: " + std::string(arg));
  }
  // The system date is asked for only when --date gave none.
  return runInteractive(dataDir, today ? *today : vendrax::systemDateText());
}
