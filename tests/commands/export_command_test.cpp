/*
 * Stores months in temporary data directories and checks what the export command makes of them as
 * CSV and JSON, on standard output and through --output. The ExportCommand fixture computes its
 * months with the compute command and keeps a copy of the items, against which the exported cells
 * are compared. The ExportStream tests use hand-written texts instead and compare the output with
 * fixed rows, along with the warnings, the number of directory listings and the behaviour when
 * writing fails. Unlike the arguments, the helpers that write records depend on setDataDirectory,
 * so it must be called before them and set back to "." at the end.
 */
#include "commands/export_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/compute_command.h"
#include "commands/demo_command.h"
#include "data/decimal_text.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/number_text.h"
#include "data/result_captions.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "support/temp_dir.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrax {
namespace {

TEST(ExactDecimal, StoredTextsBecomePlainDecimals) {
  // The conversion works on the digits of the text, without rounding: 4906.724569999999 keeps its
  // twelve decimals. An exponent moves the point, so 1.234568E+07 becomes 12345680 with one zero
  // filled in, and 3.333333E-03 gets leading zeros. Reading stops at the first character that is
  // not part of a number, so " 12,50" gives 12, as stored texts use a decimal point. A negative
  // zero loses its sign.
  const struct {
    const char* text;
    const char* decimal;  // "" for none
  } cases[] = {
      {" 3000", "3000"},
      {"-12.5", "-12,5"},
      {" .5", "0,5"},
      {" 4906.724569999999", "4906,724569999999"},
      {" 1.234568E+07", "12345680"},
      {" 3.333333E-03", "0,003333333"},
      {" 1E-08", "0,00000001"},
      {"-0", "0"},
      {"", ""},
      {"   ", ""},
      {"G", ""},
      {" 12,50", "12"},
      {" 1E+999", ""},  // no amount, rather than a wrong one
      {" 1E-999", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exactDecimal(c.text, ',').value_or(""), c.decimal) << c.text;
  }
}

// The demo installation with months stored as "compute" computes them.
class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    setDataDirectory(dir.path());
    writeDemoInstallation();
    // A name that needs quoting in the CSV.
    EmployeeRecord first = readEmployee(1, 1);
    first.setName("Kühn; \"Sohn\""_cp);
    writeEmployee(1, 1, first);
    for (int e = 1; e <= 5; ++e) {
      // Two months for each of five employees make ten entries in computed. Employee e has index 2
      // * (e - 1) for January and the next one for March, the order in which the rows are expected
      // in the CSV.
      for (const int month : {1, 3}) {
        std::ostringstream out, err;
        CommandArgs args = {
            "--data",  dir.path().string(),   "--client",   "1", "--employee", std::to_string(e),
            "--month", std::to_string(month), "--overtime", "4"};
        // Hours for the hourly-paid; a monthly wage takes none.
        if (!isMonthlyPay(readEmployee(1, e))) args.insert(args.end(), {"--hours", "160"});
        ASSERT_EQ(runComputeCommand(args, out, err), 0) << err.str();
        ResultItems items;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
          // Undoes the plain output of the compute command: two digits for the item, a blank, then
          // the text. An empty item is printed as the number alone, where substr(3) would throw,
          // hence the check of the length. The texts go back to code page 437, the form in which
          // they are stored.
          items[std::stoi(line.substr(0, 2))] = utf8ToCp437(line.size() > 3 ? line.substr(3) : "");
        }
        computed.push_back(items);
        // The months are stored here because the compute command itself stores nothing.
        storeResultMonth(yearResultFileName(1993, 1, e), month, items);
      }
    }
  }
  void TearDown() override { setDataDirectory("."); }

  test::TempDir dir;
  std::vector<ResultItems> computed;  // by employee, then month
};

// Splits at each separator and knows nothing of quotes, so a quoted field that holds the separator
// has to be replaced by the caller first.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  // getline reports no field after a final separator. "a;b;" would give two fields; this adds the
  // empty third, without which a row with an empty last item would come out one column short.
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// A small directory whose stored texts take every form a stored amount can
// have: exponents, signs, a bare fraction, a text that is no number, a name
// to quote; a free record with months, and a second client.
void writeStreamFixture() {
  // Everything below is written to the current data directory, so the caller must have set it to a
  // temporary one.
  writeDemoInstallation();
  EmployeeRecord quoted = readEmployee(1, 2);
  quoted.setName("Ö\"sterle; A."_cp);
  writeEmployee(1, 2, quoted);
  writeEmployee(1, 4, EmployeeRecord::freeRecord());
  // Copied after records 2 and 4 are changed, so client 7 has the same employees as client 1,
  // including the free record 4.
  std::filesystem::copy_file(dataDirectory() / "1arbne.dat", dataDirectory() / "7arbne.dat");
  // Builds a month from pairs of item number and text; items not listed keep the default of
  // ResultItems.
  const auto month = [](std::vector<std::pair<int, std::string>> texts) {
    ResultItems items;
    for (auto& [k, text] : texts) items[k] = text;
    return items;
  };
  storeResultMonth(yearResultFileName(1993, 1, 1), 1,
                   month({{1, " 160"}, {4, " 3000"}, {30, " 412.5"}, {44, " 1"}, {45, " 3"}}));
  storeResultMonth(yearResultFileName(1993, 1, 1), 12,
                   month({{1, " 1.234568E+07"}, {2, "-12.5"}, {4, " .5"}, {20, " 3.333333E-03"}}));
  // "ABCDEFG" in item 4 is no number: the export leaves the cell empty and warns. The tiny amount
  // in item 23 must come out as 0,00000001, without an exponent.
  storeResultMonth(yearResultFileName(1993, 1, 2), 3,
                   month({{1, " 8"}, {4, "ABCDEFG"}, {23, " 1E-08"}, {44, " 12"}}));
  // Item 1 is 0, which marks a month as not stored: the expected rows have no April for this
  // employee, although item 4 holds 99. The "-0" of client 7 in February counts as 0 in the same
  // way.
  storeResultMonth(yearResultFileName(1993, 1, 2), 4, month({{1, " 0"}, {4, " 99"}}));
  // Employee 4 is a free record, so this month leads to a warning and not to a row.
  storeResultMonth(yearResultFileName(1993, 1, 4), 5, month({{1, " 160"}, {4, " 1"}}));
  storeResultMonth(yearResultFileName(1993, 7, 3), 2, month({{1, "-0"}, {4, " 7"}}));
  storeResultMonth(yearResultFileName(1993, 7, 3), 6,
                   month({{1, " 4"}, {39, " 1E+999"}, {46, " 1.5"}}));
  // A month of another year, which must stay out of the 1993 export.
  storeResultMonth(yearResultFileName(1994, 1, 1), 1, month({{1, " 160"}}));
}

TEST_F(ExportCommand, CsvRowsHoldTheComputedItems) {
  std::ostringstream out, err;
  ASSERT_EQ(runExportCommand({"--year", "1993", "--data", dir.path().string()}, out, err), 0)
      << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  ASSERT_EQ(line.back(), '\r');
  ASSERT_EQ(line.substr(0, 3), "\xEF\xBB\xBF");
  // Drops the three bytes of the byte order mark in front and the CR at the end, four in all.
  // getline has already removed the LF.
  const auto header = split(line.substr(3, line.size() - 4), ';');
  // Five columns describe the row and 46 hold the items, so item k is in column 4 + k, counted
  // from 0. Item 40 is header[5 + 39].
  ASSERT_EQ(header.size(), 5u + 46u);
  EXPECT_EQ(header[4], "Monat");
  EXPECT_EQ(header[5], "A.Stunden");
  EXPECT_EQ(header[5 + 39], "Auszuzahl.");
  EXPECT_EQ(header[5 + 5], "Posten 6");
  std::size_t row = 0;
  for (; std::getline(lines, line); ++row) {
    // Ends the test before computed[row] could be read past its end if the export wrote too many
    // rows.
    ASSERT_LT(row, computed.size());
    line.pop_back();  // CR
    if (row < 2) {    // the quoted name: a ";" in quotes, quotes doubled
      ASSERT_EQ(line.rfind("1;1;\"Kühn; \"\"Sohn\"\"\";", 0), 0u) << line;
      // The name holds a ";" that split() would cut at. The first quote followed by ";" is the
      // closing one, so the whole quoted field gives way to a plain word and the columns line up
      // again.
      line = "1;1;name" + line.substr(line.find("\";") + 1);
    }
    const auto fields = split(line, ';');
    ASSERT_EQ(fields.size(), header.size()) << line;
    // Row 5, for example, is employee 5 / 2 + 1 = 3, and being odd it is March.
    EXPECT_EQ(fields[1], std::to_string(row / 2 + 1));
    // The fund column repeats item 44 of the stored month. The "-" makes the comparison fail if
    // that item is no number, where an empty text could match an empty cell.
    EXPECT_EQ(fields[3], exactDecimal(computed[row][44], ',').value_or("-")) << line;
    EXPECT_EQ(fields[4], row % 2 == 0 ? "1" : "3");
    for (int k = 1; k <= 46; ++k) {
      const std::string& text = computed[row][k];
      std::string cell = fields[static_cast<std::size_t>(4 + k)];
      // An item that reads as 0 may be an empty cell; an item with any other value may not, and
      // goes on to the comparison below.
      if (readNumberDouble(text) == 0 && cell.empty()) continue;  // an empty item
      EXPECT_EQ(cell.find('.'), std::string::npos) << "decimal comma: " << cell;
      for (char& c : cell)
        if (c == ',') c = '.';
      // Compared without a tolerance: the cell carries all the digits of the stored text, so both
      // must read as the same double.
      EXPECT_EQ(std::strtod(cell.c_str(), nullptr), readNumberDouble(text))
          << "row " << row << " item " << k << ": " << fields[static_cast<std::size_t>(4 + k)];
    }
  }
  // The loop checks the rows that are there; this makes sure that none is missing.
  EXPECT_EQ(row, computed.size());
}

TEST_F(ExportCommand, PythonReadsTheCsvBackInTheSameDialect) {
  const std::string file = (dir.path() / "jahr.csv").string();
  std::ostringstream out, err;
  ASSERT_EQ(runExportCommand({"--year", "1993", "--data", dir.path().string(), "--client", "1",
                              "--output", file},
                             out, err),
            0)
      << err.str();
  // utf-8-sig takes the byte order mark off, which would otherwise become part of the first column
  // name, and newline='' leaves the CR LF to the csv module. The replace turns the decimal comma
  // into the point that float() needs.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8-sig'),delimiter=';'))\n"
      "print(len(rows), len(rows[0]), rows[0]['Name'], rows[3]['Monat'],\n"
      "      float(rows[2]['Gehalt'].replace(',','.')))\n";
  const std::string scriptFile = (dir.path() / "lesen.py").string();
  std::FILE* f = std::fopen(scriptFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::FILE* pipe = ::popen(("python3 '" + scriptFile + "' '" + file + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  ASSERT_EQ(::pclose(pipe), 0);
  std::ostringstream expected;
  // Ten months and 5 + 46 columns. Index 2 is employee 2 in January, index 3 the same employee in
  // March. Six characters of the pay are compared, because to_string writes six decimals and
  // Python as few as it needs: 3000.000000 and 3000.0 agree in "3000.0".
  expected << "10 51 Kühn; \"Sohn\" 3 "
           << std::to_string(readNumberDouble(computed[2][4])).substr(0, 6);
  EXPECT_EQ(std::string(buffer, n).substr(0, expected.str().size()), expected.str());
}

// Written under a temporary name of its own, not over a file of the user's;
// the data directory is left as it was (no lock, no file written).
TEST_F(ExportCommand, OutputLeavesOtherFilesAlone) {
  // Names every entry, with a hash of the contents for regular files, so a lock left behind, a new
  // folder or a rewritten file would each change the map.
  const auto listing = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      files[name] = e.is_regular_file() ? std::to_string(std::hash<std::string>{}(dir.read(name)))
                                        : "(Ordner)";
    }
    return files;
  };
  // Sits on the name one would get by adding ".tmp" to the target, so an export that used it for
  // its temporary would destroy these contents.
  dir.write("jahr.csv.tmp", "eigene Datei");
  const auto before = listing();
  std::ostringstream out, err;
  ASSERT_EQ(runExportCommand({"--year", "1993", "--data", dir.path().string(), "--output",
                              (dir.path() / "jahr.csv").string()},
                             out, err),
            0)
      << err.str();
  auto after = listing();
  ASSERT_EQ(after.count("jahr.csv"), 1u);
  // The 19 bytes are the three of the byte order mark and 16 characters of the header.
  EXPECT_EQ(dir.read("jahr.csv").substr(0, 19), "\xEF\xBB\xBFMandant;Arbeitne");
  after.erase("jahr.csv");
  EXPECT_EQ(after, before);
}

// Without --client every client's months, with it that client's only.
TEST_F(ExportCommand, ClientsAreChosenByTheOption) {
  // Client 2 gets an employee file of its own and one month, which makes 10 + 1 rows without the
  // option.
  std::filesystem::copy_file(dir.path() / "1arbne.dat", dir.path() / "2arbne.dat");
  storeResultMonth(yearResultFileName(1993, 2, 1), 5, computed[0]);
  const auto rows = [&](CommandArgs args) {
    args.insert(args.end(), {"--year", "1993", "--data", dir.path().string()});
    std::ostringstream out, err;
    EXPECT_EQ(runExportCommand(args, out, err), 0) << err.str();
    std::vector<std::string> clients;
    std::istringstream lines(out.str());
    std::string line;
    // Skips the header, so what remains is one entry per month. The client number ends at the
    // first ";", ahead of the name, so quotes in the name do no harm.
    std::getline(lines, line);
    while (std::getline(lines, line)) clients.push_back(line.substr(0, line.find(';')));
    return clients;
  };
  EXPECT_EQ(rows({}).size(), 11u);
  EXPECT_EQ(rows({"--client", "1"}), std::vector<std::string>(10, "1"));
  EXPECT_EQ(rows({"--client", "2"}), std::vector<std::string>{"2"});
}

TEST_F(ExportCommand, JsonStatusesAndNothingStored) {
  std::ostringstream out, err;
  ASSERT_EQ(runExportCommand({"--year", "1993", "--data", dir.path().string(), "--format", "json"},
                             out, err),
            0);
  const std::string json = out.str();
  EXPECT_EQ(json.substr(0, 3), "[\n ");
  EXPECT_NE(json.find("\"name\": \"Kühn; \\\"Sohn\\\"\""), std::string::npos)
      << json.substr(0, 400);
  // Every amount of the first record as its stored text, with a decimal point.
  const std::string first = json.substr(0, json.find('}')) + ",";
  for (int k = 1; k <= 46; ++k) {
    const auto amount = exactDecimal(computed[0][k], '.');
    if (!amount || resultItemName(k).empty()) continue;
    EXPECT_NE(first.find("\"" + std::string(resultItemName(k)) + "\": " + *amount + ","),
              std::string::npos)
        << k << ": " << *amount;
  }
  // Status 1 means that the command line is right but nothing is stored for the choice; status 2
  // means that the command line itself is refused, as for a missing or malformed year, an unknown
  // format or a client out of range. Standard output stays empty in both, so a consumer never gets
  // a header without rows.
  const struct {
    CommandArgs args;
    int status;
  } cases[] = {
      {{"--year", "1994"}, 1},
      {{"--year", "1993", "--client", "2"}, 1},
      {{}, 2},
      {{"--year", "93x"}, 2},
      {{"--year", "1993", "--format", "xls"}, 2},
      {{"--year", "1993", "--client", "100"}, 2},
  };
  for (const auto& c : cases) {
    CommandArgs args = c.args;
    args.insert(args.end(), {"--data", dir.path().string()});
    std::ostringstream o, e;
    EXPECT_EQ(runExportCommand(args, o, e), c.status) << e.str();
    EXPECT_EQ(o.str(), "");
    if (c.status == 1) {
      EXPECT_NE(e.str().find("kein Monat gespeichert"), std::string::npos) << e.str();
    }
  }
}

// A data directory that is missing, a FIFO or a file is named as the
// problem, status 2, and nothing is written.
TEST(ExportDirectory, UnusableDirectoryIsNamed) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  dir.write("datei", "x");
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"fehlt", "gibt es nicht"},
      {"fifo", "ist kein Ordner"},
      {"datei", "ist kein Ordner"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir.path() / c.name).string();
    std::ostringstream out, err;
    EXPECT_EQ(runExportCommand({"--year", "1993", "--data", path}, out, err), 2) << c.name;
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Das Datenverzeichnis " + path + " " + c.says), std::string::npos)
        << err.str();
  }
  setDataDirectory(".");
}

// The rows as the export wrote them when it kept every row in memory before
// writing any: streaming changes none of their bytes (the CSV's head only
// gained its byte order mark and German captions).
constexpr const char* oldCsvRows =
    R"(1;1;Beispiel, Karl;1;1;160;;;3000;;;;;;;;;;;;;;;;;;;;;;;;;;412,5;;;;;;;;;;;;;;1;3;
1;1;Beispiel, Karl;;12;12345680;-12,5;;0,5;;;;;;;;;;;;;;;;0,003333333;;;;;;;;;;;;;;;;;;;;;;;;;;
1;2;"Ö""sterle; A.";12;3;8;;;;;;;;;;;;;;;;;;;;;;0,00000001;;;;;;;;;;;;;;;;;;;;;12;;
7;3;Beispiel, Jens;;6;4;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;1,5
)";
// Unlike the CSV, where an empty cell stands for it, an item without a usable number is null here.
// That covers items that were never set, "ABCDEFG" in basePay and 1E+999 in the payout of client
// 7. "fund" takes its value from item 44, as fundNumberText does, so it is null in the months that
// lack that item.
constexpr const char* oldJson = R"([
  {"client": 1, "employee": 1, "name": "Beispiel, Karl", "fund": 1, "month": 1, "hoursWorked": 160, "overtimeHours": null, "oneOffAllowance": null, "basePay": 3000, "overtimeTaxable": null, "item6": null, "vwlEmployerPay10": null, "vwlEmployerPay20": null, "taxableSupplement1": null, "taxableSupplement2": null, "taxCardAllowance": null, "taxableAfterAllowance": null, "item13": null, "overtimeTaxFree": null, "vwlSaving10": null, "vwlSaving20": null, "taxFreeSupplement1": null, "taxFreeSupplement2": null, "taxFreeSupplement3": null, "adjustment1": null, "adjustment2": null, "item22": null, "levyU1": null, "levyU2": null, "item25": null, "item26": null, "item27": null, "item28": null, "item29": null, "wageTaxAmount": 412.5, "churchTaxAmount": null, "specialTaxAmount": null, "healthEmployee": null, "unemploymentEmployee": null, "pensionEmployee": null, "totalGross": null, "statutoryDeductions": null, "taxGross": null, "socialGross": null, "payout": null, "healthEmployer": null, "unemploymentEmployer": null, "pensionEmployer": null, "fundNumberText": 1, "taxClassText": 3, "childAllowancesText": null},
  {"client": 1, "employee": 1, "name": "Beispiel, Karl", "fund": null, "month": 12, "hoursWorked": 12345680, "overtimeHours": -12.5, "oneOffAllowance": null, "basePay": 0.5, "overtimeTaxable": null, "item6": null, "vwlEmployerPay10": null, "vwlEmployerPay20": null, "taxableSupplement1": null, "taxableSupplement2": null, "taxCardAllowance": null, "taxableAfterAllowance": null, "item13": null, "overtimeTaxFree": null, "vwlSaving10": null, "vwlSaving20": null, "taxFreeSupplement1": null, "taxFreeSupplement2": null, "taxFreeSupplement3": null, "adjustment1": 0.003333333, "adjustment2": null, "item22": null, "levyU1": null, "levyU2": null, "item25": null, "item26": null, "item27": null, "item28": null, "item29": null, "wageTaxAmount": null, "churchTaxAmount": null, "specialTaxAmount": null, "healthEmployee": null, "unemploymentEmployee": null, "pensionEmployee": null, "totalGross": null, "statutoryDeductions": null, "taxGross": null, "socialGross": null, "payout": null, "healthEmployer": null, "unemploymentEmployer": null, "pensionEmployer": null, "fundNumberText": null, "taxClassText": null, "childAllowancesText": null},
  {"client": 1, "employee": 2, "name": "Ö\"sterle; A.", "fund": 12, "month": 3, "hoursWorked": 8, "overtimeHours": null, "oneOffAllowance": null, "basePay": null, "overtimeTaxable": null, "item6": null, "vwlEmployerPay10": null, "vwlEmployerPay20": null, "taxableSupplement1": null, "taxableSupplement2": null, "taxCardAllowance": null, "taxableAfterAllowance": null, "item13": null, "overtimeTaxFree": null, "vwlSaving10": null, "vwlSaving20": null, "taxFreeSupplement1": null, "taxFreeSupplement2": null, "taxFreeSupplement3": null, "adjustment1": null, "adjustment2": null, "item22": null, "levyU1": 0.00000001, "levyU2": null, "item25": null, "item26": null, "item27": null, "item28": null, "item29": null, "wageTaxAmount": null, "churchTaxAmount": null, "specialTaxAmount": null, "healthEmployee": null, "unemploymentEmployee": null, "pensionEmployee": null, "totalGross": null, "statutoryDeductions": null, "taxGross": null, "socialGross": null, "payout": null, "healthEmployer": null, "unemploymentEmployer": null, "pensionEmployer": null, "fundNumberText": 12, "taxClassText": null, "childAllowancesText": null},
  {"client": 7, "employee": 3, "name": "Beispiel, Jens", "fund": null, "month": 6, "hoursWorked": 4, "overtimeHours": null, "oneOffAllowance": null, "basePay": null, "overtimeTaxable": null, "item6": null, "vwlEmployerPay10": null, "vwlEmployerPay20": null, "taxableSupplement1": null, "taxableSupplement2": null, "taxCardAllowance": null, "taxableAfterAllowance": null, "item13": null, "overtimeTaxFree": null, "vwlSaving10": null, "vwlSaving20": null, "taxFreeSupplement1": null, "taxFreeSupplement2": null, "taxFreeSupplement3": null, "adjustment1": null, "adjustment2": null, "item22": null, "levyU1": null, "levyU2": null, "item25": null, "item26": null, "item27": null, "item28": null, "item29": null, "wageTaxAmount": null, "churchTaxAmount": null, "specialTaxAmount": null, "healthEmployee": null, "unemploymentEmployee": null, "pensionEmployee": null, "totalGross": null, "statutoryDeductions": null, "taxGross": null, "socialGross": null, "payout": null, "healthEmployer": null, "unemploymentEmployer": null, "pensionEmployer": null, "fundNumberText": null, "taxClassText": null, "childAllowancesText": 1.5}
]
)";

TEST(ExportStream, RowsAsBeforeWithWarnings) {
  test::TempDir dir;
  setDataDirectory(dir.path());
  writeStreamFixture();
  // Returns standard output and replaces err with the warnings of this run, so after several calls
  // err belongs to the last one.
  const auto run = [&](const char* format, std::string& err) {
    std::ostringstream out, e;
    EXPECT_EQ(runExportCommand(
                  {"--year", "1993", "--data", dir.path().string(), "--format", format}, out, e),
              0);
    err = e.str();
    return out.str();
  };
  std::string err;
  std::string rows;
  // The raw string holds bare LF ends, while the export ends its CSV rows with CR LF, so a CR goes
  // in front of each LF.
  for (const char* line = oldCsvRows; *line != 0; ++line) {
    if (*line == '\n') rows += '\r';
    rows += *line;
  }
  EXPECT_EQ(
      run("csv", err),
      "\xEF\xBB\xBF"
      "Mandant;Arbeitnehmer;Name;Kasse;Monat;A.Stunden;Ü.Stunden;Einmalzul.;Gehalt;Üst.verst.;"
      "Posten 6;VWL AG 10;VWL AG 20;Zul.vst.1;Zul.vst.2;Freibetrag;Steuerbr.;Posten "
      "13;Üst.Stfrei;VWL AN 10;VWL AN "
      "20;zul.Stfr.1;zul.Stfr.2;zul.Stfr.3;Abz./Zul.;Abz.Zul.;Posten 22;Uml. U1;Uml. U2;Posten "
      "25;Posten 26;Posten 27;Posten 28;Posten 29;Lohnsteuer;Kirchenst.;Sonderst.;KK   AN;Arb. "
      "AN;Rent.AN;Brutto G.;Ges.Abzüg.;Steuerbru.;Sozialbru.;Auszuzahl.;KK    AG;Arb.  AG;Rente "
      "AG;Kz.Kasse;St.Klasse;Zahl Kfb\r\n" +
          rows);
  EXPECT_EQ(run("json", err), oldJson);
  // One warning for each text that is no number and for the free record's months.
  std::istringstream lines(err);
  std::vector<std::string> warnings;
  for (std::string line; std::getline(lines, line);) warnings.push_back(line);
  // The two texts that are no number give one warning each, and the free record gives one that
  // lists its months in brackets. They come in the order of the rows: by client, then employee.
  ASSERT_EQ(warnings.size(), 3u) << err;
  EXPECT_NE(warnings[0].find("Mandant 1, Arbeitnehmer 2, März: Posten 4 (Gehalt) \"ABCDEFG\""),
            std::string::npos);
  EXPECT_NE(warnings[1].find("Mandant 1, Arbeitnehmer 4 ist frei"), std::string::npos);
  EXPECT_NE(warnings[1].find("(Mai)"), std::string::npos);
  EXPECT_NE(warnings[2].find("Mandant 7, Arbeitnehmer 3, Juni: Posten 39"), std::string::npos);
  // One listing of the directory for the whole run, however many files it reads.
  const long listings = directoryListings();
  run("csv", err);
  EXPECT_LE(directoryListings() - listings, 1);
  // Hours below 0 are a number other than 0: the month is stored; the last
  // item is checked for a number as well.
  storeResultMonth(yearResultFileName(1993, 7, 3), 9, [] {
    ResultItems items;
    items[1] = " -8";
    items[captionedResultItems] = "kein";
    return items;
  }());
  // The leading line end pins the match to the start of a row. The fund is empty because this
  // month has no item 44.
  EXPECT_NE(run("csv", err).find("\r\n7;3;Beispiel, Jens;;9;-8;"), std::string::npos);
  EXPECT_NE(err.find("September: Posten 46 (Zahl Kfb) \"kein\" ist keine Zahl"), std::string::npos)
      << err;
  setDataDirectory(".");
}

// --output publishes the whole export or nothing: no file when nothing is
// stored, none when writing fails (here: a file size limit), and no
// temporary left beside it.
TEST(ExportStream, OutputIsAllOrNothing) {
  test::TempDir dir;
  setDataDirectory(dir.path());
  writeStreamFixture();
  // In a folder of its own, so a temporary file left behind would be the only other entry there.
  const std::filesystem::path target = dir.path() / "aus" / "jahr.csv";
  std::filesystem::create_directory(target.parent_path());
  const auto exportTo = [&](const char* year, rlim_t sizeLimit) {
    // The size limit holds for the whole process, and lowering the hard limit cannot be undone
    // without privileges, so each export runs in a child. Its output strings are lost with it; the
    // exit status is what reaches the parent.
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      // With SIGXFSZ ignored, a write beyond the limit fails with an error that the command can
      // handle, where the signal would otherwise kill the child.
      const rlimit limit{sizeLimit, sizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // _exit ends the child at once. Going on would run the rest of the test a second time, and a
      // normal exit would flush buffers copied from the parent.
      std::ostringstream out, err;
      ::_exit(runExportCommand(
          {"--year", year, "--data", dir.path().string(), "--output", target.string()}, out, err));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed by a signal gives -1, which matches none of the expected statuses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The fixture has months in 1993 and 1994, so 1995 is empty. The header alone is longer than 100
  // bytes, so the second case fails while writing.
  const struct {
    const char* year;
    rlim_t sizeLimit;
    int status;
  } cases[] = {
      {"1995", RLIM_INFINITY, 1},  // nothing stored
      {"1993", 100, 1},            // the disk takes 100 bytes only
      {"1993", RLIM_INFINITY, 0},
  };
  for (const auto& c : cases) {
    // Each case starts without the target, so a file found afterwards comes from this export.
    // Removing a file that is not there is no error.
    std::filesystem::remove(target);
    EXPECT_EQ(exportTo(c.year, c.sizeLimit), c.status) << c.year << " " << c.sizeLimit;
    EXPECT_EQ(std::filesystem::exists(target), c.status == 0) << c.year << " " << c.sizeLimit;
    long files = 0;
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path())) {
      EXPECT_EQ(e.path(), target);
      ++files;
    }
    EXPECT_EQ(files, c.status == 0 ? 1 : 0);
  }
  setDataDirectory(".");
}

}  // namespace
}  // namespace vendrax
