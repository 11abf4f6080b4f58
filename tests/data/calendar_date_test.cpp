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
