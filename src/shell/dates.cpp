/*
 * Gives the current local date as text and checks typed dates, returning an accepted one
 * unchanged.
 */
#include "shell/dates.h"

#include <cstdio>
#include <ctime>

#include "data/calendar_date.h"

namespace vendrax {

std::string systemDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  // tm_mon counts from 0 and tm_year from 1900, hence the offsets.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  return text;
}

std::optional<std::string> parseDateText(std::string_view text) {
  if (!parseDate(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace vendrax
