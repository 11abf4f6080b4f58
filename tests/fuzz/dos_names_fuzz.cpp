// DOS names and masks: any name and mask (split at the first line feed).
// Only DOS names ever match; a DOS name matches itself and "*.*".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/dos_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const std::string_view mask = input.substr(0, split);
  const std::string_view name =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  const bool isName = vendrax::isDosName(name);
  if (vendrax::dosMaskMatches(mask, name) && !isName) std::abort();
  if (isName && (!vendrax::dosMaskMatches(name, name) || !vendrax::dosMaskMatches("*.*", name))) {
    std::abort();
  }
  return 0;
}
