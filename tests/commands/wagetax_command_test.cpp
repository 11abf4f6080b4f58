/*
 * Runs the wage tax command with argument lists and compares its status, its printed values and
 * its messages. A small helper collects both streams and the status, so each test is a call
 * followed by comparisons. Some expected figures are fixed numbers, while others come from a
 * second run that must give the same or a different result. Wages are passed in whole pfennig, and
 * a malformed command line must give status 2 with nothing on the output.
 */
#include "commands/wagetax_command.h"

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
  // The wage is 3,000.00 DM, which lies between stepLower and stepUpper. The church tax fits its
  // base: 9 percent of 331.16 DM is 29.8044 DM, printed as 2980 pfennig.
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
  // The allowance is taken off before the tax is looked up: 350000 - 50000 = 300000. The value 1.5
  // shows that half children are accepted.
  Outcome r = run({"--period", "2", "--wage", "350000", "--allowance", "50000", "--class", "4",
                   "--children", "1.5", "--church", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wageAfterAllowances: 300000\n"), std::string::npos) << r.out;
  // Here 10000 - 20000 leaves -10000, which is printed as it is and not raised to 0, while the tax
  // is 0.
  r = run({"--period", "2", "--wage", "10000", "--allowance", "20000", "--class", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wageTax: 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("wageAfterAllowances: -10000\n"), std::string::npos);
  // Amounts below 1 are printed without a leading zero.
  EXPECT_NE(r.out.find("stepLower: .15\n"), std::string::npos);
}

TEST(WagetaxCommand, OneOffPrintsTheRegularAndTheExtraTaxOfThePeriodGiven) {
  // No period is given, and the one-off pair must stay last because the list without it is made by
  // cutting off the last two entries.
  const CommandArgs month = {"--wage", "300000",   "--class", "1",         "--children",
                             "1",      "--church", "9",       "--one-off", "100000"};
  const auto with = [&](CommandArgs extra) {
    CommandArgs args = month;
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  };
  const Outcome r = with({});
  EXPECT_EQ(r.status, 0) << r.err;
  CommandArgs regular(month.begin(), month.end() - 2);
  regular.insert(regular.end(), {"--period", "month"});
  const Outcome plain = run(regular);
  // The first lines must equal those of a plain run for a month, which shows that the month is the
  // default beside --one-off. The church tax is 9 percent of 291, that is 26.19.
  EXPECT_EQ(r.out, plain.out + "oneOffWageTax: 291\noneOffChurchTax: 26.19\n");
  EXPECT_EQ(with({"--period", "2"}).out, r.out);
  // A year's wage of twelve months gives the same extra tax; 50,000 DM a
  // year is no 50,000 DM a month.
  const Outcome year = run({"--period", "year", "--wage", "3600000", "--class", "1", "--children",
                            "1", "--church", "9", "--one-off", "100000"});
  ASSERT_EQ(year.status, 0) << year.err;
  EXPECT_TRUE(year.out.ends_with("oneOffWageTax: 291\noneOffChurchTax: 26.19\n")) << year.out;
  const Outcome low =
      run({"--period", "year", "--wage", "5000000", "--class", "1", "--one-off", "300000"});
  const Outcome high = run({"--wage", "5000000", "--class", "1", "--one-off", "300000"});
  // Only the part from the first "oneOff" on is compared, since the regular values above it may
  // differ anyway. The same 5000000 pfennig counts as a year's wage in one run and a month's wage
  // in the other.
  EXPECT_NE(low.out.substr(low.out.find("oneOff")), high.out.substr(high.out.find("oneOff")));
  // Without --church the one-off church tax is 0, but its line is still printed.
  EXPECT_TRUE(high.out.ends_with("oneOffWageTax: 1575\noneOffChurchTax: 0\n")) << high.out;
  EXPECT_TRUE(low.out.starts_with("wageTax: ")) << low.out;
}

TEST(WagetaxCommand, PeriodByName) {
  const CommandArgs base = {"--wage", "3600000", "--class", "1", "--children", "1"};
  const auto with = [&](const char* period) {
    CommandArgs args = base;
    args.insert(args.end(), {"--period", period});
    return run(args);
  };
  EXPECT_EQ(with("year").out, with("1").out);
  EXPECT_EQ(with("month").out, with("2").out);
  // Guards against a period that is read but ignored, which would satisfy the two comparisons
  // above.
  EXPECT_NE(with("year").out, with("month").out);
  EXPECT_EQ(with("year").status, 0);
}

TEST(WagetaxCommand, MalformedCommandLinesExitWithTwo) {
  // Each case with the option its message must name.
  const struct {
    CommandArgs args;
    // The option that the first line of the message must contain. An empty command line names
    // --period, but with --one-off the period may be left out, so the last two cases get as far as
    // the one-off value. The wage 1000000000 is one above the limit, and the value with twenty
    // nines does not even fit into 64 bits.
    const char* named;
  } cases[] = {
      {{}, "--period"},
      {{"--period", "2", "--class", "1"}, "--wage"},
      {{"--period", "3", "--wage", "1", "--class", "1"}, "--period"},
      {{"--period", "jahr", "--wage", "1", "--class", "1"}, "--period"},
      {{"--period", "2", "--wage", "12x", "--class", "1"}, "--wage"},
      {{"--period", "2", "--wage", "3000.50", "--class", "1"}, "--wage"},
      {{"--period", "2", "--wage", "-100", "--class", "1"}, "--wage"},
      {{"--period", "2", "--wage", "99999999999999999999", "--class", "1"}, "--wage"},
      {{"--period", "2", "--wage", "1000000000", "--class", "1"}, "--wage"},
      {{"--period", "2", "--wage", "1", "--allowance", "1.5", "--class", "1"}, "--allowance"},
      {{"--period", "2", "--wage", "1", "--class", "7"}, "--class"},
      {{"--period", "2", "--wage", "1", "--class", "1.5"}, "--class"},
      {{"--period", "2", "--wage", "1", "--class", "1", "--children", "-1"}, "--children"},
      {{"--period", "2", "--wage", "1", "--class", "1", "--children", "123456"}, "--children"},
      {{"--period", "2", "--wage", "1", "--class", "1", "--church", ""}, "--church"},
      {{"--period", "2", "--wage", "1", "--class", "1", "--church", "200"}, "--church"},
      {{"--period", "2", "--wage", "1", "--class", "1", "--church", "9%"}, "--church"},
      {{"--period", "2", "--wage", "1", "--class"}, "--class"},
      {{"--period", "2", "--wage", "1", "--class", "1", "--bogus", "1"}, "--bogus"},
      {{"--period", "2", "--wage", "1", "--wage", "2", "--class", "1"}, "--wage"},
      {{"--wage", "1", "--class", "1", "--one-off", "abc"}, "--one-off"},
      {{"--wage", "1", "--class", "1", "--one-off", "100.5"}, "--one-off"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out, "");
    // A German line on standard error naming the option, the usage after it.
    const std::string first = r.err.substr(0, r.err.find('\n') + 1);
    // If the message had no line break, npos + 1 would wrap to 0 and leave first empty, so this
    // check would fail as it should.
    EXPECT_NE(first.find(c.named), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.substr(first.size()).starts_with("Aufruf: vendrax wagetax ")) << r.err;
  }
  // A refused value says what is allowed.
  const Outcome r = run({"--period", "2", "--wage", "3000.50", "--class", "1"});
  EXPECT_NE(r.err.find("erlaubt: ganze Pfennig von 0 bis 999999999"), std::string::npos) << r.err;
}

// The wage is the highest one that the message for a refused value allows; one pfennig more is
// refused in the test above.
TEST(WagetaxCommand, LargestValuesAreAccepted) {
  const Outcome r = run({"--period", "2", "--wage", "999999999", "--class", "1", "--children",
                         "99.5", "--church", "99"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace vendrax
