// JSON output of the sub-commands.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

// The UTF-8 text as a JSON string: quotes, backslashes and control
// characters escaped.
std::string jsonString(std::string_view utf8);

}  // namespace vendrax
