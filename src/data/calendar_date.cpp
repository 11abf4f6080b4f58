/*
 * Converts between a Date and its ten-character DD.MM.YYYY text. What parseDate accepts,
 * Date::text gives back unchanged.
 */
#include "data/calendar_date.h"

#include <cstdio>

#include "platform/cp437.h"

namespace vendrax {

namespace {

// The width is a minimum: 3 in width 2 gives "03", while a longer number keeps all its digits.
std::string digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

}  // namespace

// Entry 0 is a placeholder, so a month number is the index itself.
const std::array<std::string, 13> monthName = {
    "",         "Januar",    "Februar", std::string("März"_cp),
    "April",    "Mai",       "Juni",    "Juli",
    "August",   "September", "Oktober", "November",
    "Dezember",
};

std::string Date::text() const {
  return digits(day, 2) + "." + monthText() + "." + yearText();
}

std::string Date::monthText() const {
  return digits(month, 2);
}

std::string Date::yearText() const {
  return digits(year, 4);
}

std::optional<Date> parseDate(std::string_view text) {
  // The length test comes first, as the fixed positions read here and below rely on it.
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const auto number = [&](std::size_t pos, std::size_t len) {
    int value = 0;
    for (std::size_t i = pos; i < pos + len; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const Date date{number(0, 2), number(3, 2), number(6, 4)};
  if (date.year < firstDateYear || date.month < 1 || date.month > 12 || date.day < 1) {
    return std::nullopt;
  }
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  // The month range was checked above, so the index is valid. 29.02.2000 passes, 29.02.1900 does
  // not.
  const int inMonth = days[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  if (date.day > inMonth) return std::nullopt;
  return date;
}

}  // namespace vendrax
