#include "shell/setup_command.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "reports/print_destination.h"
#include "shell/command_options.h"
#include "shell/settings.h"

namespace vendrax {

namespace {

constexpr const char* setupUsage =
    "Aufruf: vendrax setup [--data DIR] [--owner NAME] [--password-stdin | --no-password]\n"
    "                      [--drive-a ORDNER] [--drive-b ORDNER]\n"
    "                      [--printer pdf|file [ORDNER] | device PFAD | command[-raw] PROGRAMM "
    "ARGUMENTE]\n";

int usageError(const std::string& message) {
  std::cerr << "vendrax setup: " << message << "\n" << setupUsage;
  return 2;
}

// Reads one line from standard input without echo when it is a terminal.
std::optional<std::string> readSecretLine(const char* prompt) {
  const bool terminal = ::isatty(STDIN_FILENO);
  termios saved{};
  if (terminal) {
    std::cerr << prompt << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  if (!ok) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Checks a typed password and gives its code-page-437 form.
std::optional<std::string> checkedPassword(const std::string& utf8, std::string& error) {
  const std::string cp = utf8ToCp437(utf8);
  if (cp437ToUtf8(cp) != utf8) {
    error = "Das Paßwort enthält Zeichen, die das Programm nicht darstellen kann.";
    return std::nullopt;
  }
  if (cp.empty()) {
    error = "Das Paßwort ist leer (ohne Paßwort: --no-password).";
    return std::nullopt;
  }
  if (cp.size() > maxPasswordLength) {
    error = "Das Paßwort hat mehr als 8 Zeichen.";
    return std::nullopt;
  }
  return cp;
}

}  // namespace

int runSetupCommand(const CommandArgs& args) {
  std::filesystem::path dataDir = ".";
  std::optional<std::string> owner;
  std::optional<std::string> printer;
  bool passwordFromStdin = false;
  bool noPassword = false;
  std::optional<std::string> driveA;
  std::optional<std::string> driveB;
  try {
    const CommandOptions options(args, {"--data", "--owner", "--drive-a", "--drive-b", "--printer"},
                                 {"--password-stdin", "--no-password"});
    if (const auto dir = options.dataDirectory()) dataDir = *dir;
    owner = options.text("--owner");
    // One line of the settings file each; an empty value removes the drive.
    driveA = options.text("--drive-a");
    driveB = options.text("--drive-b");
    printer = options.text("--printer");
    passwordFromStdin = options.has("--password-stdin");
    noPassword = options.has("--no-password");
  } catch (const UsageError& e) {
    return usageError(e.message);
  }
  for (const auto& [name, folder] : {std::pair{"--drive-a", &driveA}, {"--drive-b", &driveB}}) {
    if (*folder && (*folder)->find_first_of("\r\n") != std::string::npos) {
      return usageError(std::string("Der Ordner von ") + name + " enthält einen Zeilenwechsel.");
    }
  }
  if (passwordFromStdin && noPassword) {
    return usageError("--password-stdin und --no-password schließen sich aus");
  }

  std::optional<std::string> ownerCp;
  if (owner) {
    ownerCp = utf8ToCp437(*owner);
    if (cp437ToUtf8(*ownerCp) != *owner) {
      return usageError("Der Name enthält Zeichen, die das Programm nicht darstellen kann.");
    }
    if (ownerCp->size() > maxOwnerNameLength) {
      return usageError("Der Name hat mehr als 37 Zeichen.");
    }
  }

  std::string error;
  if (printer) {
    if (printer->find_first_of("\r\n") != std::string::npos ||
        !parsePrinterSetting(*printer, error)) {
      return usageError(error.empty() ? "Die Druckerausgabe ist ungültig." : error);
    }
  }

  std::optional<std::string> password;
  if (passwordFromStdin) {
    auto line = readSecretLine("Paßwort: ");
    if (!line) return usageError("kein Paßwort auf der Standardeingabe");
    password = checkedPassword(*line, error);
    if (!password) return usageError(error);
  } else if (!noPassword && ::isatty(STDIN_FILENO)) {
    auto first = readSecretLine("Neues Paßwort (leer = unverändert): ");
    if (first && !first->empty()) {
      auto second = readSecretLine("Paßwort wiederholen: ");
      if (!second || *second != *first)
        return usageError("Die beiden Eingaben stimmen nicht überein.");
      password = checkedPassword(*first, error);
      if (!password) return usageError(error);
    }
  }

  try {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
      std::cerr << "vendrax setup: Das Datenverzeichnis " << dataDir.string()
                << " kann nicht angelegt werden: " << ec.message() << "\n";
      return 1;
    }
    setDataDirectory(dataDir);
    Settings settings = loadSettings();
    if (ownerCp) settings.ownerName = *ownerCp;
    if (printer) settings.printer = *printer;
    if (driveA) settings.driveA = *driveA;
    if (driveB) settings.driveB = *driveB;
    if (noPassword) settings.passwordHash.clear();
    if (password) settings.passwordHash = hashPassword(normalisePassword(*password));
    saveSettings(settings);
    if (passwordNeedsRehash(settings.passwordHash)) {
      std::cerr << "vendrax setup: Hinweis: Das Paßwort ist noch mit den Parametern einer älteren "
                   "Version gespeichert; geben Sie es neu ein (--password-stdin oder am "
                   "Terminal), dann wird es neu gespeichert.\n";
    }
  } catch (const ProcessingError& e) {
    std::cerr << "vendrax setup: Die Einstellungen können nicht gespeichert werden: "
              << processingErrorText(e) << "\n";
    return 1;
  }
  std::cout << "Einstellungen gespeichert in "
            << (std::filesystem::absolute(dataDir) / settingsFileName).lexically_normal().string()
            << "\n";
  return 0;
}

}  // namespace vendrax
