/*
 * Runs the fund form as a loop over field numbers: each edit method handles one input and returns
 * the field to go to next, with -1 asking for a fresh frame and field 1. Leaving field 1 with a
 * number of 1 or more loads that fund into a working record, which the later steps change and only
 * the rate step writes to the file. The company number is kept apart from that record and has its
 * own read and write, keyed by client and fund number.
 */
#include "masterdata/fund_entry.h"

#include <string>
#include <string_view>

#include "data/client_file.h"
#include "data/fund_file.h"
#include "data/number_picture.h"
#include "data/number_text.h"
#include "masterdata/fund_list.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr std::string_view numericAndSlash = "1234567890.- /";
// Ties the literal to charsNumeric: the build stops if that set changes and this one no longer
// begins with it.
static_assert(numericAndSlash.substr(0, charsNumeric.size()) == charsNumeric);

// Form colours: black on cyan.
constexpr int formAttr = 48;
constexpr int editAttr = 112;
constexpr int companyNoAttr = 74;
// showAddress prints label and value as one string from column 5, so the labels have to be 12
// characters long (5 + 12 = 17) for the value to lie where it is edited.
constexpr int valueCol = 17;
constexpr int companyNoLength = 15;

// A rate or limit as the screen shows it: the field read as a number in
// the picture "#######.##". A damaged field that is no float shows as it is.
std::string rateText(const std::string& value) {
  float number = 0;
  try {
    number = readNumber(value);
  } catch (const ProcessingError& e) {
    // Only an overflow falls back to the raw text; other errors go on to the caller.
    if (e.code() != errorcode::overflow) throw;
    return value.substr(0, 10);
  }
  std::string shown = formatNumber("#######.##", number);
  // Padded to the input width of editRate, so that a short number covers what the edit left on the
  // screen.
  shown.resize(10, ' ');
  return shown;
}

class FundScreen {
 public:
  void run(const ClientRecord& client);

 private:
  // Where the cursor is: fields 1 to 16 of the record, or the company number
  // between field 5 and field 6.
  static constexpr int companyNoStep = 0;

  void drawFrame();
  void showAddress(int field) const {
    printAt(5, field + 4, std::string(fundFieldLabel(field)) + rec_.field(field), formAttr);
  }
  void loadFund(int typed);
  void drawRateWindows() const;
  void showRate(int field) const {
    printAt(fundFieldCol(field), fundFieldRow(field), rateText(rec_.field(field)), formAttr);
  }

  // Each returns the next field, or -1 to draw the frame again.
  int editAddress(int field);
  int editCompanyNo();
  int editRate(int field);

  FundRecord rec_;
  // The fund loaded from field 1: the number typed, not readFund's answer,
  // so that a new fund's company number goes to its own slot.
  int fundNo_ = 0;
  int clientNo_ = 1;
  std::string companyNo_;
  int listPos_ = 1;
  bool leave_ = false;
};

void FundScreen::run(const ClientRecord& client) {
  const float number = readNumber(client.number());
  clientNo_ = number >= 1 ? static_cast<int>(number) : 1;
  showFundList(listPos_);
  int field = -1;
  while (!leave_) {
    if (field < 0) {
      drawFrame();
      field = 1;
    }
    if (field >= 1 && field <= 5) {
      field = editAddress(field);
    } else if (field == companyNoStep) {
      field = editCompanyNo();
    } else {
      field = editRate(field);
    }
  }
}

void FundScreen::drawFrame() {
  writeStatusLine("");
  drawWindow(4, 4, 44, 8, " Stammdaten Kasse ", 26, formAttr, 4, 0);
  for (int field = 1; field <= 5; ++field) showAddress(field);
  // The gap after the label blanks a company number shown earlier; loadFund prints the new one
  // there.
  printAt(5, 10,
          std::string("Betriebsnu.:               für Mandant:"_cp) + std::to_string(clientNo_),
          formAttr);
}

void FundScreen::loadFund(int typed) {
  fundNo_ = typed;
  companyNo_ = readCompanyNo(clientNo_, fundNo_);
  printAt(valueCol, 10, companyNo_, companyNoAttr);
  // readFund gets a copy, so fundNo_ keeps the typed number for writeCompanyNo.
  int n = fundNo_;
  rec_ = readFund(n);
  for (int field = 1; field <= 5; ++field) showAddress(field);
  // The windows come first because the rates are printed into them.
  drawRateWindows();
  for (int field = 6; field <= 16; ++field) showRate(field);
}

void FundScreen::drawRateWindows() const {
  constexpr int style = 4;
  drawWindow(49, 4, 28, 7, " Beitragssätze "_cp, 26, 49, style, 0);
  // Labels 6 to 10 land on rows 5 to 9. The values take their rows from fundFieldRow, so a change
  // of layout has to be made in both places.
  for (int field = 6; field <= 10; ++field) {
    printAt(50, field - 1, fundFieldLabel(field), formAttr);
  }
  drawWindow(4, 13, 31, 6, " Bemessungsgrenzen Monat ", 26, 49, style, 0);
  for (int field = 11; field <= 14; ++field) {
    printAt(5, field + 3, fundFieldLabel(field), formAttr);
  }
  drawWindow(49, 13, 31, 6, " Umlagesätze "_cp, 26, 49, style, 0);
  for (int field = 15; field <= 16; ++field) {
    printAt(50, field - 1, fundFieldLabel(field), formAttr);
  }
  printAt(50, 16, "Umlage wird immer auf Kasse  ", 23);
  printAt(50, 17, "Nr.1 (muß AOK sein ) gebucht."_cp, 23);
}

int FundScreen::editAddress(int field) {
  std::string keys = keyDown + keyUp + keyEsc + keyEnter;
  if (field == 1) {
    writeStatusLine(
        " Esc = zurück zum Menü        PgUP = Seite zurück     PgDown = Seite vor        "_cp);
    keys += keyF[1] + keyPgDn + keyPgUp;
  } else {
    writeStatusLine(" Esc = zurück zum Menü"_cp);
  }
  std::string value = rec_.field(field);
  const int width = fundFieldWidth(field);
  FieldState state;
  std::string key = inputField(value, valueCol, field + 4, width, width, state,
                               fundFieldChars(field), keys, editAttr);
  if (key == keyEsc) {
    // Nothing is written on this way out: address changes reach the file only through editRate.
    leave_ = true;
    return field;
  }
  if (key == keyDown) key = keyEnter;
  if (key == keyPgDn || key == keyPgUp) {
    // listPos_ already points past the page shown: after funds 16 to 30 it is 31, and 31 - 30 = 1
    // shows the first page again.
    if (key == keyPgUp) listPos_ -= 30;
    showFundList(listPos_);
    return -1;
  }
  if (field == 1) {
    const float typed = readNumber(value);
    if (typed < 1) return 1;  // refused without a word
    // Has to run before setField, because loading replaces the whole record, including the number
    // just typed. A typed 2.7 loads fund 2.
    loadFund(static_cast<int>(typed));
  }
  rec_.setField(field, value);
  showAddress(field);
  if (key == keyUp) {
    if (field > 1) return field - 1;
    // Up on the number field drops the fund just loaded and starts over with a new record.
    rec_ = FundRecord();
    return -1;
  }
  if (key == keyEnter) return field == 5 ? companyNoStep : field + 1;
  return field;
}

int FundScreen::editCompanyNo() {
  writeStatusLine(" Esc = zurück zum Menü"_cp);
  FieldState state;
  const std::string key = inputField(companyNo_, valueCol, 10, companyNoLength, companyNoLength,
                                     state, charsNumeric, keyUp + keyEnter + keyEsc, editAttr);
  companyNo_.resize(companyNoLength, ' ');
  printAt(valueCol, 10, companyNo_, companyNoAttr);
  // Up returns before the write; the edited number then stays in companyNo_ only.
  if (key == keyUp) return 5;
  writeCompanyNo(clientNo_, fundNo_, companyNo_);
  return 6;
}

int FundScreen::editRate(int field) {
  std::string value = rec_.field(field);
  FieldState state;
  const std::string key = inputField(value, fundFieldCol(field), fundFieldRow(field), 10, 10, state,
                                     std::string(fundFieldChars(field)) + ",",
                                     keyDown + keyUp + keyEsc + keyEnter, editAttr);
  // The comma is accepted in addition to fundFieldChars and becomes a point before storing: 14,5
  // is kept as 14.5.
  if (const auto comma = value.find(','); comma != std::string::npos) value[comma] = '.';
  rec_.setField(field, value);
  showRate(field);
  // Up on field 6 leads to the fund number, not the company number. Confirming the number there
  // loads the record again, so unwritten rate changes are lost.
  if (key == keyUp) return field == 6 ? -1 : field - 1;
  if (key != keyEsc && field < 16) return field + 1;
  // The number to write under comes from the first three characters of the record's text, not from
  // fundNo_; a value below 1 is passed as 0.
  const float number = readNumber(rec_.text().substr(0, 3));
  writeFund(number >= 1 ? static_cast<int>(number) : 0, rec_);
  return -1;
}

}  // namespace

std::string_view fundFieldChars(int j) {
  if (j >= 2 && j <= 4) return charsAll;
  if (j == 5) return numericAndSlash;
  return charsNumeric;
}

void fundEntry(const ClientRecord& client) {
  // A new screen object for each call, so no record or list position carries over from the last
  // visit.
  FundScreen().run(client);
}

}  // namespace vendrax
