/*
 * Edits one employee record in page windows, each covering a consecutive range of field numbers. A
 * page reads the record from the file, copies each field into the form when it is entered and back
 * into the record when it is left, and writes the record once the form ends with a key other than
 * Esc. The enter and leave hooks share the record and the position of the fund list, and they also
 * drive the help box, the warnings and the extra windows. Screen areas are saved before drawing
 * and restored with the same rectangle on either way out.
 */
#include "masterdata/employee_entry.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "masterdata/fund_list.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/form.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// Colours: the pages' labels and values, their frame, the frames of the
// help box and the church-tax window, the field being edited, and the
// background that covers the fund list again.
constexpr int pageAttr = 112;
constexpr int pageFrameAttr = 23;
constexpr int boxFrameAttr = 74;
constexpr int editAttr = 74;
constexpr int backgroundAttr = 48;
constexpr int windowStyle = 4;
// The hint on the status line: light grey, blinking, on the status
// background.
constexpr int hintForeground = 23;
constexpr int statusBackground = 9;

// The fund number, which shows the fund list below the page; the member
// number, whose field removes that list again; the first field of page 4,
// which has no help box.
constexpr int fundNoField = 15;
constexpr int memberNoField = 16;
constexpr int firstFieldWithoutHelp = 35;

// A page's field range (first and last inclusive) and its layout. Window height, screen rows and
// form indexes are derived from first and last, so moving a field to another page means changing
// the ranges here and the field constants above.
struct Page {
  int first;
  int last;
  std::string_view title;
  int labelWidth;
  int width;
};

constexpr std::array<Page, 4> pages = {{
    {1, 14, " Persönliche Daten "_cp, 12, 46},
    {fundNoField, 19, " Zugehörigkeit Kasse "_cp, 12, 46},
    {20, 34, " Berechnungs-Grundlagen ", 17, 46},
    {firstFieldWithoutHelp, 48, " Sonstige Zulagen/Abzüge "_cp, 19, 50},
}};

// Shared by editPage and showChurchTaxInfo, which puts this line back after its own hint.
constexpr std::string_view pageStatus =
    " Esc = Menü         F5 = Kartei  F9 = Anzeige Kirchensteuer  F10 = speichern "_cp;

using HelpLines = std::array<std::string_view, 5>;

// The default case returns five empty lines. showFieldHelp still prints them, which wipes the help
// of the field visited before.
HelpLines fieldHelp(int field) {
  switch (field) {
    case 6:
      return {"", "Sozialversicherungsnummer", "des Arbeitnehmers", "", ""};
    case 7:
      return {"", "Stellung im Betrieb.     ", "", "", ""};
    case 13:
      return {"Wenn Geringverdienergrenze", "unterschritten wird gilt",
              "Beitragsverteilung:", " 0=AN nichts AG voll", " 1=AN 1/2    AG 1/2"};
    case 14:
      return {"     Zahlungsart Lohn ", "0 = Barauszahlung   ", "1 = Scheck          ",
              "2 = wird überwiesen"_cp, "3 = sonstige"};
    case fundNoField:
      return {"", "Kennziffer der zu be-", "rücksichtigenden Kranken-"_cp, "kasse.             ",
              ""};
    case memberNoField:
      return {"", "Mitgliedsnummer des  ", "Arbeitnehmers bei der    ", "Krankenkasse       ", ""};
    case 17:
      return {"", "Zugehörigkeit Gruppe "_cp, "F = ermäßigter Satz      "_cp, "G = normaler Satz  ",
              "H = erhöhter Satz"_cp};
    case 18:
      return {"0 =Berechnung nach Steuer-", "   stufen (normal)      ", "1 =Berechnung nach Real-",
              "    lohn                 ", ""};
    case 19:
      return {"             ", "1 = Arbeiter /", "  + Auszubild.", "2 = Angestellt", ""};
    case 20:
      return {"V = Verheiratet           ", "L = Ledig               ", "G = Geschieden          ",
              "", ""};
    case 21:
      return {"Steuerklasse des Arbeit-  ", "nehmers                 ", "", "", ""};
    case 22:
      return {"Steuerklasse des Ehe-     ", "gatten                  ", "", "", ""};
    case 23:
      return {"Anzahl Kinderfreibetrag   ", "laut Lohnsteuerkarte    ", "", "", ""};
    case 24:
      return {"Solidaritätszuschlag      "_cp, "in Prozent              ", "", "", ""};
    case 31:
      return {"Bruttolohn des Arbeitnehm.", "Betrag unter DM 200.00  ", "gilt als Stundenlohn.",
              "Ansonsten als Monatslohn", ""};
    case 32:
      return {"Freibetrag laut Lohn-     ", "steuerkarte             ", "", "", ""};
    default:
      return {};
  }
}

constexpr std::array<std::string_view, 8> churchTaxLines = {
    "Baden-Württemberg          = 8%          Niedersachsen       = 9%  "_cp,
    "Bayern                     = 8%          Nordrhein-Westfalen = 9%  ",
    "Berlin                     = 9%          Rheinland-Pfalz     = 9%  ",
    "Brandenburg                = 9%          Saarland            = 9%  ",
    "Bremen                     = 8%          Sachsen             = 9%  ",
    "Hamburg                    = 8%          Sachsen-Anhalt      = 9%  ",
    "Hessen                     = 9%          Schleswig-Holstein  = 9%  ",
    "Mecklenburg-Vorpommern     = 9%          Thüringen           = 9%  "_cp,
};

std::vector<std::string> warningLines(std::string_view l1, std::string_view l2,
                                      std::string_view l3) {
  return {std::string(l1), std::string(l2), std::string(l3), " --------------------------------",
          std::string(" Drücken Sie eine beliebige Taste"_cp)};
}

// The answer is read from n after the call, so the number is handed to readFund in a local
// variable.
bool fundRecorded(int fundNo) {
  int n = fundNo;
  readFund(n);
  return n > 0;
}

// The check of the fields that are tested when left with key; false after
// showing the warning.
bool checkField(int field, const std::string& value, const std::string& key) {
  // An empty value counts as a blank, which keeps value[0] from being read and fails the letter
  // checks below.
  const char first = value.empty() ? ' ' : value[0];
  std::vector<std::string> lines;
  switch (field) {
    case fundNoField: {
      // Below 1 is refused whatever the key. A number without a recorded
      // fund is refused too (the employee could not be paid), except by
      // Esc, which leaves without writing: before the first fund is
      // recorded the page must not become a trap.
      const float fundNo = readNumber(value);
      // The order of the tests matters: Esc skips the file access, and the comparison with
      // fundCount comes before fundRecorded, so no record beyond the last fund is asked for. The
      // fraction is dropped for the lookup: 3.7 looks up fund 3, while 0.5 is already refused as
      // below 1.
      if (fundNo >= 1 && (key == keyEsc || (fundNo <= static_cast<float>(fundCount) &&
                                            fundRecorded(static_cast<int>(fundNo))))) {
        return true;
      }
      lines = {std::string(" Sie müssen eine gültige Krankenkassen-"_cp),
               " nummer eingeben.D.h. unter dieser Nummer",
               std::string(" muß eine Krankenkasse erfaßt sein."_cp),
               " --------------------------------------",
               std::string("    Drücken Sie eine beliebige Taste"_cp)};
      break;
    }
    case 17:
      if (first == 'G' || first == 'H' || first == 'F') return true;
      lines = warningLines(" Sie müssen eine Beitragsgruppe "_cp, " eingeben.",
                           " Erlaubt sind G / H / F         ");
      break;
    case 19:
      // employeeFieldChars admits just 0, 1 and 2 here, so the check has only zero to turn away.
      if (readNumber(value) != 0) return true;
      lines = warningLines(" Sie müssen eine Zugehörigkeit  "_cp, " eingeben.",
                           " Erlaubt sind 1 oder 2          ");
      break;
    case 20:
      if (first == 'V' || first == 'L' || first == 'G') return true;
      lines = warningLines(" Sie müssen den Familienstand   "_cp, " eingeben.",
                           " Erlaubt sind V / L / G         ");
      break;
    case 21:
      // Zero is a permitted class, so only the upper limit is tested.
      if (readNumber(value) <= 6) return true;
      lines = warningLines(" Sie müssen die Lohnsteuerklasse"_cp, " des Arbeitnehmers eingeben.",
                           " Erlaubt sind 0 bis 6           ");
      break;
    default:
      return true;
  }
  messageBox(" Warnung ", lines);
  return false;
}

// One page; true when a new employee's page was written, so that the
// following pages come next.
bool editPage(int clientNo, int pageNo, int employeeNo, const IndexCardAction& indexCard) {
  // Relies on pageNo being 1 to 4; employeeEntry checks this before the first call.
  const Page& page = pages[static_cast<std::size_t>(pageNo - 1)];
  writeStatusLine(" Esc = Menü                 "_cp);
  EmployeeRecord rec = readEmployee(clientNo, employeeNo);
  // Settled before setFirstChar alters the record, because the return value at the end still has
  // to tell whether the record was free when the page opened.
  const bool isNew = rec.isFree();
  if (isNew) rec.setFirstChar(' ');

  // One row per field plus two border rows: page 2 with fields 15 to 19 gives 19 - 15 + 3 = 7, so
  // the window covers rows 6 to 12.
  const int height = page.last - page.first + 3;
  // Beside the page window the status line changes, and the help box of
  // pages 1 to 3 and the fund list of page 2 stay until the main screen is
  // drawn again.
  static constexpr std::array<ScreenArea, 3> beside = {
      {{1, 24, 80, 1}, {50, 8, 28, 7}, {5, 15, 70, 7}}};
  const bool hasFundList = page.first <= fundNoField && fundNoField <= page.last;
  // Takes the first entries of beside, so their order counts: status line, help box, fund list.
  // Page 4 needs one area, pages 1 and 3 need two, and page 2 needs all three.
  const std::size_t besideAreas = pageNo > 3 ? 1 : hasFundList ? 3 : 2;
  saveWindowArea(6, 6, page.width, height, std::span(beside).first(besideAreas));
  drawWindow(6, 6, page.width, height, std::string(page.title) + "(" + trimRight(rec.name()) + ")",
             pageFrameAttr, pageAttr, windowStyle, 0);
  // Drawn after the page window, since the two overlap: the page reaches from column 6 to 51 and
  // the box starts at column 50.
  if (pageNo <= 3) drawWindow(50, 8, 28, 7, "Hinweis", boxFrameAttr, pageAttr, windowStyle, 0);
  // The label starts at column 7, takes labelWidth + 1 characters and is followed by a colon. On
  // page 1 that is columns 7 to 19, the colon at 20 and the value at 12 + 9 = 21.
  const int valueCol = page.labelWidth + 9;
  for (int field = page.first; field <= page.last; ++field) {
    std::string label(employeeFieldLabel(field));
    // Pads a short label with dots and cuts a long one, so the colons stand in one column.
    label.resize(static_cast<std::size_t>(page.labelWidth + 1), '.');
    const int row = 7 + field - page.first;
    printAt(7, row, label + ":", pageAttr);
    printAt(valueCol, row, rec.field(field), pageAttr);
  }
  writeStatusLine(pageStatus);

  std::vector<FormField> fields;
  // Built in the same order as the labels, so form index i belongs to field page.first + i. Both
  // hooks depend on this.
  for (int field = page.first; field <= page.last; ++field) {
    FormField f;
    f.col = valueCol;
    f.row = 7 + field - page.first;
    f.length = employeeFieldWidth(field);
    f.allowed = std::string(employeeFieldChars(field));
    f.initial.decimal = employeeFieldIsNumber(field);
    // PgDn and PgUp page the fund list from the fund field only.
    if (field == fundNoField) f.exitKeys = keyPgDn + keyPgUp;
    f.attr = editAttr;
    fields.push_back(f);
  }
  // listPos is where the next page of the fund list starts. listFromStart is cleared when the list
  // has just been paged, so that entering the fund field again does not jump back to the first
  // fund; the enter hook then sets it once more.
  int listPos = 1;
  bool listFromStart = true;
  FormHooks hooks;
  hooks.enter = [&](std::size_t i) {
    const int field = page.first + static_cast<int>(i);
    // Reaching the member number removes the fund list.
    if (field == memberNoField) {
      // Covers columns 5 to 74 and rows 15 to 21, the same rectangle as the third entry of beside,
      // with the light shade character of code page 437.
      const std::string shade(70, static_cast<char>(0xB0));
      for (int r = 15; r <= 21; ++r) printAt(5, r, shade, backgroundAttr);
    }
    if (field < firstFieldWithoutHelp) showFieldHelp(field);
    if (field == fundNoField && listFromStart) {
      listPos = 1;
      showFundList(listPos);
    }
    listFromStart = true;
    // Taken from the record on each entry, so a field left by F5, F9 or a failed check comes back
    // with the value the leave hook stored.
    fields[i].text = rec.field(field);
  };
  // The value goes into the record; F5 and F9 open their window and stay,
  // a failed check stays, whatever the key was.
  hooks.leave = [&](std::size_t i, const std::string& key) {
    const int field = page.first + static_cast<int>(i);
    const FormField& f = fields[i];
    // Stored before the key is looked at, so the input survives the extra windows and the
    // warnings. This changes the copy in memory; after Esc it is dropped without reaching the
    // file.
    rec.setField(field, f.text);
    // Paging returns before checkField, so the list can be browsed while the fund number is still
    // blank or invalid.
    if (key == keyPgDn || key == keyPgUp) {
      // Showing a page moves listPos on, so going back has to undo the page on screen as well as
      // the one before it.
      if (key == keyPgUp) listPos -= 30;
      showFundList(listPos);
      printAt(f.col, f.row, rec.field(field), pageAttr);
      listFromStart = false;
      return false;
    }
    if (key == keyF[5]) {
      indexCard(clientNo, employeeNo);
    } else if (key == keyF[9]) {
      showChurchTaxInfo();
    }
    printAt(f.col, f.row, rec.field(field), pageAttr);
    // Tests what the record returns after setField, not the raw input text.
    if (!checkField(field, rec.field(field), key)) return false;
    return key != keyF[5] && key != keyF[9];
  };
  std::size_t current = 0;
  // The form ends here on Esc, on F10 or past the last field. F5 and F9 are also among the exit
  // keys, but the leave hook answers them with false and keeps the form open.
  if (editForm(fields, current, keyEsc + keyF[10] + keyF[5] + keyF[9], hooks) == keyEsc) {
    restoreRect(6, 6, page.width, height);
    return false;
  }
  restoreRect(6, 6, page.width, height);
  writeEmployee(clientNo, employeeNo, rec);
  return isNew;
}

}  // namespace

// editPage hands this set to the form as the allowed characters. It limits single keystrokes;
// whether the finished value makes sense is left to checkField, which tests a few of the fields.
std::string_view employeeFieldChars(int field) {
  switch (field) {
    case 8:
    case 9:
    case 11:
    case 12:
    case fundNoField:
    case memberNoField:
    case 18:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 31:
    case 32:
    case 33:
      return charsNumeric;
    case 13:
      return "01";
    case 14:
      return "0123";
    case 17:
      return "GgHhFf";
    case 19:
      return "012";
    case 20:
      return "VvLlGg";
    case 21:
    case 22:
      return "0123456";
    default:
      return charsAll;
  }
}

void showFieldHelp(int field) {
  const HelpLines help = fieldHelp(field);
  for (int i = 1; i <= 5; ++i) {
    // Columns 51 to 76 and rows 9 to 13 are the inside of the help box drawn at column 50, row 8,
    // 28 wide and 7 high. Changing the box means changing these numbers too.
    printAt(51, 8 + i, fitText(help[static_cast<std::size_t>(i - 1)], 26), pageAttr);
  }
}

void showChurchTaxInfo() {
  setColour(hintForeground, statusBackground);
  locate(1, 24);
  printText("                  Zurück durch drücken einer beliebigen Taste                   "_cp);
  // One column and one row larger than the window drawn next. The restore below must name the same
  // rectangle. Row 24 lies outside it, which is why the status line is written again separately at
  // the end.
  saveRect(3, 12, 75, 11);
  drawWindow(3, 12, 74, 10, " Information Kirchensteuer in den Bundesländern "_cp, boxFrameAttr,
             pageAttr, windowStyle, 1);
  for (int i = 0; i < 8; ++i) {
    printAt(4, 13 + i, churchTaxLines[static_cast<std::size_t>(i)], pageAttr);
  }
  waitKey();
  restoreRect(3, 12, 75, 11);
  writeStatusLine(pageStatus);
}

void employeeEntry(int clientNo, int page, int employeeNo, const IndexCardAction& indexCard) {
  if (page < 1 || page > 4) throw std::invalid_argument("employee page outside 1..4");
  // False means that the page was left by Esc or that the employee already existed; in both cases
  // no further page follows.
  if (!editPage(clientNo, page, employeeNo, indexCard)) return;
  // Starts at page 2 whichever page was opened first. The results are ignored here, so Esc on one
  // of these pages discards that page's input and goes on to the next. Each call reads the record
  // again and so sees what the page before it wrote.
  for (int next = 2; next <= 4; ++next) editPage(clientNo, next, employeeNo, indexCard);
}

}  // namespace vendrax
