#include "data/result_table.h"

namespace vendrax {

ResultItems resultItems;

}  // namespace vendrax
