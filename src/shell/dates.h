// The date of the run as the program keeps it: dd.mm.yyyy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vendrax {

// The system's local date.
std::string systemDateText();

// A date given as DD.MM.YYYY (a real calendar date), or nullopt.
std::optional<std::string> parseDateText(std::string_view text);

}  // namespace vendrax
