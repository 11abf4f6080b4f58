/*
 * Runs the compute command in-process against a temporary data directory and checks its exit
 * status, its standard output and its error text. The fixture writes one fund and a few employee
 * records, then sets the data directory back to ".", so the command reaches the records through
 * the --data option that run() puts in front of the arguments. The tests cover the plain, table
 * and JSON forms, refused command lines (status 2), months that cannot be computed (status 1) and
 * data files that are not regular files. Two tests also compare the directory before and after the
 * runs.
 */
#include "commands/compute_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "platform/dos_files.h"
#include "support/sample_records.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

namespace vendrax {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// A data directory with fund 1 and client 1's employees: 1 monthly-paid,
// 2 free, 3 without a fund, 4 at a fund that does not exist, 5 without a
// contribution group, 6 hourly-paid.
class ComputeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDataDirectory(dir.path());
    createFundFile();
    const FundRecord fund = test::fund1993();
    writeFund(1, fund);

    createEmployeeFile(1);
    const EmployeeRecord e = test::employee3000();
    writeEmployee(1, 1, e);
    EmployeeRecord noFund = e;
    noFund.setFundNo("");
    writeEmployee(1, 3, noFund);
    EmployeeRecord missingFund = e;
    missingFund.setFundNo("7");
    writeEmployee(1, 4, missingFund);
    EmployeeRecord noGroup = e;
    noGroup.setContributionGroup("");
    writeEmployee(1, 5, noGroup);
    EmployeeRecord hourly = e;
    hourly.setPayRate("12.50");
    writeEmployee(1, 6, hourly);
    // With "." set again, a command that ignored --data would not find the records written above.
    setDataDirectory(".");
  }
  void TearDown() override { setDataDirectory("."); }

  Outcome run(CommandArgs args) {
    // The pair goes in front of the arguments, so that an option without its value, such as a
    // trailing "--month", stays last on the command line.
    args.insert(args.begin(), {"--data", dir.path().string()});
    std::ostringstream out, err;
    const int status = runComputeCommand(args, out, err);
    return {status, out.str(), err.str()};
  }

  // Every file of the directory with its bytes.
  std::map<std::string, std::string> files() const {
    // Keyed by name, so two snapshots compare equal whatever order the iterator returns the
    // entries in; a file added, removed or changed makes them differ.
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      all[name] = dir.read(name);
    }
    return all;
  }

  test::TempDir dir;
};

// getline takes the newline as an end, not as a separator: "a\nb\n" gives two lines without an
// empty third, and an empty text gives none.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(ComputeCommandTest, PrintsTheMonthsItemsAndStoresNothing) {
  const auto before = files();
  const Outcome r = run({"--client", "1", "--employee", "1", "--month", "5", "--overtime", "4",
                         "--date", "15.05.1993"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  // There is one line for each item, so item k stands at out[k - 1]: two digits, a blank, then the
  // text of the item. Item 4 shows two blanks because its text starts with one itself; the empty
  // items 3 and 6 leave the bare number without a trailing blank.
  ASSERT_EQ(out.size(), 46u);
  EXPECT_EQ(out[0], "01 1");
  EXPECT_EQ(out[1], "02 4");
  EXPECT_EQ(out[2], "03");
  EXPECT_EQ(out[3], "04  3000");
  // The 4 overtime hours come to 100 in all: 25 here and 75 in item 14.
  EXPECT_EQ(out[4], "05  25");
  EXPECT_EQ(out[5], "06");
  EXPECT_EQ(out[13], "14  75");
  EXPECT_EQ(out[22], "23 83.7");
  EXPECT_EQ(out[29], "30  363.83");
  EXPECT_EQ(out[39], "40  2102.09");
  EXPECT_EQ(out[43], "44 1");
  EXPECT_EQ(out[44], "45 1");
  EXPECT_EQ(out[45], "46 1");
  EXPECT_EQ(files(), before);
}

TEST_F(ComputeCommandTest, HourlyPayWithCommaAndOneOff) {
  const Outcome r = run({"--client", "1", "--employee", "6", "--month", "1", "--hours", "160,25",
                         "--one-off", "300"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 46u);
  EXPECT_EQ(out[0], "01 160.25");
  EXPECT_EQ(out[2], "03 300");
  // 160.25 hours at 12.50 make 2003.125, which item 4 keeps unrounded. Item 12 holds it rounded to
  // 2003.13, and item 39 is that rounded amount plus the one-off 300.
  EXPECT_EQ(out[3], "04  2003.125");
  EXPECT_EQ(out[11], "12  2003.13");
  EXPECT_EQ(out[38], "39  2303.13");
}

TEST_F(ComputeCommandTest, MonthsThatCannotBeComputed) {
  // Fund 2 lies past the end of a kasse.dat of one record.
  EmployeeRecord pastTheEnd = test::employee3000();
  pastTheEnd.setFundNo("2");
  setDataDirectory(dir.path());
  writeEmployee(1, 7, pastTheEnd);
  setDataDirectory(".");
  dir.write("kasse.dat", dir.read("kasse.dat").substr(0, FundRecord::length));
  // Taken after record 7 is written and kasse.dat is cut, so that a difference at the end can come
  // from the commands alone.
  const auto before = files();
  const struct {
    const char* employee;
    const char* message;
  } cases[] = {
      {"2", "nicht angelegt"}, {"3", "keine Krankenkasse"}, {"4", "Krankenkasse 7"},
      {"5", "Beitragsgruppe"}, {"7", "Krankenkasse 2 "},
  };
  for (const auto& c : cases) {
    const Outcome r = run({"--client", "1", "--employee", c.employee, "--month", "1"});
    EXPECT_EQ(r.status, 1) << c.employee;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The newline found first must also be the last character, which makes the message exactly one
    // line. An empty text would pass here, as npos equals size() - 1 then, so the search for the
    // message above is needed too.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // Client 2 has no employee file: said as for a missing employee, and no
  // file appears.
  const Outcome r = run({"--client", "2", "--employee", "1", "--month", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vendrax compute: Mandant 2 ist nicht angelegt.\n");
  EXPECT_EQ(files(), before);
  // A data directory that is not there is no missing client.
  const std::string missing = (dir.path() / "fehlt").string();
  std::ostringstream out, err;
  // Called directly, because run() would add a --data with the fixture's own directory.
  EXPECT_EQ(runComputeCommand(
                {"--data", missing, "--client", "1", "--employee", "1", "--month", "1"}, out, err),
            1);
  EXPECT_EQ(err.str(), "vendrax compute: Das Datenverzeichnis " + missing +
                           " fehlt; geben Sie mit --data das Verzeichnis der Daten an.\n");
}

TEST_F(ComputeCommandTest, MalformedCommandLines) {
  const CommandArgs cases[] = {
      {"--employee", "1", "--month", "1"},
      {"--client", "1", "--month", "1"},
      {"--client", "1", "--employee", "1"},
      {"--client", "0", "--employee", "1", "--month", "1"},
      {"--client", "1", "--employee", "100", "--month", "1"},
      {"--client", "1", "--employee", "1", "--month", "13"},
      {"--client", "x", "--employee", "1", "--month", "1"},
      {"--client", "1", "--employee", "1", "--month", "1", "--date", "31.02.1993"},
      {"--client", "1", "--employee", "1", "--month", "1", "--date", "1.5.1993"},
      {"--client", "1", "--employee", "1", "--month", "1", "--bogus", "1"},
      {"--client", "1", "--employee", "1", "--month"},
      {"--client", "1", "--employee", "6", "--month", "1", "--hours", "abc"},
      {"--client", "1", "--employee", "6", "--month", "1", "--hours", "160h"},
      {"--client", "1", "--employee", "6", "--month", "1", "--hours", "123456789"},
      {"--client", "1", "--employee", "6", "--month", "1", "--hours", "1,5,0"},
      {"--client", "1", "--employee", "6", "--month", "1", "--overtime", "1E3"},
      {"--client", "1", "--employee", "6", "--month", "1", "--one-off", "1234567890"},
      {"--client", "1", "--employee", "6", "--month", "1", "--one-off", ""},
      {"--client", "1", "--employee", "1", "--month", "1", "--format", "xml"},
  };
  for (const CommandArgs& args : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // What is wrong on the first line, the usage after it.
    const std::string first = r.err.substr(0, r.err.find('\n') + 1);
    EXPECT_TRUE(r.err.substr(first.size()).starts_with("Aufruf: vendrax compute ")) << r.err;
    // The longer cases hold eight arguments: the three required pairs, then at index 6 the option
    // at fault. The message has to name that option. Shorter cases have no index 6 to look at.
    if (args.size() > 7) {
      EXPECT_NE(first.find(args[6]), std::string::npos) << r.err;
    }
  }
}

TEST_F(ComputeCommandTest, HoursOfAMonthlyWageAreRefusedUnlessTheyAreOne) {
  for (const char* hours : {"160", "0", "1,5"}) {
    const Outcome r = run({"--client", "1", "--employee", "1", "--month", "1", "--hours", hours});
    EXPECT_EQ(r.status, 2) << hours;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Monatsgehalt"), std::string::npos) << r.err;
  }
  // Item 1 of a monthly wage is 1 in any case, so --hours 1 agrees with the computation and gives
  // the same output as no --hours.
  const Outcome one = run({"--client", "1", "--employee", "1", "--month", "1", "--hours", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, run({"--client", "1", "--employee", "1", "--month", "1"}).out);
}

TEST_F(ComputeCommandTest, HourlyPayWithoutHoursSaysSo) {
  Outcome r = run({"--client", "1", "--employee", "6", "--month", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("0 Stunden"), std::string::npos) << r.err;
  // A missing notice would leave a pay of 0 unexplained, since the status is still 0. at() throws
  // on a short output, which fails the test instead of reading past the end.
  EXPECT_EQ(lines(r.out).at(3), "04  0");
  // Hours given, or a monthly wage: no notice.
  r = run({"--client", "1", "--employee", "6", "--month", "1", "--hours", "-2.5"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines(r.out).at(0), "01 -2.5");
  r = run({"--client", "1", "--employee", "1", "--month", "1"});
  EXPECT_EQ(r.err, "");
}

TEST_F(ComputeCommandTest, TableShowsCaptionsAndAmountsInMarks) {
  const Outcome r = run({"--client", "1", "--employee", "6", "--month", "1", "--hours", "160,25",
                         "--format", "table"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  // A header and the 38 rows of the account sheet.
  ASSERT_EQ(out.size(), 39u) << r.out;
  EXPECT_EQ(out[1], "01  A.Stunden        160.25 Std");
  EXPECT_EQ(out[3], "03  Einmalzul.");
  EXPECT_EQ(out[4], "04  Gehalt          2003.13 DM");
  EXPECT_EQ(out[5], "05  Üst.verst.         0.00 DM");
  // Item 40 is at index 32, not 40, because eight of the numbers before it have no row. The 16
  // characters end before the amount, which is not checked here.
  EXPECT_EQ(out[32].substr(0, 16), "40  Auszuzahl.  ");
  EXPECT_EQ(out.back(), "46  Zahl Kfb   1");
}

TEST_F(ComputeCommandTest, JsonParsesAndNamesTheItems) {
  const Outcome r = run(
      {"--client", "1", "--employee", "1", "--month", "5", "--overtime", "4", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  dir.write("out.json", r.out);
  const std::string file = (dir.path() / "out.json").string();
  // jq is the parser: it fails on malformed JSON.
  const auto jq = [&](const std::string& filter) {
    // The filter stands in single quotes for the shell, so it may use double quotes and "|" but no
    // single quote. Error output joins the result, so a parse error shows up in the failure
    // message. If popen fails, the result stays empty and the comparison by the caller fails.
    const std::string command = "jq -r '" + filter + "' " + file + " 2>&1";
    std::string result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) result += buffer;
      EXPECT_EQ(pclose(pipe), 0) << result;
    }
    return result;
  };
  EXPECT_EQ(jq(".items | length"), "46\n");
  // The JSON array counts from 0, so index 29 is item 30.
  EXPECT_EQ(jq(".items[29] | [.number, .name, .caption, .text, .value] | @tsv"),
            "30\twageTaxAmount\tLohnsteuer\t363.83\t363.83\n");
  EXPECT_EQ(jq(".items[1].caption"), "Ü.Stunden\n");
  EXPECT_EQ(jq(".items[5] | [.name, .value] | @json"), "[null,null]\n");
  EXPECT_EQ(jq(".month"), "5\n");

  // A text copied as the record holds it may contain quotes and backslashes.
  setDataDirectory(dir.path());
  EmployeeRecord quoted = test::employee3000();
  // The record gets the five characters "a\b" with their quotes. jq -r prints the decoded string,
  // so the same five come back if the command escaped them properly. The new out.json replaces the
  // first, and jq reads it by the same path.
  quoted.setVwlEmployer10("\"a\\b\"");
  writeEmployee(1, 7, quoted);
  setDataDirectory(".");
  const Outcome q = run({"--client", "1", "--employee", "7", "--month", "5", "--format", "json"});
  ASSERT_EQ(q.status, 0) << q.err;
  dir.write("out.json", q.out);
  EXPECT_EQ(jq(".items[6].text"), "\"a\\b\"\n");
}

TEST_F(ComputeCommandTest, ADataFileThatIsNotARegularFileIsRefusedWithoutHanging) {
  struct Case {
    const char* file;
    std::function<void(const std::filesystem::path&)> make;
  };
  // Opening a FIFO for reading blocks until a writer comes, and /dev/urandom has no end to read
  // to; either would hang a command that simply opened and read the file. The lambdas return void
  // because ASSERT_EQ leaves its function with a plain return.
  const Case cases[] = {
      {"1arbne.dat",
       [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"kasse.dat",
       [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"kasse.dat",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/urandom", p); }},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = dir.path() / c.file;
    const std::filesystem::path saved = dir.path() / "saved";
    // The real file is moved away first, since mkfifo and create_symlink fail on a name that
    // exists. It moves back at the end of the loop, so each case starts with the directory intact;
    // remove() deletes the link and not its target.
    std::filesystem::rename(file, saved);
    c.make(file);
    const Outcome o = run({"--client", "1", "--employee", "1", "--month", "5"});
    EXPECT_EQ(o.status, 1) << c.file;
    EXPECT_NE(o.err.find("Verarbeitungsfehler 75"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(file.string()), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    std::filesystem::remove(file);
    std::filesystem::rename(saved, file);
  }
}

}  // namespace
}  // namespace vendrax
