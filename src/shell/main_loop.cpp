#include "shell/main_loop.h"

#include <array>
#include <cctype>
#include <chrono>
#include <map>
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
#include "session/state.h"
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

std::map<std::pair<int, int>, MenuAction>& menuActions() {
  static std::map<std::pair<int, int>, MenuAction> actions;
  return actions;
}
MenuAction notesPadAction;
// What the last action left for the next main screen's bottom row.
std::string actionNotice;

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

// What a menu item would change in the data directory, for the refusal of
// a read-only run; nullptr for an item that only reads (client selection,
// the printouts, the backup, whose folder is checked when it writes).
const char* writingItem(int menu, int item) {
  if (menu == 1 && item == 1) return "Die Lohnabrechnung speichert den Monat";
  if (menu == 2 && item >= 1 && item <= 4) return "Die Erfassung der Arbeitnehmer ändert Daten";
  if (menu == 3 && item == 1) return "Die Erfassung der Krankenkassen ändert Daten";
  if (menu == 4 && item == 2) return "Die Erfassung der Mandanten ändert Daten";
  if (menu == 5 && item == 2) return "\"Jahr löschen\" ändert Daten";
  return nullptr;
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

void runMenuItem(int menu, int item) {
  // The directory is listed at most once in an action.
  const DirectoryIndexScope lookups;
  if (menu == 1 && item == 2 && !contributionStatementNotice()) return;
  auto& actions = menuActions();
  if (auto it = actions.find({menu, item}); it != actions.end() && it->second) {
    it->second();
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
void mainLoopPass(const std::string& bar) {
  drawMainScreen(bar);
  std::vector<std::string> items;
  for (int m = 1; m <= 5; ++m) items.push_back(mainMenuItems(m));
  // Where the last document went, until the next action; written before
  // the windows are saved, which leave the bottom row alone.
  if (const std::string notice = std::exchange(actionNotice, std::string()); !notice.empty()) {
    printAt(1, 25, fitText(" " + notice, 80), 48);
  }
  showActiveClient(activeClient);

  for (;;) {
    // Blocks until a key or a mouse report (""), which the main screen has
    // no use for.
    const std::string key = console().readKey(-1);
    if (key.empty()) continue;
    if (key == keyF[8]) {
      if (refusedAsReadOnly("Der Notizblock speichert die Notizen")) return;
      if (notesPadAction) notesPadAction();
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
  if (enteredPassword.empty()) passwordGate();
  if (key == keyEsc) {
    clearScreen();
    throw ProgramExit{0, ""};
  }
  restoreRect(16, 4, 46, 20);
  if (refusedAsReadOnly(writingItem(menu, item))) return;
  if ((menu == 1 || menu == 2) && (activeClient.empty() || activeClient[0] == '@')) {
    freeClientWarning();
    return;
  }
  runMenuItem(menu, item);
  resultItems.clear(1, 43);
}

}  // namespace

void setActionNotice(std::string notice) {
  actionNotice = std::move(notice);
}

void setMenuAction(int menu, int item, MenuAction action) {
  menuActions()[{menu, item}] = std::move(action);
}

void setNotesPadAction(MenuAction action) {
  notesPadAction = std::move(action);
}

void clearMenuActions() {
  menuActions().clear();
  notesPadAction = nullptr;
}

std::string mainMenuBar() {
  return padRight("    Lohnabrechnung    Arbeitnehmer    Krankenkasse     Mandant  Dienste", 80);
}

std::string mainMenuItems(int menu) {
  switch (menu) {
    case 1:
      return "Lohnabrechnung drucken     #Kassenmeldung drucken #-#Lohnkonto drucken #";
    case 2:
      return std::string(
          "Persönliche Daten #Zugehörigkeit Kasse #Berechnungs-Grundlagen#sonstige "
          "Zulagen/Abzüge#-#Liste Arbeitnehmer drucken#"_cp);
    case 3:
      return std::string("Erfassen/Ändern Daten    #-#Liste Kassen drucken#"_cp);
    case 4:
      return std::string("Auswählen #Erfassen/ändern #"_cp);
    case 5:
      return std::string("Sichern#Jahr löschen#"_cp);
    default:
      return "";
  }
}

void startUp(const std::string& todayText) {
  today = todayText;
  // A read-only run creates nothing: without a client file the active
  // client is a free record.
  if (isReadOnlyRun()) {
    activeClient = countFiles(clientFileName, 0) == 0 ? ClientRecord::freeRecord().text()
                                                      : readClient(activeClientNo).text();
    return;
  }
  // Each data file is created only when the directory does not have it.
  if (countFiles(fundFileName, 0) == 0) createFundFile();
  if (countFiles(companyNumberFileName, 0) == 0) createCompanyNumberFile();
  if (countFiles(employeeFileName(activeClientNo), 0) == 0) createEmployeeFile(activeClientNo);
  if (countFiles(clientFileName, 0) == 0) createClientFile(ownerName);
  activeClient = readClient(activeClientNo).text();
}

void mainLoop() {
  for (;;) {
    // The handler is armed around every pass; after a failure the next pass
    // rebuilds the bar and redraws the main screen.
    const std::string bar = mainMenuBar();
    try {
      for (;;) mainLoopPass(bar);
    } catch (const ProcessingError& e) {
      processingErrorHandler(e);
    } catch (const std::exception& e) {
      processingErrorHandler(ProcessingError(errorcode::illegalCall, e.what()));
    }
  }
}

}  // namespace vendrax
