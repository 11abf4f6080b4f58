/*
 * Settles everything the command line and the prompts can get wrong before it touches the data
 * directory, so wrong input returns 2 with nothing written. After that the directory is created
 * and locked, and its settings are loaded, changed and saved; a failure there returns 1. A setting
 * whose option was not given keeps its stored value. Owner name and password are converted to code
 * page 437 and back, and a difference shows that a character has no place there. The password
 * prompt shares its terminal modes with a signal handler through two globals.
 */
#include "shell/setup_command.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "print/print_destination.h"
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

// The terminal modes around a prompt without echo, for the signal handler.
termios promptSaved{};
// EchoOff fills both before it installs the handler; in the other order an early signal would
// write zeroed modes to the terminal.
termios promptQuiet{};
constexpr int promptSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};

// A signal during the prompt: echo back on, then the signal's own effect.
// Only a stop comes back here (after fg): echo off again for the rest.
void restoreEchoOnSignal(int sig) {
  // The handler can run between a failing call and the test of its errno, and the calls below may
  // change it.
  const int savedErrno = errno;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &promptSaved);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction mine {};
  ::sigaction(sig, &standard, &mine);
  // A signal is blocked while its handler runs, so raise() alone would leave it pending.
  // Unblocked, it takes its default effect inside raise(): SIGINT ends the process there, while
  // SIGTSTP stops it and the next line runs after the continue, putting this handler back for
  // another stop.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::sigaction(sig, &mine, nullptr);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &promptQuiet);
  errno = savedErrno;
}

// Echo off on the terminal for as long as the object lives, whatever
// signal comes meanwhile.
class EchoOff {
 public:
  EchoOff() {
    ::tcgetattr(STDIN_FILENO, &promptSaved);
    promptQuiet = promptSaved;
    // Only the echo bit changes: line editing and the signal keys work in the prompt as they did
    // before.
    promptQuiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    struct sigaction handler {};
    handler.sa_handler = restoreEchoOnSignal;
    sigemptyset(&handler.sa_mask);
    // After a stop and continue the interrupted read goes on; without the flag it could fail and
    // look like the end of the input.
    handler.sa_flags = SA_RESTART;
    // The handlers go in before the echo goes off, so there is no moment in which a signal could
    // leave the terminal silent. The old actions are kept for the destructor.
    for (std::size_t i = 0; i < std::size(promptSignals); ++i) {
      ::sigaction(promptSignals[i], &handler, &previous_[i]);
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &promptQuiet);
  }
  ~EchoOff() {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &promptSaved);
    // The reverse order of the constructor: the echo is back before the handlers go.
    for (std::size_t i = 0; i < std::size(promptSignals); ++i) {
      ::sigaction(promptSignals[i], &previous_[i], nullptr);
    }
  }
  // The destructor of a copy would turn the echo on while the original is still reading.
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  struct sigaction previous_[std::size(promptSignals)]{};
};

// Reads one line from standard input without echo when it is a terminal.
std::optional<std::string> readSecretLine(const char* prompt) {
  const bool terminal = ::isatty(STDIN_FILENO);
  std::string line;
  line.reserve(256);  // room enough that typing does not leave copies behind
  bool ok;
  if (terminal) {
    std::cerr << prompt << std::flush;
    // Lives only in this branch, so the echo is back before the line break below, which replaces
    // the Enter that was not shown.
    EchoOff quiet;
    ok = static_cast<bool>(std::getline(std::cin, line));
  } else {
    ok = static_cast<bool>(std::getline(std::cin, line));
  }
  if (terminal) std::cerr << "\n";
  // A last line without a line feed still counts as read; the end of the input before any
  // character gives nullopt.
  if (!ok) {
    wipePassword(line);
    return std::nullopt;
  }
  // Input with CR LF line ends keeps its CR, which would otherwise become part of the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Checks a typed password and gives its code-page-437 form.
std::optional<std::string> checkedPassword(const std::string& utf8, std::string& error) {
  // The length is tested on this form, with one byte per character: "Schlüßel" has 10 bytes in
  // UTF-8 but 8 here and is accepted.
  std::string cp = utf8ToCp437(utf8);
  std::string back = cp437ToUtf8(cp);
  const bool representable = back == utf8;
  wipePassword(back);
  if (!representable) {
    error = "Das Paßwort enthält Zeichen, die das Programm nicht darstellen kann.";
  } else if (cp.empty()) {
    error = "Das Paßwort ist leer (ohne Paßwort: --no-password).";
  } else if (cp.size() > maxPasswordLength) {
    error = "Das Paßwort hat mehr als 8 Zeichen.";
  } else {
    return cp;
  }
  wipePassword(cp);
  return std::nullopt;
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
    if (*folder && hasControlBytes(**folder)) {
      return usageError(std::string("Der Ordner von ") + name + " enthält Steuerzeichen.");
    }
  }
  if (passwordFromStdin && noPassword) {
    return usageError("--password-stdin und --no-password schließen sich aus");
  }

  // Stays without a value when --owner is missing, which later keeps the stored name. The length
  // is counted after conversion: "Müller" counts 6, not its 7 bytes of UTF-8.
  std::optional<std::string> ownerCp;
  if (owner) {
    ownerCp = utf8ToCp437(*owner);
    if (cp437ToUtf8(*ownerCp) != *owner) {
      return usageError("Der Name enthält Zeichen, die das Programm nicht darstellen kann.");
    }
    if (ownerCp->size() > maxOwnerNameLength) {
      return usageError("Der Name hat mehr als 37 Zeichen.");
    }
    // In code page 437 "◙" is a line feed and "♪" a carriage return.
    if (hasControlBytes(*ownerCp)) {
      return usageError("Der Name enthält Steuerzeichen (wie ◙ oder ♪).");
    }
  }

  std::string error;
  if (printer) {
    if (hasControlBytes(*printer)) return usageError("Die Druckerausgabe enthält Steuerzeichen.");
    // The parsed result is dropped; the call only tests the value, and the text itself is what
    // gets stored.
    try {
      parsePrinterSetting(*printer);
    } catch (const PrinterSettingError& e) {
      return usageError(e.what());
    }
  }

  // Without either password option a terminal is asked, and input from a pipe or file is left
  // unread. As long as this has no value, the stored password is not replaced.
  std::optional<std::string> password;
  if (passwordFromStdin) {
    auto line = readSecretLine("Paßwort: ");
    if (!line) return usageError("kein Paßwort auf der Standardeingabe");
    password = checkedPassword(*line, error);
    wipePassword(*line);
    if (!password) return usageError(error);
  } else if (!noPassword && ::isatty(STDIN_FILENO)) {
    auto first = readSecretLine("Neues Paßwort (leer = unverändert): ");
    if (first && !first->empty()) {
      auto second = readSecretLine("Paßwort wiederholen: ");
      // The end of the input at the second prompt counts as a mismatch. Both entries are wiped
      // before either error returns.
      const bool same = second && *second == *first;
      if (same) password = checkedPassword(*first, error);
      if (second) wipePassword(*second);
      wipePassword(*first);
      if (!same) return usageError("Die beiden Eingaben stimmen nicht überein.");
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
    // The lock comes before the load, so that no other run holding it can save between this load
    // and this save and lose its changes.
    lockDataDirectory();
    Settings settings = loadSettings();
    if (ownerCp) settings.ownerName = *ownerCp;
    if (printer) settings.printer = *printer;
    // An empty folder removes the drive.
    for (const auto& [letter, folder] : {std::pair{'a', &driveA}, {'b', &driveB}}) {
      // Three cases: no option keeps the drive, an empty text erases it, and other text replaces
      // it.
      if (!*folder) continue;
      if ((*folder)->empty()) {
        settings.drives.erase(letter);
      } else {
        settings.drives[letter] = **folder;
      }
    }
    // Cannot meet a new password below: --password-stdin was refused together with this option,
    // and the prompt is skipped.
    if (noPassword) settings.passwordHash.clear();
    if (password) {
      std::string normalised = normalisePassword(*password);
      wipePassword(*password);
      settings.passwordHash = hashPassword(normalised);
      wipePassword(normalised);
    }
    saveSettings(settings);
    // Tests the hash just saved, so it also catches an old one this run left alone. It is only a
    // hint; the status stays 0.
    if (passwordNeedsRehash(settings.passwordHash)) {
      std::cerr << "vendrax setup: Hinweis: Das Paßwort ist noch mit den Parametern einer älteren "
                   "Version gespeichert; geben Sie es neu ein (--password-stdin oder am "
                   "Terminal), dann wird es neu gespeichert.\n";
    }
  } catch (const DataDirectoryInUse& e) {
    std::cerr << "vendrax setup: " << e.what() << "\n";
    return 1;
  } catch (const SettingsError& e) {
    std::cerr << "vendrax setup: " << e.what() << "\n";
    return 1;
  } catch (const ProcessingError& e) {
    std::cerr << "vendrax setup: Die Einstellungen können nicht gespeichert werden: "
              << processingErrorText(e) << "\n";
    return 1;
  }
  // With the default "." in /srv the joined path has "/./" in it, and the normal form shows /srv
  // followed directly by the file name.
  std::cout << "Einstellungen gespeichert in "
            << (std::filesystem::absolute(dataDir) / settingsFileName).lexically_normal().string()
            << "\n";
  return 0;
}

}  // namespace vendrax
