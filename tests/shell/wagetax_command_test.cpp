/*
 * Checks the wage tax command through its exit status and the exact text on its two output
 * streams. Each test passes a command line to run, which hands the command string streams and
 * returns everything as one Outcome. A valid call prints name and value lines; a malformed one
 * prints a single error line and ends with 2.
 */
#include "shell/wagetax_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vendrax {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run(const CommandArgs& args) {
  std::ostringstream out, err;
  const int status = runWagetaxCommand(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(WagetaxCommand, PrintsTheSixValuesOfOnePeriod) {
  // The wage is in hundredths, the steps in whole units: 300000 is 3000.00 and lies between
  // 2997.15 and 3001.65. Church tax is 9 % of 331.16, or 29.80 with the rest cut off, printed as
  // 2980.
  const Outcome r = run(
      {"--period", "2", "--wage", "300000", "--class", "1", "--children", "1", "--church", "9"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "wageTax: 35616\n"
            "churchTax: 2980\n"
            "churchTaxBase: 331.16\n"
            "wageAfterAllowances: 300000\n"
            "stepLower: 2997.15\n"
            "stepUpper: 3001.65\n");
  EXPECT_EQ(r.err, "");
}

TEST(WagetaxCommand, AllowanceHalvesAndNegativeWage) {
  Outcome r = run({"--period", "2", "--wage", "350000", "--allowance", "50000", "--class", "4",
                   "--children", "1.5", "--church", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wageAfterAllowances: 300000\n"), std::string::npos) << r.out;
  // An allowance above the wage is valid: 10000 - 20000 gives -10000 and no tax. Values below one
  // print without a leading zero.
  r = run({"--period", "2", "--wage", "10000", "--allowance", "20000", "--class", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wageTax: 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("wageAfterAllowances: -10000\n"), std::string::npos);
  EXPECT_NE(r.out.find("stepLower: .15\n"), std::string::npos);
}

TEST(WagetaxCommand, OneOffPrintsTheExtraTax) {
  const Outcome r = run({"--wage", "300000", "--class", "1", "--children", "1", "--church", "9",
                         "--one-off", "100000"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The two values share a unit here: 9 % of 291 is 26.19.
  EXPECT_EQ(r.out, "oneOffWageTax: 291\noneOffChurchTax: 26.19\n");
}

TEST(WagetaxCommand, MalformedCommandLinesExitWithTwo) {
  const CommandArgs cases[] = {
      {},
      {"--period", "2", "--class", "1"},
      {"--period", "3", "--wage", "1", "--class", "1"},
      {"--period", "2", "--wage", "12x", "--class", "1"},
      {"--period", "2", "--wage", "1", "--class", "7"},
      {"--period", "2", "--wage", "1", "--class", "1.5"},
      {"--period", "2", "--wage", "1", "--class", "1", "--children", "-1"},
      {"--period", "2", "--wage", "1", "--class", "1", "--church", ""},
      {"--period", "2", "--wage", "1", "--class"},
      {"--period", "2", "--wage", "1", "--class", "1", "--bogus", "1"},
      {"--period", "2", "--wage", "1", "--wage", "2", "--class", "1"},
      {"--wage", "1", "--class", "1", "--one-off", "abc"},
  };
  for (const CommandArgs& args : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out, "");
    // One line on standard error.
    ASSERT_FALSE(r.err.empty());
    // The first newline must be the last character. The check for emptiness has to come first: on
    // an empty string size() - 1 wraps to npos, which find also returns, and this would pass.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace vendrax
