#include "data/calendar_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vendrax {
namespace {

// The text of a date read back is the text it was read from, and its parts
// are what the screens and file names take.
TEST(CalendarDate, ReadsADateAndGivesItsTextsBack) {
  const std::optional<Date> date = parseDate("05.03.1993");
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, (Date{5, 3, 1993}));
  EXPECT_EQ(date->text(), "05.03.1993");
  EXPECT_EQ(date->monthText(), "03");
  EXPECT_EQ(date->yearText(), "1993");
  EXPECT_EQ(date->shortYear(), 93);
  EXPECT_EQ((Date{31, 12, 2005}).shortYear(), 5);
}

// The texts and the year within its century on both sides of the turn of
// the century and at the ends of the years the files can name.
TEST(CalendarDate, TextsAroundTheTurnOfTheCentury) {
  const struct {
    Date date;
    const char* text;
    const char* year;
    int shortYear;
  } cases[] = {
      {{1, 1, 1900}, "01.01.1900", "1900", 0},    {{31, 12, 1999}, "31.12.1999", "1999", 99},
      {{1, 1, 2000}, "01.01.2000", "2000", 0},    {{9, 10, 2009}, "09.10.2009", "2009", 9},
      {{31, 12, 2099}, "31.12.2099", "2099", 99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.text(), c.text);
    EXPECT_EQ(c.date.yearText(), c.year) << c.text;
    EXPECT_EQ(c.date.shortYear(), c.shortYear) << c.text;
    EXPECT_EQ(parseDate(c.text), c.date) << c.text;
  }
}

TEST(CalendarDate, TakesOnlyRealCalendarDates) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"29.02.1992", true},   {"29.02.1993", false}, {"29.02.2000", true},  {"29.02.1900", false},
      {"31.04.1993", false},  {"30.04.1993", true},  {"31.12.1993", true},  {"32.01.1993", false},
      {"00.01.1993", false},  {"01.00.1993", false}, {"01.13.1993", false}, {"01.01.1900", true},
      {"31.12.1899", false},  {"1.3.1993", false},   {"01-03-1993", false}, {"01.03.199x", false},
      {"01.03.19933", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDate(c.text).has_value(), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace vendrax
