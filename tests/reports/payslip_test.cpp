/*
 * Checks the payslip from the month's figures to the confirmed printout. The real payroll
 * computation fills the result items, the layout turns them into a printer stream, and
 * printPayslip asks for the copies, checks the printer, delivers one job and asks whether the
 * print is in order. Streams are compared with texts written here in UTF-8 and converted by
 * stream(). In most dialog tests a logging printer stands in for the real one; the test of file
 * names uses the standard printer. A script that ends early throws and leaves the current screen
 * to be examined.
 */
#include "reports/payslip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/client_file.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "print/print_destination.h"
#include "session/main_screen.h"
#include "session/run_state.h"
#include "support/sample_records.h"
#include "support/screen_fixture.h"
#include "ui/strings.h"

namespace vendrax {
namespace {

// An hourly worker with overtime and an amount in every optional line,
// paid in cash.
EmployeeRecord hourlyWorker() {
  EmployeeRecord e;
  e.setName("Beispiel, Paul");
  e.setStreet("Hafenstr. 3");
  e.setPostcodeTown("2000 Hamburg 11");
  e.setPhone("040/123456");
  e.setBirthDate("01.02.1960");
  e.setSocialSecurityNo("12010260B123");
  e.setJobPosition("Lagerarbeiter");
  e.setEntryDate("01.04.1988");
  // Method 0 is cash and prints the line for a signature. 1 is a cheque, 2 a bank transfer, and 3
  // prints no payment lines.
  e.setPaymentMethod("0");
  e.setFundNo("1");
  e.setContributionGroup("G");
  e.setTaxClass("1");
  e.setChildAllowances("0");
  e.setChurchTaxRate("8");
  e.setSurchargeRate("0");
  e.setWorkerType("2");
  // 12.50 times 160.25 hours gives the 2003.13 of the wage line.
  e.setPayRate("12.5");
  e.setOvertimeRate("18.75");
  // Ten overtime hours at 18.75 are 187.50. A quarter, 46.88, is listed as taxable and the
  // remaining 140.62 as tax free.
  e.setOvertimeTaxablePercent("25");
  // The employer's shares 13 and 26 count towards the gross pay. The employee's shares 39 and 52
  // below do not; they are taken off the amount paid out.
  e.setVwlEmployer10("13");
  e.setVwlEmployer20("26");
  e.setVwlEmployee10("39");
  e.setVwlEmployee20("52");
  e.setTaxableText1("Fahrgeld");
  e.setTaxableAmount1("40");
  e.setTaxableText2("Schmutzzulage");
  e.setTaxableAmount2("25.5");
  e.setTaxFreeText1("Essenszuschuss");
  e.setTaxFreeAmount1("30");
  e.setTaxFreeText2("Werkzeuggeld");
  e.setTaxFreeAmount2("10");
  e.setTaxFreeText3("Kindergarten");
  e.setTaxFreeAmount3("50");
  e.setAdjustText1("Vorschuss");
  // Adjustments carry a sign and change the payout alone: -100 and 12.34 together lower it by
  // 87.66 and leave the gross as it is.
  e.setAdjustAmount1("-100");
  e.setAdjustText2("Erstattung");
  e.setAdjustAmount2("12.34");
  // Lowers the taxable gross without changing the total gross.
  e.setTaxAllowance("150");
  return e;
}

// Needs no data files: the employee, fund and items are passed in directly, and date, owner and
// client come from the state set here. Inside this namespace the fixture's name hides the type
// vendrax::Payslip, so tests that need the type must write it with its namespace.
class Payslip : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    state.today = {15, 3, 1993};
    state.settings.ownerName = "Beispiel Lohnbuero";
    ClientRecord client;
    client.setNumber("1");
    client.setCompany("Beispiel Handels GmbH");
    client.setPostcodeTown("2000 Hamburg 1");
    state.client.record = client;
  }

  // Returns a month's items as the program would hold them after input. The order matters: the
  // computation reads the typed values in items 1 to 3, so these are set first, and the employee's
  // text items are added at the end.
  static ResultItems computed(const EmployeeRecord& e, const FundRecord& f, int month,
                              std::string hours, std::string overtime, std::string oneOff) {
    ResultItems items;
    // Hours, overtime and one-off pay are passed as typed, each brought into the form of its input
    // field. "160,25" with a decimal comma counts as 160.25, and an empty text means nothing was
    // entered.
    items[1] = payrollInputText(hours, hoursInputWidth);
    items[2] = payrollInputText(overtime, overtimeInputWidth);
    items[3] = payrollInputText(oneOff, oneOffInputWidth);
    computePayroll(e, f, month, items);
    setEmployeeTextItems(e, items);
    return items;
  }
};

// A payslip stream from its lines (UTF-8): code 18 before the first, code
// 14 before the title, CR LF after each, code 12 at the end.
std::string stream(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) out += '\x12';
    // Code 14 switches to double width for the title line alone, so it stands directly before that
    // line.
    if (i == 1) out += '\x0e';
    // The conversion turns each rule character and umlaut into the single byte the printer stream
    // contains.
    out += utf8ToCp437(lines[i]) + "\r\n";
  }
  return out + '\x0c';
}

// The head of a payslip for the salaried employee, up to the fund line.
const std::vector<std::string> headLines = {
    "════════════════════════════════════════════════════════════════════════════════",
    "Lohnabrechnung für Monat März 1993",
    "────────────────────────────────────────────────────────────────────────────────",
    "Diese Lohnabrechnung wurde ausgestellt von Beispiel Lohnbuero",
    "Beispiel Handels GmbH          2000 Hamburg 1                ",
    "════════════════════════════════════════════════════════════════════════════════",
    "Arbeitnehmer:                          Krankenkasse:",
};

// Based on the shared sample employee, with tax class 3 and two child allowances, which the slip
// shows as "3/2". Payment method 2 makes it print the three bank lines.
EmployeeRecord salariedByTransfer() {
  EmployeeRecord e = test::employee3000();
  e.setTaxClass("3");
  e.setChildAllowances("2");
  e.setPaymentMethod("2");
  e.setBankName("Beispielbank Hamburg");
  e.setBankCode("20010020");
  e.setAccountNo("1234567");
  return e;
}

TEST_F(Payslip, HourlyWorkerWithOvertimeAndEveryOptionalLine) {
  const EmployeeRecord e = hourlyWorker();
  const FundRecord f = test::fund1993();
  // The taxable lines add up to 2454.51. With 140.62 of tax-free overtime and the tax-free 30, 10
  // and 50 that makes the total gross of 2685.13. 2454.51 less the allowance of 150 and the
  // one-off 300 is the taxable gross of 2004.51.
  const ResultItems items = computed(e, f, 3, "160,25", "10", "300");
  // The six deductions 201.25, 16.10, 0.00, 179.85, 84.49 and 234.69 make 716.38. The payout is
  // 2685.13 - 716.38 - 91.00 for the employee's shares - 87.66 for the adjustments = 1790.09.
  EXPECT_EQ(payslipStream(state, e, f, items, 3),
            stream({
                "════════════════════════════════════════════════════════════════════════════════",
                "Lohnabrechnung für Monat März 1993",
                "────────────────────────────────────────────────────────────────────────────────",
                "Diese Lohnabrechnung wurde ausgestellt von Beispiel Lohnbuero",
                "Beispiel Handels GmbH          2000 Hamburg 1                ",
                "════════════════════════════════════════════════════════════════════════════════",
                "Arbeitnehmer:                          Krankenkasse:",
                "Name        :Beispiel, Paul            1 ",
                "Strasse     :Hafenstr. 3               AOK Musterstadt               ",
                "Plz Ort     :2000 Hamburg 11                                         ",
                "Telefon     :040/123456                                              ",
                "Geb.Dat     :01.02.1960",
                "Soz.Vers.Nr.:12010260B123",
                "Stellung    :Lagerarbeiter       ",
                "Eintritt    :01.04.1988",
                "────────────────────────────────────────────────────────────────────────────────",
                " Stundenlohn: 12.50 DM x  160.25 Stunden =              2003.13 DM",
                " Überstunden Anzahl:  10.00  x   18.75 DM",
                "              davon  25.00 % zu versteuern =              46.88 DM",
                " Einmalige Zulage                                        300.00 DM",
                " VWL AG 10 %                                              13.00 DM",
                " VWL AG 20 %                                              26.00 DM",
                " Fahrgeld                                                 40.00 DM",
                " Schmutzzulage                                            25.50 DM",
                "",
                " Steuerfrei Überstunden                                  140.62 DM",
                " VWL AN 10 %                                              39.00 DM",
                " VWL AN 20 %                                              52.00 DM",
                " Essenszuschuss                                           30.00 DM",
                " Werkzeuggeld                                             10.00 DM",
                " Kindergarten                                             50.00 DM",
                " Vorschuss                                              -100.00 DM",
                " Erstattung                                               12.34 DM",
                "",
                " Freibetrag lt.Lohnsteuerkarte                           150.00 DM",
                "────────────────────────────────────────────────────────────────────────────────",
                "       Lohnst.  Kirchenst.  Sondersteuer  Krankenk.   Arbeitsl.  Rentenvers. ",
                "       Klasse   Satz        Satz          Gruppe/Satz Satz       Satz",
                "         1/0        8.00 %       0.00 %   G= 13.4 %     6.30 %       17.50 %",
                "",
                "DM       201.25     16.10        0.00      179.85      84.49        234.69",
                "────────────────────────────────────────────────────────────────────────────────",
                "   Gesamt-Brutto   Sozial-Brutto  Steuer-Brutto     ges.Abzüge  Auszuzahlen",
                "     2,685.13 DM     2,685.13 DM    2,004.51 DM      716.38 DM  1,790.09 DM",
                "─────────────────────────────────────────────────────────────────═══════════════",
                "",
                " Betrag erhalten (Bar)    am ____________       _____________________________",
                "                               (Datum)             (Unterschrift)",
            }));
}

TEST_F(Payslip, SalariedEmployeePaidByBankTransfer) {
  const EmployeeRecord e = salariedByTransfer();
  const FundRecord f = test::fund1993();
  std::vector<std::string> lines = headLines;
  // The two empty lines after the wage close the taxable and the tax-free block. They are printed
  // even when both blocks have no further lines, and fields without a value keep their width in
  // blanks.
  const std::vector<std::string> rest = {
      "Name        :Muster, Erika             1 ",
      "Strasse     :                          AOK Musterstadt               ",
      "Plz Ort     :                                                        ",
      "Telefon     :                                                        ",
      "Geb.Dat     :          ",
      "Soz.Vers.Nr.:            ",
      "Stellung    :                    ",
      "Eintritt    :          ",
      "────────────────────────────────────────────────────────────────────────────────",
      " Lohn/Gehalt   3000.00 DM                               3000.00 DM",
      "",
      "",
      "────────────────────────────────────────────────────────────────────────────────",
      "       Lohnst.  Kirchenst.  Sondersteuer  Krankenk.   Arbeitsl.  Rentenvers. ",
      "       Klasse   Satz        Satz          Gruppe/Satz Satz       Satz",
      "         3/2        9.00 %       7.50 %   G= 13.4 %     6.30 %       17.50 %",
      "",
      "DM       123.50      6.61        9.26      200.96      94.48        262.45",
      "────────────────────────────────────────────────────────────────────────────────",
      "   Gesamt-Brutto   Sozial-Brutto  Steuer-Brutto     ges.Abzüge  Auszuzahlen",
      "     3,000.00 DM     3,000.00 DM    3,000.00 DM      697.26 DM  2,302.74 DM",
      "─────────────────────────────────────────────────────────────────═══════════════",
      "",
      " Betrag wurde überwiesen an :Beispielbank Hamburg     ",
      "                        Blz.:20010020    ",
      "                Konto-Nummer:1234567     ",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  // The deductions 123.50, 6.61, 9.26, 200.96, 94.48 and 262.45 make 697.26, which leaves 2302.74
  // of 3000.00. An hours value of 1 gives the monthly wage once.
  EXPECT_EQ(payslipStream(state, e, f, computed(e, f, 3, "1", "", ""), 3), stream(lines));
}

// Rate 200.00 is a monthly wage, as in the computation; overtime items
// without overtime hours print no overtime lines; method 3 prints no
// payment lines.
TEST_F(Payslip, BoundaryLines) {
  EmployeeRecord e = test::employee3000();
  e.setPayRate("200");
  e.setPaymentMethod("3");
  const FundRecord f = test::fund1993();
  ResultItems items = computed(e, f, 3, "1", "", "");
  // Set after the computation, so the month has an overtime amount but no overtime hours. The
  // hours decide whether the lines are printed.
  items[resultitem::overtimeTaxable] = " 5";
  const std::string s = payslipStream(state, e, f, items, 3);
  // The two empty lines directly after the wage show that neither block has another line.
  EXPECT_NE(
      s.find(" Lohn/Gehalt    200.00 DM                                200.00 DM\r\n\r\n\r\n"),
      std::string::npos);
  // Searched without the first letter: "Ü" has a different byte in the stream than in this UTF-8
  // source.
  EXPECT_EQ(s.find("berstunden"), std::string::npos);
  EXPECT_EQ(s.find("Betrag"), std::string::npos);
  // Without payment lines the form feed follows directly on the last line end.
  EXPECT_EQ(s.substr(s.size() - 3), "\r\n\x0c");
}

// The payment lines after the closing rule by method; a blank method reads
// as 0, cash.
TEST_F(Payslip, PaymentLinesByMethod) {
  const std::string cash =
      " Betrag erhalten (Bar)    am ____________       _____________________________\r\n"
      "                               (Datum)             (Unterschrift)\r\n";
  const std::string cheque =
      " Betrag erhalten (Scheck) am ____________       _____________________________\r\n"
      "                                (Datum)             (Unterschrift)\r\n";
  // Method 2 is missing here because the slip paid by bank transfer is compared in full above.
  const struct { std::string method, lines; } cases[] = {{" ", cash}, {"1", cheque}, {"3", ""}};
  // The closing rule is thin under the first columns and double under the payout. Together with
  // the empty line after it, it marks where the payment lines begin.
  const std::string rule = utf8ToCp437(
      "─────────────────────────────────────────────────────────────────═══════════════\r\n\r\n");
  for (const auto& c : cases) {
    EmployeeRecord e = test::employee3000();
    e.setPaymentMethod(c.method);
    const FundRecord f = test::fund1993();
    const std::string s = payslipStream(state, e, f, computed(e, f, 3, "1", "", ""), 3);
    const auto at = s.find(rule);
    ASSERT_NE(at, std::string::npos) << c.method;
    // Compares everything up to the end of the stream, so an additional line after the payment
    // lines would be noticed too.
    EXPECT_EQ(s.substr(at + rule.size()), c.lines + "\x0c") << c.method;
  }
}

// What printPayslip did with the printer.
struct PrinterLog {
  int checks = 0;
  std::vector<std::string> jobs;
};

// Builds a printer from two functions, the readiness check and the delivery. Both write to the log
// by reference, so the log has to outlive the returned object, while the answer to the check is
// copied in. An empty Delivery goes back, as no file is created.
PrinterAccess loggingPrinter(PrinterLog& log, bool ready) {
  return {[&log, ready] {
            ++log.checks;
            return ready;
          },
          [&log](const PrintJob& job, std::string_view) {
            log.jobs.push_back(job.bytes());
            return Delivery{};
          }};
}

TEST_F(Payslip, CopiesPrinterCheckAndConfirmation) {
  const EmployeeRecord e = salariedByTransfer();
  const FundRecord f = test::fund1993();
  const ResultItems items = computed(e, f, 3, "1", "", "");
  const std::string one = payslipStream(state, e, f, items, 3);
  // In the third case "x" and Enter are not accepted as answers, so the question stays until "N"
  // rejects the print. In the fourth no copies are wanted: the printer is not even checked, but
  // the question is still asked.
  const struct {
    std::string keys;
    bool ready;
    bool confirmed;
    int checks;
    std::size_t copies;  // in the one job delivered; 0: none
  } cases[] = {
      {"Enter \"j\"", true, true, 1, 1},
      {"\"5\" Enter \"j\"", true, true, 1, 1},  // at most 4 copies: "5" is refused
      {"\"3\" Enter \"x\" Enter \"N\"", true, false, 1, 3},
      {"\"0\" Enter \"J\"", true, true, 0, 0},
      {"\"2\" Enter", false, false, 1, 0},
  };
  for (const auto& c : cases) {
    // A new log for each case, because the counts start from zero.
    PrinterLog log;
    screen().type(c.keys);
    // In the last case the printer is not ready and the script ends after the number of copies.
    // The call must return unconfirmed without asking, since a question would find no key and
    // throw.
    EXPECT_EQ(printPayslip(state, e, f, items, 3, loggingPrinter(log, c.ready)).confirmed,
              c.confirmed)
        << c.keys;
    EXPECT_EQ(log.checks, c.checks) << c.keys;
    if (c.copies == 0) {
      EXPECT_TRUE(log.jobs.empty()) << c.keys;
    } else {
      std::string job;
      for (std::size_t i = 0; i < c.copies; ++i) job += one;  // each copy with its code 18
      ASSERT_EQ(log.jobs.size(), 1u) << c.keys;
      // All copies travel in one job, one complete slip after the other, each ending in its own
      // form feed.
      EXPECT_EQ(log.jobs[0], job) << c.keys;
    }
  }
}

// The job reaches the printer before the question is asked.
TEST_F(Payslip, JobIsDeliveredBeforeTheQuestion) {
  const EmployeeRecord e = salariedByTransfer();
  const FundRecord f = test::fund1993();
  PrinterLog log;
  std::vector<std::string> whilePrinting;
  PrinterAccess printer = loggingPrinter(log, true);
  // Replaces the delivery with one that first copies the screen, since the message is visible only
  // while the job is being delivered. The area read is 31 columns wide from column 47, rows 15 to
  // 23, exactly the box.
  printer.deliver = [&](const PrintJob& job, std::string_view) {
    for (int r = 15; r <= 23; ++r) whilePrinting.push_back(text(47, r, 31));
    log.jobs.push_back(job.bytes());
    return Delivery{};
  };
  screen().type("Enter");
  // Enter accepts the number of copies offered, and the script ends at the question. The job in
  // the log was therefore delivered before any answer.
  EXPECT_THROW(printPayslip(state, e, f, computed(e, f, 3, "1", "", ""), 3, printer),
               KeyScriptExhausted);
  EXPECT_EQ(log.jobs.size(), 1u);
  EXPECT_EQ(whilePrinting, (std::vector<std::string>{
                               "╔══════════ Hinweis ══════════╗",
                               "║                             ║",
                               "║═════════════════════════════║",
                               "║     Ich drucke !            ║",
                               "║                             ║",
                               "║                             ║",
                               "║═════════════════════════════║",
                               "║                             ║",
                               "╚═════════════════════════════╝",
                           }));
  // Afterwards the box is empty; the question stands in front of it.
  expectRows(15,
             {"╔══════════ Hinweis ══════════╗", "║                             ║",
              "║                             ║"},
             47);
  EXPECT_NE(dump().find("Ausdruck in Ordnung ?"), std::string::npos);
}

}  // namespace
}  // namespace vendrax

namespace vendrax {
namespace {

// F3 at the question shows the payslip as printed, and comes back to it.
TEST_F(Payslip, F3AtTheQuestionShowsThePayslip) {
  const EmployeeRecord e = salariedByTransfer();
  const FundRecord f = test::fund1993();
  const ResultItems items = computed(e, f, 3, "1", "", "");
  PrinterLog log;
  // Fills the last row beforehand, so the checks below can tell whether the text comes back after
  // the F3 hint and the viewer.
  writeStatusLine(" Esc = Menü"_cp);
  screen().type("Enter");
  EXPECT_THROW(printPayslip(state, e, f, items, 3, loggingPrinter(log, true)), KeyScriptExhausted);
  EXPECT_EQ(row(24).substr(0, 12), " F3=Ansicht ");

  screen().type("\"2\" Enter F3");  // two copies: two pages
  EXPECT_THROW(printPayslip(state, e, f, items, 3, loggingPrinter(log, true)), KeyScriptExhausted);
  // The viewer shows the double-width title with a blank between the letters and leaves out the
  // control codes.
  expectRows(1,
             {headLines[0], "L o h n a b r e c h n u n g   f ü r   M o n a t   M ä r z   1 9 9 3",
              headLines[2], headLines[3], headLines[4], headLines[5], headLines[6]});
  EXPECT_EQ(row(24).substr(0, 15), " Seite 1 von 2 ");

  screen().type("\"2\" Enter F3 CtrlPgDn");
  EXPECT_THROW(printPayslip(state, e, f, items, 3, loggingPrinter(log, true)), KeyScriptExhausted);
  // Each rule character takes three bytes in UTF-8, so 21 bytes cover only 13 screen columns. From
  // the second page on, row 1 holds this separator and the slip starts in row 2.
  EXPECT_EQ(row(1).substr(0, 21), "─── Seite 2 ─");
  EXPECT_EQ(row(2), headLines[0]);
  EXPECT_EQ(row(24).substr(0, 15), " Seite 2 von 2 ");

  // No copies: nothing to show, and F3 is not offered.
  writeStatusLine(" Esc = Menü"_cp);
  // With no job to show, F3 must be ignored: the old status line stays, and the question still
  // waits when the script ends.
  screen().type("\"0\" Enter F3");
  EXPECT_THROW(printPayslip(state, e, f, items, 3, loggingPrinter(log, true)), KeyScriptExhausted);
  EXPECT_EQ(row(24).substr(0, 13), " Esc = Menü ");
  EXPECT_NE(dump().find("Ausdruck in Ordnung ?"), std::string::npos);

  writeStatusLine(" Esc = Menü"_cp);
  // Esc closes the viewer and not the question, so the "j" after it still confirms the print.
  screen().type("Enter F3 PgDn Esc \"j\"");
  EXPECT_TRUE(printPayslip(state, e, f, items, 3, loggingPrinter(log, true)).confirmed);
  EXPECT_EQ(row(24).substr(0, 13), " Esc = Menü ");
}

// A rejected payslip's file is marked, so the folder's plain names are
// the accepted ones; a device keeps what it printed.
TEST_F(Payslip, ARejectedPayslipIsRenamed) {
  const EmployeeRecord e = salariedByTransfer();
  const FundRecord f = test::fund1993();
  const ResultItems items = computed(e, f, 3, "1", "", "");
  const struct {
    std::string printer;
    std::string answer;
    std::string suffix;  // of the file's name; "" for the device
    std::string notice;
  } cases[] = {
      {"pdf", "N", "_Lohnabrechnung_03_Muster-Erika_verworfen.pdf", "Verworfen: Druck/"},
      {"pdf", "J", "_Lohnabrechnung_03_Muster-Erika.pdf", "Gedruckt: Druck/"},
      {"file Roh", "n", "_Lohnabrechnung_03_Muster-Erika_verworfen.prn", "Verworfen: Roh/"},
      {"device", "N", "", ""},
  };
  for (const auto& c : cases) {
    // Each case starts with empty folders, because the check below expects a single file.
    std::filesystem::remove_all(dir.path() / "Druck");
    std::filesystem::remove_all(dir.path() / "Roh");
    // The device case writes to this existing file, which is emptied before each case.
    dir.write("geraet.prn", "");
    setPrinterSetting(parsePrinterSetting(
        c.printer == "device" ? "device " + (dir.path() / "geraet.prn").string() : c.printer));
    screen().type("Enter \"" + c.answer + "\"");
    const PayslipAnswer answer = printPayslip(state, e, f, items, 3, standardPrinter());
    // Set back at once, before the first check: a failing ASSERT leaves the test here, and the
    // setting would reach later tests.
    setPrinterSetting({});
    EXPECT_EQ(answer.confirmed, c.answer == "J") << c.printer;
    ASSERT_TRUE(answer.delivery) << c.printer;
    const std::string notice = deliveryNotice(*answer.delivery);
    // Compares just the beginning. For the device the expected text is empty and this passes with
    // any notice, so the device branch checks the whole notice.
    EXPECT_EQ(notice.substr(0, c.notice.size()), c.notice) << c.printer;
    if (c.suffix.empty()) {
      EXPECT_EQ(notice, "");
      EXPECT_NE(dir.read("geraet.prn").find("Lohnabrechnung"), std::string::npos);
      continue;
    }
    const std::string folder = c.printer == "pdf" ? "Druck" : "Roh";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / folder))
      names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u) << c.printer;
    // The start of the name is not fixed by the test, so the end is compared. It holds the month,
    // the employee and, after a rejection, the added mark before the extension.
    EXPECT_EQ(names[0].substr(names[0].size() - c.suffix.size()), c.suffix) << names[0];
    // The notice must give the name the file has after the answer, so a rejected slip is reported
    // under its new name.
    EXPECT_EQ(notice, c.notice + names[0]);
  }
}

// The computation alone, without console or printer: the issue comes from
// the caller, only the lines that are not zero are listed, and a reprint
// adds its line before the page ends.
TEST(PayslipComputation, LinesOfTheSlipAndTheReprintLine) {
  const EmployeeRecord e = hourlyWorker();
  const FundRecord f = test::fund1993();
  ResultItems items;
  // Item 3, the one-off pay, is left unset on purpose, so that its line has to be missing below.
  items[1] = payrollInputText("160", hoursInputWidth);
  items[2] = payrollInputText("10", overtimeInputWidth);
  computePayroll(e, f, 3, items);
  setEmployeeTextItems(e, items);
  PayslipIssue issue;
  issue.owner = "Beispiel Lohnbuero";
  issue.client.setCompany("Beispiel Handels GmbH");
  issue.year = 1994;
  // Written with its namespace because the fixture of the same name hides the type here.
  const vendrax::Payslip slip = computePayslip(e, f, items, 3, issue);
  EXPECT_EQ(slip.title, utf8ToCp437("Lohnabrechnung für Monat März 1994"));
  EXPECT_FALSE(slip.monthlyPay);
  EXPECT_TRUE(slip.overtime);
  std::vector<std::string> taxable;
  // Labels are filled with blanks to their column width, which the comparison leaves out.
  for (const auto& l : slip.taxable) taxable.push_back(trimRight(l.label));
  // No one-off allowance was paid: its line is left out.
  EXPECT_EQ(taxable, (std::vector<std::string>{" VWL AG 10 %", " VWL AG 20 %", " Fahrgeld",
                                               " Schmutzzulage"}));
  // The tax-free overtime, two employee shares, three tax-free amounts and two adjustments make
  // eight lines.
  EXPECT_EQ(slip.taxFree.size(), 8u);
  EXPECT_EQ(slip.payment, PayslipPayment::cash);
  EXPECT_TRUE(slip.reprintLine.empty());
  // The codes are the month's (items 45 and 46), the record's where the
  // month holds none.
  ResultItems codes = items;
  // The item is filled with blanks to its width, and the slip must show it trimmed as "4". The
  // empty child allowances below have to fall back to the employee's record.
  codes[resultitem::taxClassText] = "4                   ";
  codes[resultitem::childAllowancesText] = "";
  const vendrax::Payslip coded = computePayslip(e, f, codes, 3, issue);
  EXPECT_EQ(coded.taxClass, "4");
  EXPECT_EQ(coded.childAllowances, e.childAllowances());

  // Set after the first slip was computed, so that one stays without the line and serves as the
  // base for the expected text.
  issue.reprintDate = "05.01.2027";
  const std::string first = payslipJob(slip, 2).bytes();
  const std::string again = payslipJob(computePayslip(e, f, items, 3, issue), 2).bytes();
  std::string expected = first;
  for (std::size_t at = expected.find('\x0c'); at != std::string::npos;
       at = expected.find('\x0c', at + 27)) {
    expected.insert(at, "Nachdruck vom 05.01.2027\r\n");
  }
  EXPECT_EQ(again, expected);
}

// The employee's name in a document name: letters and digits, umlauts as
// two letters, one "-" for every other run, at most maxDocumentNamePart.
TEST(PayslipDocumentName, NamesTheMonthAndTheEmployee) {
  // The name field holds 25 characters: "ß" as two letters passes the bound.
  const auto sharpS = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "ß";
    return s;
  };
  const std::string ss(maxDocumentNamePart, 's');
  // Maximum length is reached with half as many "ß", since each becomes "ss"; a letter after that
  // is dropped. In the last case the "s" letters and "x" leave one place, which the "-" for the
  // blank would take, so the name ends one short of the limit. A name without letters or digits
  // leaves out the part together with its underscore.
  const struct {
    std::string name;  // UTF-8
    int month;
    std::string document;
  } cases[] = {
      {"Beispiel, Karl", 1, "Lohnabrechnung_01_Beispiel-Karl"},
      {"  Österle-Müller,  Jürgen ", 12, "Lohnabrechnung_12_Oesterle-Mueller-Juergen"},
      {"Weiß/Strauß", 3, "Lohnabrechnung_03_Weiss-Strauss"},
      {"Bäcker-Töpfer, Ümit Ärger", 4, "Lohnabrechnung_04_Baecker-Toepfer-Uemit-Aerger"},
      {std::string(25, ' '), 6, "Lohnabrechnung_06"},
      {"..,", 5, "Lohnabrechnung_05"},
      {sharpS(maxDocumentNamePart / 2), 5, "Lohnabrechnung_05_" + ss},
      {sharpS(maxDocumentNamePart / 2) + "x", 5, "Lohnabrechnung_05_" + ss},
      // Cut where a "-" would end it: the "-" goes too.
      {sharpS(maxDocumentNamePart / 2 - 1) + "x y", 5, "Lohnabrechnung_05_" + ss.substr(2) + "x"},
  };
  for (const auto& c : cases) {
    EmployeeRecord e;
    // Records hold code page 437, so the umlauts have to be replaced from those bytes and not from
    // UTF-8.
    e.setName(utf8ToCp437(c.name));
    EXPECT_EQ(payslipDocumentName(c.month, e), c.document) << c.name;
  }
}

}  // namespace
}  // namespace vendrax
