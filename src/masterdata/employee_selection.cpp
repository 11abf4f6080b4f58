/*
 * Lets the user pick an employee number while paging through the recorded employees fifteen at a
 * time. Each turn of the loop draws the list and then asks for input; the paging keys change the
 * first number shown, and Esc or Enter ends the loop. The area under the list is saved before the
 * loop and restored after it.
 */
#include "masterdata/employee_selection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "data/number_text.h"
#include "data/record_range.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr int perPage = 15;

std::string dialogTitle(int menuItem) {
  switch (menuItem) {
    case 1:
      return " Lohnabrechnung";
    case 2:
      return " Lohnabrechnung ";
    case 3:
      return " Lohnkonto";
    case 4:
      return " Lohnsteuerkarte";
    default:
      return "";
  }
}

// Fifteen entries from first: number, ">" and the first 17 characters of
// the record; underscores for a free record, blanks past maxEmployees.
void showEmployeePage(const RunState& run, int first) {
  // Limits reading to the numbers that exist: with 40 employees and first = 31, ten records are
  // read and the last five places stay blank. The lower bound 0 covers a start past the end.
  const int readable = std::clamp(run.settings.maxEmployees - first + 1, 0, perPage);
  const auto records = readEmployees(run.client.number, first, readable);
  for (int k = 0; k < perPage; ++k) {
    std::string start(17, ' ');
    if (k < readable) {
      const auto& rec = records[static_cast<std::size_t>(k)];
      start = rec.isFree() ? std::string(17, '_') : rec.text().substr(0, 17);
    }
    // Three columns of five rows, filled downwards: k = 7 lands at column 6 + 22 = 28, row 5 + 2 =
    // 7. An entry is 21 characters wide, which leaves one blank between columns.
    printAt(6 + 22 * (k / 5), 5 + k % 5, padRight(std::to_string(first + k), 3) + ">" + start, 112);
  }
}

}  // namespace

// Returns the number entered, 0 for a zero or a number above maxEmployees, and -1 after Esc.
int selectEmployee(const RunState& run, int menuItem) {
  const int maxEmployees = run.settings.maxEmployees;
  writeStatusLine(" Esc = Menü       PgUP/PgDown = Blättern          "_cp);
  saveRect(5, 4, 70, 7);
  drawWindow(5, 4, 70, 7, " Bisher erfaßte Arbeitnehmer "_cp, 27, 112, 1, 0);

  const std::array<std::string, 6> lines = {
      std::string(37, ' '),
      std::string(" Geben Sie die Nummer des gewünschten "_cp),
      " Arbeitnehmers ein.",
      menuItem == 3 ? " 0 = alle Arbeitnehmer" : std::string(37, ' '),
      std::string(37, static_cast<char>(0xCD)),
      "     Verlassen mit der Taste >Esc<",
  };
  const std::string exitKeys = keyPgDn + keyPgUp + keyEsc + keyEnter;
  // Declared outside the loop, so digits already typed are still there after paging.
  std::string typed;
  int position = 1;
  int result = 0;
  while (true) {
    showEmployeePage(run, position);
    const std::string key = inputDialog(dialogTitle(menuItem), lines, "Arbeitnehmer:", typed, 2, 2,
                                        charsNumeric, exitKeys);
    const int afterPage = position + perPage;
    if (key == keyPgDn) {
      position = afterPage < maxEmployees ? afterPage : 1;
    } else if (key == keyPgUp) {
      // From position 31, afterPage is 46 and 46 - 30 gives 16; on the first page the result is
      // held at 1.
      position = std::max(afterPage - 2 * perPage, 1);
    } else if (key == keyEsc) {
      result = -1;
      break;
    } else {
      const float number = std::floor(readNumber(typed));
      result = number > static_cast<float>(maxEmployees) ? 0 : static_cast<int>(number);
      break;
    }
  }
  restoreRect(5, 4, 70, 7);
  return result;
}

}  // namespace vendrax
