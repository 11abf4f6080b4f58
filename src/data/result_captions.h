// What the result items of a month are called: the identifier of each item
// (for machine-readable output) and the row caption of the payroll account
// sheet (10 characters, code page 437; blanks for the rows never printed).
#pragma once

#include <string_view>

namespace vendrax {

// Items 1 to 46 have captions; items without a name give "".
std::string_view resultItemName(int item);
std::string_view accountRowCaption(int item);

inline constexpr int captionedResultItems = 46;

}  // namespace vendrax
