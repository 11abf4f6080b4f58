#include "shell/main_loop.h"

#include <array>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fixed_record.h"
#include "data/fund_file.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/program_log.h"
#include "platform/read_only.h"
#include "platform/terminal_render.h"
#include "session/main_screen.h"
#include "shell/password_gate.h"
#include "ui/charsets.h"
#include "ui/directory.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

void notAvailable() {
  const std::vector<std::string> lines = {
      std::string(" Dieser Menüpunkt ist noch nicht verfügbar. "_cp),
      std::string(44, ' '),
      std::string(" Drücken Sie eine beliebige Taste"_cp),
  };
  messageBox(" Hinweis ", lines);
}

void freeClientWarning() {
  const std::vector<std::string> lines = {
      std::string(" Sie müßen zuerst einen Mandanten "_cp),
      std::string(" auswählen/erfassen."_cp),
      std::string(34, ' '),
      std::string(" ---------------------------------"_cp),
      std::string(" Drücken Sie eine beliebige Taste"_cp),
  };
  messageBox(" Achtung ", lines);
}

// The notice before the contribution statement; true unless left with Esc.
bool contributionStatementNotice() {
  const std::vector<std::string> lines = {
      std::string(50, ' '),
      std::string("      Wählen Sie diesen Menüpunkt erst an, wenn    "_cp),
      std::string("      Sie sicher sind, daß keine Lohnabrechnungen  "_cp),
      std::string("      mehr für diesen Monat geschrieben werden.   "_cp),
      std::string("         Drücken Sie eine beliebige Taste."_cp),
      std::string("                Esc = abbrechen"_cp),
  };
  return messageBox(" Hinweis", lines) != keyEsc;
}

// True, after the notice, when a read-only run refuses the action: before
// its first dialog, and the program goes on.
bool refusedAsReadOnly(const char* what) {
  if (what == nullptr || !isReadOnlyRun()) return false;
  std::string reason = readOnlyReason();
  if (!reason.empty())
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  const std::vector<std::string> lines = {
      " " + utf8ToCp437(std::string("Nur lesen: ") + what + ".", '?') + " ",
      " " + utf8ToCp437(reason + ".", '?') + " ",
      std::string(" Drücken Sie eine beliebige Taste"_cp),
  };
  messageBox(" Nur lesen ", lines);
  return true;
}

void runMenuItem(const MenuItem* chosen, RunState& run) {
  // The directory is listed at most once in an action.
  const DirectoryIndexScope lookups;
  if (chosen && chosen->noticeFirst && !contributionStatementNotice()) return;
  if (chosen && chosen->action) {
    chosen->action(run);
  } else {
    notAvailable();
  }
}

// The advice of a failure as box lines: words wrapped at 74 characters,
// each line after a blank, at most five lines (the log has it whole).
std::vector<std::string> adviceLines(const std::string& advice) {
  constexpr int width = 74;
  constexpr std::size_t most = 5;
  std::vector<std::string> lines;
  for (const std::string& line : wrapText(advice, width)) {
    lines.push_back(" " + utf8ToCp437(line, '?'));
  }
  if (lines.size() > most) {
    lines.resize(most);
    lines.back() = lines.back().substr(0, width - 2) + "...";
  }
  return lines;
}

// The full message goes to the log first (a log that cannot be written
// must not hide the failure, which the box shows in any case).
void processingErrorHandler(const ProcessingError& error) {
  logProcessingError(error);
  resetWindowStack();
  const int code = error.code();
  const std::string number = (code >= 0 ? " " : "") + std::to_string(code);
  std::vector<std::string> lines = {
      " Es ist ein Verarbeitungsfehler aufgetreten. ",
      " Fehlercode:" + number + "|",
  };
  for (std::string& line : adviceLines(error.advice())) lines.push_back(std::move(line));
  lines.push_back(" ___________________________________________ ");
  lines.push_back(std::string("     Drücken Sie eine beliebige Taste"_cp));
  messageBox(" Achtung ", lines);
}

// One pass of the main loop: main screen, key, menu, gate, action.
void mainLoopPass(RunState& run, const MainMenu& mainMenu, const std::string& bar) {
  drawMainScreen(bar, run);
  std::vector<std::string> items;
  for (int m = 1; m <= static_cast<int>(mainMenu.menus.size()); ++m) {
    items.push_back(mainMenu.items(m));
  }
  // Where the last document went, until the next action; written before
  // the windows are saved, which leave the bottom row alone.
  if (const std::string notice = std::exchange(run.actionNotice, std::string()); !notice.empty()) {
    printAt(1, 25, fitText(" " + notice, 80), 48);
  }
  showActiveClient(run);

  for (;;) {
    // Blocks until a key or a mouse report (""), which the main screen has
    // no use for.
    const std::string key = console().readKey(-1);
    if (key.empty()) continue;
    if (key == keyF[8]) {
      if (refusedAsReadOnly("Der Notizblock speichert die Notizen")) return;
      if (mainMenu.notesPad) mainMenu.notesPad(run);
      continue;
    }
    if (key == keyEsc) {
      setColour(7, 0);
      clearScreen();
      throw ProgramExit{0, ""};
    }
    break;
  }

  writeStatusLine(
      " Esc = System     Steuern Sie den Menübalken mit den Cursor - Tasten          "_cp);
  int menu = 1;
  int item = 1;
  const std::string key = pullDownMenu(bar, items, menu, item, keyEsc + keyF[1]);
  if (run.enteredPassword.empty()) passwordGate(run);
  if (key == keyEsc) {
    clearScreen();
    throw ProgramExit{0, ""};
  }
  restoreRect(16, 4, 46, 20);
  const MenuItem* chosen = mainMenu.item(menu, item);
  if (chosen && refusedAsReadOnly(chosen->writes)) return;
  if (chosen && chosen->needsClient && !run.client.chosen()) {
    freeClientWarning();
    return;
  }
  runMenuItem(chosen, run);
  run.results.clear(1, 43);
}

}  // namespace

std::string MainMenu::bar() const {
  std::string text;
  for (const Menu& menu : menus) text += menu.title;
  return padRight(text, 80);
}

std::string MainMenu::items(int menu) const {
  std::string text;
  if (menu < 1 || menu > static_cast<int>(menus.size())) return text;
  for (const MenuItem& entry : menus[static_cast<std::size_t>(menu) - 1].items) {
    text += entry.label + "#";
  }
  return text;
}

const MenuItem* MainMenu::item(int menu, int item) const {
  if (menu < 1 || menu > static_cast<int>(menus.size())) return nullptr;
  int n = 0;
  for (const MenuItem& entry : menus[static_cast<std::size_t>(menu) - 1].items) {
    if (!entry.isSeparator() && ++n == item) return &entry;
  }
  return nullptr;
}

void MainMenu::plug(std::string_view name, MenuAction action) {
  for (Menu& menu : menus) {
    for (MenuItem& entry : menu.items) {
      if (!entry.isSeparator() && entry.name == name) {
        entry.action = std::move(action);
        return;
      }
    }
  }
  throw std::invalid_argument("no menu item named " + std::string(name));
}

MainMenu MainMenu::withoutActions() const {
  MainMenu bare = *this;
  for (Menu& menu : bare.menus) {
    for (MenuItem& entry : menu.items) entry.action = nullptr;
  }
  bare.notesPad = nullptr;
  return bare;
}

void startUp(RunState& run) {
  const int clientNo = run.client.number;
  // One listing of the directory at most before the main screen.
  const DirectoryIndexScope lookups;
  // A read-only run creates nothing: without a client file the active
  // client is a free record.
  if (isReadOnlyRun()) {
    if (countFiles(clientFileName, 0) != 0) run.client.record = readClient(clientNo);
    return;
  }
  // Each data file is created only when the directory does not have it.
  if (countFiles(fundFileName, 0) == 0) createFundFile();
  if (countFiles(companyNumberFileName, 0) == 0) createCompanyNumberFile();
  if (countFiles(employeeFileName(clientNo), 0) == 0) createEmployeeFile(clientNo);
  if (countFiles(clientFileName, 0) == 0) createClientFile(run.settings.ownerName);
  run.client.record = readClient(clientNo);
}

void mainLoop(RunState& run, const MainMenu& menu) {
  for (;;) {
    // The handler is armed around every pass; after a failure the next pass
    // rebuilds the bar and redraws the main screen.
    const std::string bar = menu.bar();
    try {
      for (;;) mainLoopPass(run, menu, bar);
    } catch (const ProcessingError& e) {
      processingErrorHandler(e);
    } catch (const std::exception& e) {
      processingErrorHandler(ProcessingError(errorcode::illegalCall, e.what()));
    }
  }
}

}  // namespace vendrax
