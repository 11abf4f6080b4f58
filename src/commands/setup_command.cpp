#include "commands/setup_command.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_options.h"
#include "platform/cp437.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "print/print_destination.h"
#include "shell/new_directory.h"
#include "shell/settings.h"

namespace vendrax {

namespace {

namespace fs = std::filesystem;

constexpr const char* commandName = "vendrax setup";

constexpr const char* setupUsage =
    "Aufruf: vendrax setup [--data DIR] [--owner NAME]\n"
    "                      [--password | --password-stdin | --no-password]\n"
    "                      [--date TT.MM.JJJJ | --no-date]\n"
    "                      [--drive-a ORDNER] [--drive-b ORDNER]\n"
    "                      [--printer pdf|file [ORDNER] | device PFAD | command[-raw] PROGRAMM "
    "ARGUMENTE]\n";

// A value or an answer setup does not take: one German line, status 2,
// nothing changed.
struct SetupRefused {
  std::string message;
};

// A failure of the work that is not the settings' own: status 1.
struct SetupFailed {
  std::string message;
};

enum class PasswordChange { keep, ask, fromStdin, remove };

// The command line as given.
struct SetupRequest {
  fs::path dataDir = ".";
  std::optional<std::string> owner;  // UTF-8
  std::optional<std::string> printer;
  std::optional<std::string> date;
  bool noDate = false;
  // Drives A and B; an empty folder removes the drive.
  std::optional<std::string> driveA;
  std::optional<std::string> driveB;
  PasswordChange password = PasswordChange::keep;
};

// A drive folder to set, checked: empty removes the drive.
struct DriveChange {
  char letter;
  std::string folder;
  // The folder setup creates; empty when it exists or the drive is removed.
  fs::path create;
};

// The checked values, in the form of the settings.
struct SetupChanges {
  std::optional<std::string> ownerCp437;
  std::optional<std::string> printer;
  std::optional<std::string> date;  // empty: none
  std::vector<DriveChange> drives;
  PasswordChange password = PasswordChange::keep;
};

// The password as typed, wiped when it goes.
struct Secret {
  std::string text;
  Secret() = default;
  explicit Secret(std::string t) : text(std::move(t)) {}
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { wipePassword(text); }
};

// The terminal modes around a prompt without echo, for the signal handler.
struct PromptModes {
  termios saved{};
  termios quiet{};
};
PromptModes promptModes;
constexpr int promptSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};

// A signal during the prompt: echo back on, then the signal's own effect.
// Only a stop comes back here (after fg): echo off again for the rest.
void restoreEchoOnSignal(int sig) {
  const int savedErrno = errno;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &promptModes.saved);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction mine {};
  ::sigaction(sig, &standard, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::sigaction(sig, &mine, nullptr);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &promptModes.quiet);
  errno = savedErrno;
}

// Echo off on the terminal for as long as the object lives, whatever
// signal comes meanwhile.
class EchoOff {
 public:
  EchoOff() {
    ::tcgetattr(STDIN_FILENO, &promptModes.saved);
    promptModes.quiet = promptModes.saved;
    promptModes.quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    struct sigaction handler {};
    handler.sa_handler = restoreEchoOnSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(promptSignals); ++i) {
      ::sigaction(promptSignals[i], &handler, &previous_[i]);
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &promptModes.quiet);
  }
  ~EchoOff() {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &promptModes.saved);
    for (std::size_t i = 0; i < std::size(promptSignals); ++i) {
      ::sigaction(promptSignals[i], &previous_[i], nullptr);
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  struct sigaction previous_[std::size(promptSignals)]{};
};

// Reads one line from standard input, without echo when it is a terminal;
// the prompt goes to the error stream.
class TerminalSecretInput : public SecretInput {
 public:
  explicit TerminalSecretInput(std::ostream& prompts) : prompts_(prompts) {}
  bool isTerminal() const override { return ::isatty(STDIN_FILENO) != 0; }
  std::optional<std::string> readLine(const char* prompt) override {
    const bool terminal = isTerminal();
    std::string line;
    line.reserve(256);  // room enough that typing does not leave copies behind
    bool ok;
    if (terminal) {
      prompts_ << prompt << std::flush;
      EchoOff quiet;
      ok = static_cast<bool>(std::getline(std::cin, line));
    } else {
      ok = static_cast<bool>(std::getline(std::cin, line));
    }
    if (terminal) prompts_ << "\n";
    if (!ok) {
      wipePassword(line);
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

 private:
  std::ostream& prompts_;
};

SetupRequest parseArguments(const CommandArgs& args) {
  const CommandOptions options(
      args, {"--data", "--owner", "--drive-a", "--drive-b", "--printer", "--date"},
      {"--password", "--password-stdin", "--no-password", "--no-date"});
  SetupRequest request;
  if (const auto dir = options.dataDirectory()) request.dataDir = *dir;
  request.owner = options.text("--owner");
  request.driveA = options.text("--drive-a");
  request.driveB = options.text("--drive-b");
  request.printer = options.text("--printer");
  const int passwordOptions =
      options.has("--password") + options.has("--password-stdin") + options.has("--no-password");
  if (passwordOptions > 1) {
    throw UsageError{"--password, --password-stdin und --no-password schließen sich aus"};
  }
  if (options.has("--password")) request.password = PasswordChange::ask;
  if (options.has("--password-stdin")) request.password = PasswordChange::fromStdin;
  if (options.has("--no-password")) request.password = PasswordChange::remove;
  if (options.has("--date") && options.has("--no-date")) {
    throw UsageError{"--date und --no-date schließen sich aus"};
  }
  request.date = options.text("--date");
  request.noDate = options.has("--no-date");
  return request;
}

// A drive folder: it exists, or its parent does and setup creates it.
DriveChange checkDrive(char letter, const std::string& folder, const fs::path& dataDir) {
  const std::string option = std::string("--drive-") + letter;
  if (hasControlBytes(folder)) {
    throw SetupRefused{"Der Ordner von " + option + " enthält Steuerzeichen."};
  }
  if (!isValidUtf8(folder)) {
    throw SetupRefused{"Der Ordner von " + option + " ist kein gültiger UTF-8-Text."};
  }
  DriveChange change{letter, folder, {}};
  if (folder.empty()) return change;
  fs::path given = fs::path(folder).lexically_normal();
  if (!given.has_filename() && given.has_relative_path()) given = given.parent_path();
  // A relative folder lies in the data directory, which setup creates.
  const fs::path path = given.is_absolute() ? given : (dataDir / given).lexically_normal();
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (fs::is_directory(status)) return change;
  if (fs::exists(status)) {
    throw SetupRefused{"Der Ordner " + path.string() + " für Laufwerk " + letter +
                       ": ist kein Ordner."};
  }
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const bool inDataDir = given.is_relative() && given.parent_path().empty();
  if (!inDataDir && !fs::is_directory(parent, ec)) {
    throw SetupRefused{"Der Ordner " + path.string() + " für Laufwerk " + letter + ": fehlt, und " +
                       parent.string() +
                       " ebenso; legen Sie ihn an (ein Wechseldatenträger: einhängen) und "
                       "rufen Sie setup noch einmal auf."};
  }
  change.create = path;
  return change;
}

SetupChanges checkRequest(const SetupRequest& request) {
  SetupChanges changes;
  changes.password = request.password;
  try {
    if (request.owner) {
      changes.ownerCp437 = settingTextToCp437(*request.owner, "Der Name");
      if (changes.ownerCp437->size() > maxOwnerNameLength) {
        throw SetupRefused{"Der Name hat mehr als 37 Zeichen."};
      }
    }
    if (request.date) changes.date = checkedSettingDate(*request.date);
    if (request.noDate) changes.date = "";
  } catch (const InvalidSettingValue& e) {
    throw SetupRefused{std::string(e.what()) + "."};
  }
  if (request.printer) {
    const std::string& printer = *request.printer;
    if (hasControlBytes(printer)) throw SetupRefused{"Die Druckerausgabe enthält Steuerzeichen."};
    if (!isValidUtf8(printer)) {
      throw SetupRefused{"Die Druckerausgabe ist kein gültiger UTF-8-Text."};
    }
    try {
      parsePrinterSetting(printer);
    } catch (const PrinterSettingError& e) {
      throw SetupRefused{e.what()};
    }
    changes.printer = printer;
  }
  for (const auto& [letter, folder] : {std::pair{'a', &request.driveA}, {'b', &request.driveB}}) {
    if (*folder) changes.drives.push_back(checkDrive(letter, **folder, request.dataDir));
  }
  return changes;
}

// A typed password in code page 437.
std::string checkedPassword(const std::string& utf8) {
  Secret cp(utf8ToCp437(utf8));
  Secret back(cp437ToUtf8(cp.text));
  if (back.text != utf8) {
    throw SetupRefused{"Das Paßwort enthält Zeichen, die das Programm nicht darstellen kann."};
  }
  if (cp.text.empty()) throw SetupRefused{"Das Paßwort ist leer (ohne Paßwort: --no-password)."};
  if (cp.text.size() > maxPasswordLength) {
    throw SetupRefused{"Das Paßwort hat mehr als 8 Zeichen."};
  }
  return std::exchange(cp.text, {});
}

// The new password in code page 437: nullopt keeps the old one, "" sets
// none. Asked with --password, and on the first setup at a terminal;
// each entry is checked as soon as it is typed.
std::optional<std::string> readPassword(PasswordChange change, bool firstSetup,
                                        SecretInput& input) {
  if (change == PasswordChange::remove) return std::string();
  if (change == PasswordChange::fromStdin) {
    auto line = input.readLine("Paßwort: ");
    if (!line) throw SetupRefused{"Kein Paßwort auf der Standardeingabe."};
    const Secret typed(std::move(*line));
    return checkedPassword(typed.text);
  }
  const bool ask = change == PasswordChange::ask || (firstSetup && input.isTerminal());
  if (!ask) return std::nullopt;
  if (!input.isTerminal()) {
    throw SetupRefused{"--password fragt am Terminal; ohne Terminal: --password-stdin."};
  }
  auto first =
      input.readLine(change == PasswordChange::ask ? "Neues Paßwort: "
                                                   : "Paßwort für das Programm (leer = keines): ");
  if (!first) throw SetupRefused{"Kein Paßwort eingegeben."};
  const Secret typed(std::move(*first));
  if (typed.text.empty() && change != PasswordChange::ask) return std::string();
  Secret password(checkedPassword(typed.text));
  auto second = input.readLine("Paßwort wiederholen: ");
  const Secret repeated(second ? std::move(*second) : std::string());
  if (!second || repeated.text != typed.text) {
    throw SetupRefused{"Die beiden Eingaben stimmen nicht überein; nichts wurde geändert."};
  }
  return std::exchange(password.text, {});
}

// The data directory taken for this process, and released on every way
// out, so that no lock file stays.
class HeldDataDirectory {
 public:
  HeldDataDirectory() = default;
  ~HeldDataDirectory() { unlockDataDirectory(); }
  HeldDataDirectory(const HeldDataDirectory&) = delete;
  HeldDataDirectory& operator=(const HeldDataDirectory&) = delete;

  void take(std::ostream& out) {
    if (const std::string notice = lockDataDirectory().notice(); !notice.empty()) {
      out << commandName << ": " << notice << "\n";
    }
  }
};

// The data directory made when missing, with the folders on the way to it.
void makeDataDirectory(std::optional<NewDirectory>& made, const fs::path& dataDir) {
  std::error_code ec;
  made.emplace(dataDir, ec);
  if (ec) {
    made.reset();
    const std::string dir = dataDir.string();
    const ProcessingError e(errorCodeFromErrno(ec.value()), "create " + dir + ": " + ec.message(),
                            dir);
    throw SetupFailed{"Das Datenverzeichnis " + dir +
                      " kann nicht angelegt werden; prüfen Sie den Namen und die Rechte des "
                      "Ordners darüber, oder wählen Sie mit --data ein anderes Verzeichnis: " +
                      processingErrorText(e)};
  }
}

// The drive folders that are missing, each kept in made.
void createDriveFolders(const std::vector<DriveChange>& drives, std::list<NewDirectory>& made) {
  for (const DriveChange& drive : drives) {
    if (drive.create.empty()) continue;
    std::error_code ec;
    made.emplace_back(drive.create, ec);
    if (ec) {
      made.pop_back();
      throw SetupRefused{"Der Ordner " + drive.create.string() + " für Laufwerk " + drive.letter +
                         ": kann nicht angelegt werden; prüfen Sie die Rechte von " +
                         drive.create.parent_path().string() + ": " + ec.message()};
    }
  }
}

void applyChanges(const SetupChanges& changes, const std::optional<std::string>& password,
                  Settings& settings) {
  if (changes.ownerCp437) settings.ownerName = *changes.ownerCp437;
  if (changes.printer) settings.printer = *changes.printer;
  if (changes.date) settings.date = *changes.date;
  for (const DriveChange& drive : changes.drives) {
    if (drive.folder.empty()) {
      settings.drives.erase(drive.letter);
    } else {
      settings.drives[drive.letter] = drive.folder;
    }
  }
  if (password) {
    if (password->empty()) {
      settings.passwordHash.clear();
    } else {
      const Secret normalised(normalisePassword(*password));
      settings.passwordHash = hashPassword(normalised.text);
    }
  }
}

}  // namespace

int runSetupCommand(const CommandArgs& args, std::ostream& out, std::ostream& err,
                    SecretInput& input) {
  SetupRequest request;
  try {
    request = parseArguments(args);
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, setupUsage);
  }
  if (const auto refusal = readOnlyRefusal(request.dataDir)) {
    err << commandName << ": " << *refusal << "\n";
    return 1;
  }
  try {
    const SetupChanges changes = checkRequest(request);
    // What is made here goes again on the way out unless the settings are
    // saved: the drive folders, then the data directory. The lock file goes
    // in any case, before them.
    std::optional<NewDirectory> madeDataDir;
    std::list<NewDirectory> madeDrives;
    HeldDataDirectory held;
    setDataDirectory(request.dataDir);
    Settings settings;
    const auto open = [&] {
      makeDataDirectory(madeDataDir, request.dataDir);
      held.take(out);
      settings = loadSettings();
    };
    // An existing directory is taken before the password is asked, so that
    // one in use is refused at once; a missing one is made only after it.
    std::error_code ec;
    const bool existed = fs::exists(request.dataDir, ec);
    if (existed) open();
    std::optional<std::string> password = readPassword(changes.password, !settings.present, input);
    // Wiped whichever way this block is left.
    const struct Wipe {
      std::optional<std::string>& text;
      ~Wipe() {
        if (text) wipePassword(*text);
      }
    } wipe{password};
    if (!existed) open();
    createDriveFolders(changes.drives, madeDrives);
    applyChanges(changes, password, settings);
    saveSettings(settings);
    if (madeDataDir) madeDataDir->keep();
    for (NewDirectory& folder : madeDrives) folder.keep();
    for (const DriveChange& drive : changes.drives) {
      if (drive.create.empty()) continue;
      out << "Ordner " << drive.create.string() << " für Laufwerk " << drive.letter
          << ": angelegt.\n";
    }
    if (passwordNeedsRehash(settings.passwordHash)) {
      err << commandName
          << ": Hinweis: Das Paßwort ist noch mit den Parametern einer älteren Version "
             "gespeichert; geben Sie es neu ein (--password oder --password-stdin), dann wird es "
             "neu gespeichert.\n";
    }
  } catch (const SetupRefused& e) {
    err << commandName << ": " << e.message << "\n";
    return 2;
  } catch (const SetupFailed& e) {
    err << commandName << ": " << e.message << "\n";
    return 1;
  } catch (const DataDirectoryInUse& e) {
    err << commandName << ": " << e.what() << "\n";
    return 1;
  } catch (const SettingsError& e) {
    err << commandName << ": " << e.what() << "\n";
    return 1;
  } catch (const ProcessingError& e) {
    err << commandName << ": Die Einstellungen können nicht gespeichert werden: ";
    if (e.code() == errorcode::permissionDenied) {
      err << "Sie dürfen in " << request.dataDir.string()
          << " nicht schreiben; prüfen Sie die Rechte oder wählen Sie mit --data ein anderes "
             "Verzeichnis. ";
    }
    err << processingErrorText(e) << "\n";
    return 1;
  }
  out << "Einstellungen gespeichert in "
      << (fs::absolute(request.dataDir) / settingsFileName).lexically_normal().string() << "\n";
  return 0;
}

int runSetupCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  TerminalSecretInput input(err);
  return runSetupCommand(args, out, err, input);
}

}  // namespace vendrax
