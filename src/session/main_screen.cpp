#include "session/main_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "data/client_file.h"
#include "data/fixed_record.h"
#include "data/number_text.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/read_only.h"
#include "platform/version.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// Text of row 25 after "Aktiv :": number, " = ", firm and town, the part
// after " = " cut to 66 characters.
std::string activeClientText(const ClientRecord& client) {
  std::string rest = trimRight(client.company()) + " " + trimRight(client.postcodeTown());
  if (rest.size() > 66) rest.resize(66);
  return "Aktiv :" + client.number() + " = " + rest;
}

// The data directory in the 33 places after "  Daten: ": a longer one shows
// its end after "...", where the name of the directory is.
std::string shownDirectory(std::string_view directory) {
  constexpr std::size_t room = 33;
  if (directory.size() <= room) return std::string(directory);
  return "..." + std::string(directory.substr(directory.size() - (room - 3)));
}

}  // namespace

std::string mainStatusLine() {
  return std::string(
      " Esc = System      Mit einer beliebigen Taste kommen Sie zum Menü  F8=Notiz"_cp);
}

void writeStatusLine(std::string_view text) {
  setColour(7, 9);
  locate(1, 24);
  printText(fitText(text, 80));
}

void drawMainScreen(std::string_view bar, const RunState& run) {
  setColour(8, 7);
  clearScreen();
  locate(1, 1);
  printText(bar.substr(0, std::min<std::size_t>(bar.size(), 80)));

  setColour(9, 3);
  locate(1, 25);
  printText(std::string(80, ' '));

  setColour(7, 9);
  locate(1, 2);
  printText(padRight(
      std::string(" Vendrax V") + versionText + "/" + std::to_string(run.settings.maxClients), 80));
  locate(64, 2);
  printText("Datum:" + run.today.text());
  const std::string& owner = run.settings.ownerName;
  locate(40 - static_cast<int>(owner.size()) / 2, 2);
  printText(owner);

  writeStatusLine(mainStatusLine());

  setColour(0, 3);
  locate(2, 25);
  printText(activeClientText(run.client.record));

  const std::string dots(80, static_cast<char>(0xB0));
  for (int row = 3; row <= 23; ++row) printAt(1, row, dots, 48);
}

void showActiveClient(const RunState& run) {
  // While the windows are shown the menu writes its bar and the main loop
  // its status line; the action removes the windows with restoreRect.
  static constexpr std::array<ScreenArea, 2> beside = {{{1, 1, 80, 1}, {1, 24, 80, 1}}};
  saveWindowArea(16, 4, 46, 20, beside);
  drawWindow(16, 4, 45, 6, " Aktiver Mandant ", 27, 112, 4, 0);
  const ClientRecord& rec = run.client.record;
  if (readNumber(rec.number()) > 0) printAt(17, 5, "Nummer:" + rec.number(), 112);
  // A free record shows blank fields, whatever it holds after the "@".
  const auto shown = [&](const std::string& value) {
    return rec.isFree() ? std::string(30, ' ') : value;
  };
  printAt(17, 6, "Name  :" + shown(rec.company()), 112);
  printAt(17, 7, std::string("Straße:"_cp) + shown(rec.street()), 112);
  printAt(17, 8, "Ort   :" + shown(rec.postcodeTown()), 112);

  // All seven lines, each time: screens use lines 1 to 5 for their help.
  std::array<std::string, 7> lines = {
      std::string(43, ' '),
      fitText(std::string("              Vendrax V") + versionText, 42),
      "                 1993                     ",
      fitText("  Lohn- und Gehaltsabrechnung 1993", 42),
      fitText("  Lohnsteuer und Sozialversicherung", 42),
      run.settings.setUp ? std::string(42, ' ')
                         : fitText("  Nicht eingerichtet: vendrax setup", 42),
      fitText("  Daten: " + shownDirectory(utf8ToCp437(dataDirectory().string(), '?')), 42),
  };
  // A read-only run says so, and where its printouts go.
  if (isReadOnlyRun()) {
    lines[4] = fitText("  Nur lesen: es wird nichts gespeichert", 42);
    lines[5] = lines[6];
    lines[6] = fitText("  Druck: " + shownDirectory(utf8ToCp437(run.settings.printPlace, '?')), 42);
  }
  drawWindow(16, 12, 45, 9, "", 27, 112, 4, 1);
  for (int i = 0; i < 7; ++i) printAt(17, 13 + i, lines[static_cast<std::size_t>(i)], 112);
}

}  // namespace vendrax
