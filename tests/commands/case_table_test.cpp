/*
 * Checks that a command run on a table with --table yields the same values as one run per line
 * with that line's fields as options. expectBothPathsAgree makes the comparison for a given
 * command; the tests using it supply the table and a function that splits a printed line into name
 * and value. The other tests cover tables and options that are refused, with status and message,
 * and reading a table from a stream.
 */
#include "commands/case_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/compute_command.h"
#include "commands/demo_command.h"
#include "commands/wagetax_command.h"
#include "data/employee_file.h"
#include "payroll/payroll_computation.h"
#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

using Command = int (*)(const CommandArgs&, std::ostream&, std::ostream&);

// Keeps empty fields, so n tabs give n + 1 fields and the columns stay in line with the header:
// "1\t\t9" gives "1", "" and "9", and an empty line gives one empty field.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Drops the carriage return of CRLF lines, so both kinds of line end compare equal. A newline at
// the end adds no further line, but a blank line in between stays as an empty entry.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs the table through --table and each of its lines as a single case
// (the line's fields as options, an empty field left out), and expects the
// single case's printed values, by name, in the table's columns.
// valueOf(line of the single case) gives name and value.
void expectBothPathsAgree(Command command, const CommandArgs& common, const std::string& table,
                          const test::TempDir& dir,
                          std::pair<std::string, std::string> (*valueOf)(const std::string&)) {
  dir.write("faelle.txt", table);
  CommandArgs args = common;
  args.insert(args.end(), {"--table", (dir.path() / "faelle.txt").string()});
  std::ostringstream out, err;
  ASSERT_EQ(command(args, out, err), 0) << err.str();
  const auto input = linesOf(table);
  const auto output = linesOf(out.str());
  // One output line for each input line, header to header, so the loop below can use one row
  // number for both. A table passed in here must therefore have no blank lines, which give no
  // output.
  ASSERT_EQ(output.size(), input.size());
  const auto inputHead = fieldsOf(input[0]);
  const auto head = fieldsOf(output[0]);
  ASSERT_GT(head.size(), inputHead.size());
  EXPECT_EQ(std::vector<std::string>(head.begin(),
                                     head.begin() + static_cast<std::ptrdiff_t>(inputHead.size())),
            inputHead);
  for (std::size_t row = 1; row < input.size(); ++row) {
    const auto in = fieldsOf(input[row]);
    const auto fields = fieldsOf(output[row]);
    ASSERT_EQ(fields.size(), head.size()) << output[row];
    CommandArgs single = common;
    for (std::size_t i = 0; i < in.size(); ++i) {
      EXPECT_EQ(fields[i], in[i]);
      // The column name becomes the option name: 300000 in the column wage is passed as --wage
      // 300000.
      if (!in[i].empty()) single.insert(single.end(), {"--" + inputHead[i], in[i]});
    }
    std::ostringstream o, e;
    ASSERT_EQ(command(single, o, e), 0) << e.str();
    const auto printed = linesOf(o.str());
    ASSERT_EQ(printed.size(), head.size() - inputHead.size()) << input[row];
    for (std::size_t k = 0; k < printed.size(); ++k) {
      const auto [name, value] = valueOf(printed[k]);
      // itemLine gives no name, since its printed lines carry only a number; then just the value
      // is compared.
      if (!name.empty()) {
        EXPECT_EQ(head[inputHead.size() + k], name);
      }
      EXPECT_EQ(fields[inputHead.size() + k], value) << "line " << row << ": " << printed[k];
    }
  }
}

std::pair<std::string, std::string> nameColonValue(const std::string& line) {
  // Splits at the first ": ", so the value may itself contain another. The separator must be
  // present.
  const std::size_t colon = line.find(": ");
  return {line.substr(0, colon), line.substr(colon + 2)};
}

// "NN text": the text after the number; the column's name is the item's.
std::pair<std::string, std::string> itemLine(const std::string& line) {
  // Drops two digits and the blank: "07 160" gives "160". A line of three characters or fewer has
  // an empty value.
  return {"", line.size() > 3 ? line.substr(3) : ""};
}

TEST(CaseTable, WagetaxTableGivesTheSingleCasesValues) {
  test::TempDir dir;
  // Columns in any order, optional ones left out or left empty.
  expectBothPathsAgree(runWagetaxCommand, {},
                       "class\twage\tperiod\tchildren\tchurch\tallowance\n"
                       "1\t300000\t2\t\t9\t\n"
                       "3\t5000000\tyear\t1.5\t8\t120000\n"
                       "0\t0\tmonth\t\t\t\n"
                       "6\t999999999\t1\t99999\t99\t999999999\n"
                       "4\t123456\t2\t2\t9\t\n",
                       dir, nameColonValue);
  // This table has CRLF line ends and no period column, which the command accepts here, where each
  // line has a one-off value.
  expectBothPathsAgree(runWagetaxCommand, {},
                       "wage\tone-off\tclass\r\n"
                       "4000000\t500000\t1\r\n"
                       "2500000\t100\t3\r\n",
                       dir, nameColonValue);
}

TEST(CaseTable, ComputeTableGivesTheSingleCasesItems) {
  test::TempDir dir;
  setDataDirectory(dir.path());
  writeDemoInstallation();
  std::string table = "month\tclient\temployee\thours\tovertime\tone-off\n";
  // Hours only for the hourly paid: a monthly wage refuses them.
  for (int e : {1, 2, 3, 5}) {
    const bool monthly = isMonthlyPay(readEmployee(1, e));
    for (const char* row : {"\t160\t\t", "\t172,5\t4\t250", "\t\t\t1000,50"}) {
      std::string fields = row;
      // Empties the hours but keeps the tabs around them, so the later columns do not shift. In
      // "\t172,5\t4\t250" the second tab is at index 6, and the five characters from index 1 go.
      // Where the hours are already empty, nothing is erased.
      if (monthly) fields.erase(1, fields.find('\t', 1) - 1);
      table += "3\t1\t" + std::to_string(e) + fields + "\n";
    }
  }
  expectBothPathsAgree(runComputeCommand, {"--data", dir.path().string()}, table, dir, itemLine);
  setDataDirectory(".");
}

// A bad line stops the table with its number, status 2; the lines before it
// are written.
TEST(CaseTable, BadLinesStopWithTheirNumber) {
  const struct {
    const char* table;
    const char* says;
    int linesWritten;
  } cases[] = {
      {"", "Zeile 1 der Tabelle: die Kopfzeile", 0},
      {"wage\tklasse\n", "Zeile 1 der Tabelle: die Spalte \"klasse\" gibt es nicht", 0},
      {"wage\twage\n", "Zeile 1 der Tabelle: die Spalte \"wage\" steht zweimal", 0},
      {"wage\tclass\tperiod\n1\t1\t2\n2\t1\n", "Zeile 3 der Tabelle: 2 Felder statt 3", 2},
      {"wage\tclass\tperiod\n1\t1\t2\n\n2\t1\t7\n",
       "Zeile 4 der Tabelle: ungültiger Wert für --period", 2},
      {"wage\tclass\n1\t1\n", "Zeile 2 der Tabelle: Option fehlt: --period", 0},
      {"wage\tclass\tperiod\tone-off\n1\t1\t2\t\n1\t1\t2\t5\n",
       "Zeile 3 der Tabelle: dieser Fall hat andere Ergebnisse", 2},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    dir.write("faelle.txt", c.table);
    std::ostringstream out, err;
    EXPECT_EQ(runWagetaxCommand({"--table", (dir.path() / "faelle.txt").string()}, out, err), 2)
        << c.table;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_EQ(linesOf(out.str()).size(), static_cast<std::size_t>(c.linesWritten)) << c.table;
  }
  // A single case's option beside --table is refused, not ignored.
  dir.write("faelle.txt", "wage\tclass\tperiod\n1\t1\t2\n");
  const std::string table = (dir.path() / "faelle.txt").string();
  const struct {
    Command command;
    const char* option;
  } beside[] = {{runWagetaxCommand, "--wage"}, {runComputeCommand, "--client"}};
  for (const auto& c : beside) {
    std::ostringstream out, err;
    EXPECT_EQ(c.command({"--table", table, c.option, "5"}, out, err), 2) << c.option;
    EXPECT_NE(err.str().find(std::string("unbekannte Option: ") + c.option), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
  }
  // A table that cannot be read: status 1.
  for (const std::string& unreadable : {std::string("/nicht/da.txt"), dir.path().string()}) {
    std::ostringstream out, err;
    EXPECT_EQ(runWagetaxCommand({"--table", unreadable}, out, err), 1) << unreadable;
    EXPECT_NE(err.str().find("kann nicht gelesen werden"), std::string::npos) << err.str();
  }
}

// "-" reads the table from the given stream.
TEST(CaseTable, DashReadsTheStream) {
  std::istringstream in("b\ta\n1\t2\n");
  std::ostringstream out, err;
  const auto sum = [](const CommandArgs& args) {
    int total = 0;
    // Option names and values alternate, so the values stand at the odd indices: 1 + 2 gives 3.
    for (std::size_t i = 1; i < args.size(); i += 2) total += std::stoi(args[i]);
    return CaseResults{{"sum", std::to_string(total)}};
  };
  ASSERT_EQ(runCaseTable("test", "-", {"a", "b"}, sum, in, out, err), 0) << err.str();
  // The columns keep the table's own order b, a, not the order of the list of names passed in.
  EXPECT_EQ(out.str(), "b\ta\tsum\n1\t2\t3\n");
}

}  // namespace
}  // namespace vendrax
