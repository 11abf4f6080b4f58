// The monthly result table of the run: the result items of the employee and
// month being computed, printed and stored. The main loop empties items 1
// to 43 after every action.
#pragma once

#include "data/year_results.h"

namespace vendrax {

extern ResultItems resultItems;

}  // namespace vendrax
