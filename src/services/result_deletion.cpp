#include "services/result_deletion.h"

#include <string>
#include <string_view>
#include <vector>

#include "data/file_names.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/directory.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// The year result files name the year by two digits, so only one century
// of years can be told apart.
constexpr int firstYear = 1990;
constexpr int lastYear = 2089;

// Short tone before each question: 600 Hz for one clock tick.
void questionTone() {
  console().tone(600, 55);
}

// One question: tone, status line, then the dialog with a blank first line.
std::string ask(std::string_view status, std::string_view title, std::string_view line2,
                std::string_view line3, std::string_view prompt, std::string& text, int length,
                std::string_view allowed, std::string_view exitKeys) {
  questionTone();
  if (!status.empty()) writeStatusLine(status);
  const std::vector<std::string> lines = {std::string(44, ' '), std::string(line2),
                                          std::string(line3)};
  return inputDialog(title, lines, prompt, text, length, length, allowed, exitKeys);
}

// The value of a text of digits with blanks around, or -1 for anything
// else ("", "-1", ".5", "1 2").
int wholeNumber(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return -1;
  const auto last = text.find_last_not_of(' ');
  // The text must have few enough digits for an int. The employee and month fields take two
  // characters, so 99 is the highest value here.
  int value = 0;
  for (char c : text.substr(first, last - first + 1)) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// True when Esc is among the keys waiting; the others are read and dropped.
bool escapeWaiting() {
  for (std::string key = pollKey(); !key.empty(); key = pollKey()) {
    if (key == keyEsc) return true;
  }
  return false;
}

// The gaps in the lower window are filled by the ask functions at fixed columns: "Jahr  :" starts
// at column 21 and is 7 long, so the year goes to 28; 6 blanks and the 13 characters of
// "Arbeitnehmer:" put the employee at 47. A changed label means moving those columns too.
void drawSelectionWindows(const ClientRecord& client) {
  drawWindow(20, 4, 40, 5, " Aktiver Mandant ", 23, 112, 4, 0);
  printAt(21, 5, "Nummer:" + client.number(), 112);
  printAt(21, 6, "Name  :" + client.company(), 112);
  printAt(21, 7, "Ort   :" + client.postcodeTown(), 112);
  drawWindow(20, 10, 40, 4, " Sie haben gewählt "_cp, 23, 112, 4, 1);
  printAt(21, 11, "Jahr  :      Arbeitnehmer:      ", 112);
  printAt(21, 12, "Monat :                         ", 112);
}

// Employee 0 stands for all, so the loop runs from 1 to employeeLimit, while employee 7 gives
// first = last = 7. Month 0 likewise clears the whole year in each file instead of one month.
void clearResults(int year, int clientNo, int employee, int month, int employeeLimit) {
  drawWindow(20, 17, 40, 5, " Setze Dateien auf Null ", 23, 112, 4, 0);
  const int first = employee == 0 ? 1 : employee;
  const int last = employee == 0 ? employeeLimit : employee;
  for (int e = first; e <= last; ++e) {
    // Looked at between files only, so a file once begun is finished; those cleared before Esc
    // stay cleared.
    if (escapeWaiting()) return;
    const std::string fileName = yearResultFileName(year, clientNo, e);
    if (countFiles(fileName) == 0) continue;
    printAt(21, 19,
            "Bearbeite Arbeitnehmer " + fitText(" " + std::to_string(e), 3) + " von " + " " +
                std::to_string(last),
            112);
    if (month == 0) {
      clearResultYear(fileName);
    } else {
      clearResultMonth(fileName, month);
    }
  }
}

// The dialog's questions in order; each question answers with the next.
enum class Step { year, employee, month, warning, clear, cancel };

// The zeros double as choices: employee 0 and month 0 mean all. Year 0 is only a start value,
// since askYear lets nothing below firstYear through.
struct Selection {
  int year = 0;
  int employee = 0;
  int month = 0;
};

Step askYear(Selection& chosen, const Date& today) {
  std::string text = today.yearText();
  const std::string key =
      ask(" Esc = Menü       "_cp, " Zu löschendes Jahr auswählen "_cp,
          " Geben Sie bitte das zu löschende Jahr ein."_cp, std::string(44, ' '), "    Jahr:", text,
          4, charsNumeric, keyEsc + keyEnter);
  if (key == keyEsc) return Step::cancel;
  const float value = readNumber(text);
  if (value < firstYear || value > lastYear) return Step::year;
  chosen.year = static_cast<int>(value);
  printAt(28, 11, numberText(value), 74);
  return Step::employee;
}

Step askEmployee(Selection& chosen, int employeeLimit) {
  std::string text = "1";
  const std::string key =
      ask(" Esc = Menü      Cursor Up = Jahr wählen "_cp, " Zu löschenden Arbeitnehmer "_cp,
          " Geben Sie bitte den zu löschenden Arbeitnehmer ein."_cp,
          " Für alle Arbeitnehmer geben Sie bitte 0 ein."_cp, "Arbeitnehmer:", text, 2,
          charsNumeric, keyEsc + keyEnter + keyUp);
  if (key == keyEsc) return Step::cancel;
  if (key == keyUp) return Step::year;
  const int n = wholeNumber(text);
  // The -1 of wholeNumber for blank or malformed text is caught by n < 0, so it asks again and is
  // never taken for 0, which would mean all employees.
  if (n < 0 || n > employeeLimit) return Step::employee;
  chosen.employee = n;
  const std::string digits = std::to_string(n);
  // Both forms fill four places, so a number entered after stepping back covers an earlier "alle":
  // 7 is printed as three blanks and the digit.
  printAt(47, 11, n == 0 ? std::string("alle") : std::string(4 - digits.size(), ' ') + digits, 74);
  return Step::month;
}

Step askMonth(Selection& chosen) {
  std::string text = "1";
  const std::string key =
      ask(" Esc = Menü      Cursor Up = Arbeitnehmer wählen "_cp, " Zu löschender Monat "_cp,
          " Geben Sie bitte den zu löschenden Monat ein."_cp,
          " Für alle Monate geben Sie bitte 0 ein."_cp, "Monat:", text, 2, charsNumeric,
          keyEsc + keyEnter + keyUp);
  if (key == keyEsc) return Step::cancel;
  if (key == keyUp) return Step::employee;
  const int m = wholeNumber(text);
  if (m < 0 || m > 12) return Step::month;
  chosen.month = m;
  writeStatusLine(" Esc = Menü      Cursor Up = Monat wählen "_cp);
  printAt(
      28, 12,
      m == 0 ? std::string("alle Monate") : padRight(monthName[static_cast<std::size_t>(m)], 11),
      74);
  return Step::warning;
}

Step askConfirmation() {
  // Enter alone keeps the N and cancels; only J or j leads to clearing.
  std::string text = "N";
  const std::string key =
      ask("", " Warnung ", " Wollen Sie wirklich alle angegeben Daten löschen ?"_cp,
          std::string(44, ' '), "    löschen (J/N)"_cp, text, 1, "jJnN", keyEsc + keyEnter + keyUp);
  if (key == keyEsc) return Step::cancel;
  if (key == keyUp) return Step::month;
  return text == "J" || text == "j" ? Step::clear : Step::cancel;
}

}  // namespace

void deleteResults(const RunState& run) {
  const int clientNo = run.client.number;
  const int employeeLimit = run.settings.maxEmployees;
  drawSelectionWindows(run.client.record);
  Selection chosen;
  Step step = Step::year;
  while (step != Step::clear && step != Step::cancel) {
    switch (step) {
      case Step::year:
        step = askYear(chosen, run.today);
        break;
      case Step::employee:
        step = askEmployee(chosen, employeeLimit);
        break;
      case Step::month:
        step = askMonth(chosen);
        break;
      case Step::warning:
        step = askConfirmation();
        break;
      case Step::clear:
      case Step::cancel:
        break;
    }
  }
  if (step == Step::clear) {
    clearResults(chosen.year, clientNo, chosen.employee, chosen.month, employeeLimit);
  }
}

}  // namespace vendrax
