/*
 * Holds one pending text: setting overwrites it, and taking it leaves it empty.
 */
#include "session/action_notice.h"

#include <utility>

namespace vendrax {

namespace {

std::string notice;

}  // namespace

void setActionNotice(std::string text) {
  notice = std::move(text);
}

std::string takeActionNotice() {
  return std::exchange(notice, {});
}

}  // namespace vendrax
