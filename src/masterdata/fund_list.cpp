/*
 * Draws one page of funds and moves the caller's start past it, so calling again with the same
 * variable pages through the file and wraps to 1 at its end.
 */
#include "masterdata/fund_list.h"

#include <algorithm>
#include <string>

#include "data/fund_file.h"
#include "data/record_range.h"
#include "platform/cp437.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

void showFundList(int& start) {
  constexpr int perPage = 15;
  start = std::max(start, 1);
  drawWindow(5, 15, 70, 7, " Bisher erfaßte Krankenkassen "_cp, 27, 112, 4, 0);
  // Zero when start lies beyond fundCount: nothing is listed, and start falls back to 1 below.
  const int shown = std::clamp(fundCount - start + 1, 0, perPage);
  const auto records = readFunds(start, shown);
  for (int k = 0; k < shown; ++k) {
    const auto& rec = records[static_cast<std::size_t>(k)];
    // The separator and the first 16 characters of the name.
    const std::string name = rec.isFree() ? std::string(17, ' ') : rec.text().substr(2, 17);
    printAt(6 + 22 * (k / 5), 16 + k % 5, padRight(std::to_string(start + k), 3) + ">" + name, 112);
  }
  start += shown;
  if (start > fundCount) start = 1;
}

}  // namespace vendrax
