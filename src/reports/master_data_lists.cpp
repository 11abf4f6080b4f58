/*
 * Builds the printed lists of employees and of funds as print jobs and runs the dialogs that lead
 * to them. Each print function asks its questions, checks the printer, shows a notice, builds the
 * whole job and only then delivers it; Esc at a question or in the printer warning returns nothing
 * before a record is read for the list. The job functions ask nothing themselves. They take the
 * client's heading from the record held in the run but read employees by the client's number, so
 * the two must belong to the same client.
 */
#include "reports/master_data_lists.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fixed_record.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/text_file.h"
#include "print/print_destination.h"
#include "print/printer_check.h"
#include "session/run_state.h"
#include "ui/directory.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// Made from the CP437 byte so that one byte is one column; the same character in UTF-8 would take
// three.
const std::string doubleLine(80, static_cast<char>(0xCD));  // "═"

// Owner centred, a double line, the title in double width with the date.
void listHeader(PrintJob& job, const RunState& run, std::string_view title) {
  // Trimmed first, because trailing blanks would count in the length and push the name to the
  // left. A name of 25 characters gives 27.5 and starts at 28, one of 27 gives 26.5 and starts at
  // 26.
  const std::string owner = trimRight(run.settings.ownerName);
  // 40 - L / 2, halves to the even neighbour.
  const int start =
      static_cast<int>(std::nearbyint(40.0 - static_cast<double>(owner.size()) / 2.0));
  job.tab(start);
  job.line(owner);
  job.line(doubleLine);
  job.doubleWidth();
  job.line(std::string(title) + run.today.text());
}

// "Label       :" and the field as stored.
std::string cardEntry(const EmployeeRecord& e, int k) {
  // The label is brought to 12 characters so that the colons of a column stand under each other.
  return fitText(employeeFieldLabel(k), 12) + ":" + e.field(k);
}

void indexCardPage(PrintJob& job, const RunState& run, int employeeNo, const EmployeeRecord& e) {
  const ClientRecord& client = run.client.record;
  listHeader(job, run, "Liste Arbeitnehmer     Datum:");
  job.tab(2);
  job.text(client.company());
  job.tab(40);
  job.line(client.street());
  job.line(doubleLine);
  // The third column starts at 80, the full width of the double line in normal print, so the rows
  // need condensed print. It is switched off again before the closing line.
  job.condensedPrint();
  // Row 1 holds fields 1, 16 and 33, row 15 holds fields 15, 30 and 47, and field 48 follows alone
  // under the third column. The offset of 32 passes over fields 31 and 32.
  for (int r = 1; r <= 15; ++r) {
    job.text(cardEntry(e, r));
    job.tab(40);
    job.text(cardEntry(e, r + 15));
    job.tab(80);
    job.line(cardEntry(e, r + 32));
  }
  job.tab(80);
  job.line(cardEntry(e, 48));
  job.normalPrint();
  job.line(doubleLine);
  const std::string card = indexCardFileName(run.client.number, employeeNo);
  // An employee without card text still gets a page with the fields alone.
  if (countFiles(card) > 0) {
    if (const auto lines = readTextLines(card)) {
      for (const auto& l : *lines) job.line(l);
    }
  }
  job.formFeed();
}

// The short list and the fund list arrive here in condensed print, which would shorten the double
// line, so normal print comes first.
void closeList(PrintJob& job) {
  job.normalPrint();
  job.line(doubleLine);
  job.formFeed();
}

// The notice while the list is being printed.
void printingNotice(std::string_view text) {
  drawWindow(10, 10, 40, 5, " Hinweis ", 27, 112, 1, 1);
  printAt(11, 12, text, 112);
}

// The first question of both lists; false when left with Esc.
bool confirmStart(const std::vector<std::string>& lines) {
  // Only the key that ended the dialog decides; the answer text is not looked at afterwards.
  std::string answer = "J";
  return inputDialog("", lines, " Beginn Drucken:", answer, 1, 1, "Jj", keyEsc + keyEnter) !=
         keyEsc;
}

// Stays in the warning loop as long as the printer is not ready, so false means that the user left
// with Esc.
bool printerReady() {
  return checkPrinter("LPT1").ready;
}

}  // namespace

PrintJob employeeListJob(const RunState& run, EmployeeList kind) {
  const ClientRecord& client = run.client.record;
  PrintJob job;
  // Index cards write this header on every page themselves, so here it is needed for the short
  // list alone.
  if (kind == EmployeeList::shortList) {
    listHeader(job, run, "Liste Arbeitnehmer     Datum:");
    job.text(client.company());
    job.tab(40);
    job.line(client.street());
    job.line(doubleLine);
    job.condensedPrint();
    job.line(
        "Num. Name                     Strasse                     PLZ/Ort                   "
        "Telefon        Geb.Dat.   Soz.Vers.Nr.  Kasse");
  }
  for (int e = 1; e <= employeeFileRecordCount; ++e) {
    const EmployeeRecord rec = readEmployee(run.client.number, e);
    // Free records are skipped without renumbering: with records 1 and 3 in use the list shows 1
    // and 3, the numbers that also select the card files.
    if (rec.isFree()) continue;
    if (kind == EmployeeList::indexCards) {
      indexCardPage(job, run, e, rec);
      continue;
    }
    job.number("###", static_cast<float>(e));
    // These columns belong to the heading line above, so moving one means moving its heading too.
    // They reach 127 and rely on condensed print.
    const struct {
      int column;
      std::string value;
    } columns[] = {{5, rec.name()},    {31, rec.street()},     {59, rec.postcodeTown()},
                   {85, rec.phone()},  {100, rec.birthDate()}, {111, rec.socialSecurityNo()},
                   {127, rec.fundNo()}};
    for (const auto& c : columns) {
      job.tab(c.column);
      job.text(c.value);
    }
    job.newLine();
  }
  closeList(job);
  return job;
}

PrintJob fundListJob(const RunState& run) {
  PrintJob job;
  listHeader(job, run, "Liste Krankenkassen    Datum:");
  job.line(doubleLine);
  job.condensedPrint();
  job.line(
      "Num. Bezeichnung                   Strasse                         PLZ/Ort              "
      "           G    H    F    K/L   M ");
  for (int f = 1; f <= fundFileRecordCount; ++f) {
    // readFund can change the number passed to it, and 0 afterwards means there is no fund to
    // list. The copy protects the loop: a 0 written into f would send it back to 1 without end.
    int n = f;
    const FundRecord rec = readFund(n);
    if (n == 0) continue;
    job.number("###", static_cast<float>(f));
    job.tab(5);
    job.text(rec.name());
    job.tab(36);
    job.text(rec.street());
    job.tab(67);
    job.text(rec.postcodeTown());
    // The headings are contribution group letters: K/L share the pension rate for workers and
    // salaried employees, M is unemployment. Columns five apart leave a blank after the four
    // places of the picture.
    const struct {
      int column;
      std::string rate;
    } rates[] = {{100, rec.healthRateG()},
                 {105, rec.healthRateH()},
                 {110, rec.healthRateF()},
                 {115, rec.pensionRate()},
                 {120, rec.unemploymentRate()}};
    for (const auto& r : rates) {
      job.tab(r.column);
      job.number("##.#", readNumber(r.rate));
    }
    job.newLine();
  }
  closeList(job);
  return job;
}

std::string_view employeeListDocumentName(EmployeeList kind) {
  return kind == EmployeeList::indexCards ? "Karteikarten-Arbeitnehmer" : "Liste-Arbeitnehmer";
}

std::optional<Delivery> printEmployeeList(const RunState& run) {
  const ClientRecord& client = run.client.record;
  if (!confirmStart({std::string(34, ' '), "   Liste aller Arbeitnehmer drucken. ",
                     "   Mandant:" + client.company(), std::string(27, ' '),
                     std::string("      Bestätigen Sie mit der Taste >J<"_cp),
                     "       Verlassen mit der Taste >Esc<"})) {
    return std::nullopt;
  }
  drawWindow(5, 5, 70, 5, " Hinweis ", 74, 112, 4, 1);
  printAt(12, 6, "Wenn Sie auch die Karteikarte ausdrucken lassen,wird  ", 112);
  printAt(12, 7, "pro Arbeitnehmer eine Seite mit allen Daten ausgedruckt.", 112);
  printAt(12, 8, "Ansonsten erhalten Sie eine Kurzliste der Arbeitnehmer.", 112);
  const std::vector<std::string> lines = {std::string(" Möchten Sie auch die Karteikarte"_cp),
                                          " der Arbeitnehmer mit ausdrucken ?",
                                          std::string(34, ' '), "  Verlassen mit der Taste >Esc<"};
  // Preset to N, so Enter alone gives the short list; only J or j selects the cards with a page
  // per employee.
  std::string answer = "N";
  if (inputDialog("", lines, "Karteikarte mitausdrucken (J/N):", answer, 1, 1, "JjnN",
                  keyEsc + keyEnter) == keyEsc) {
    return std::nullopt;
  }
  const EmployeeList kind =
      answer == "J" || answer == "j" ? EmployeeList::indexCards : EmployeeList::shortList;
  // Asked after the questions, so a user who leaves them with Esc never meets the printer warning.
  if (!printerReady()) return std::nullopt;
  // Drawn before the job is built, so it already stands while the employee records are read.
  printingNotice("     Drucke Liste Arbeitnehmer ");
  return deliverPrintJob(employeeListJob(run, kind), employeeListDocumentName(kind));
}

std::optional<Delivery> printFundList(const RunState& run) {
  if (!confirmStart({std::string(34, ' '), "   Liste aller Krankenkassen drucken. ",
                     std::string(32, ' '), std::string(27, ' '),
                     std::string("    Bestätigen Sie mit der Taste >J<"_cp),
                     "     Verlassen mit der Taste >Esc<"})) {
    return std::nullopt;
  }
  // Same order as for the employee list: the check can still end the run, and the notice covers
  // both building and delivery.
  if (!printerReady()) return std::nullopt;
  printingNotice("     Drucke Liste Krankenkassen");
  return deliverPrintJob(fundListJob(run), fundListDocumentName);
}

}  // namespace vendrax
