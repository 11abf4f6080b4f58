// A day of the calendar as the program keeps the date of the run: day,
// month and year as numbers; the dd.mm.yyyy text only where it is shown or
// stored.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vendrax {

struct Date {
  int day = 0;
  int month = 0;
  int year = 0;

  // "15.03.1993".
  std::string text() const;
  // "03" and "1993".
  std::string monthText() const;
  std::string yearText() const;
  // The year within its century (93), as the year result files name it.
  int shortYear() const { return year % 100; }

  friend bool operator==(const Date&, const Date&) = default;
};

// Years before this one are no date of a payroll.
inline constexpr int firstDateYear = 1900;

// A date given as DD.MM.YYYY (a real calendar date from firstDateYear on),
// or nullopt.
std::optional<Date> parseDate(std::string_view text);

// monthName[1] .. monthName[12], code page 437.
extern const std::array<std::string, 13> monthName;

}  // namespace vendrax
