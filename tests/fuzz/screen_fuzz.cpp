// One screen of the program (VENDRAX_SCREEN, a name of the screen drivers)
// under fuzzed key scripts: the first byte chooses how the screen is called,
// the rest are keys (after the variant's opening, where that is what tells
// the variants apart). A broken property is printed and aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "screens/screen_drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendrax::test;
  static const ScreenDriver& screen = screenDriver(VENDRAX_SCREEN);
  static ScreenHarness harness;
  if (size == 0) return 0;
  const int variant = data[0] % screen.variants;
  KeyScript keys;
  if (screen.variantsAreOpenings) keys = screen.openings[static_cast<std::size_t>(variant)];
  const std::size_t opening = keys.size();
  const KeyScript typed = keysFromBytes(data + 1, size - 1);
  keys.insert(keys.end(), typed.begin(), typed.end());
  const auto outcome = harness.run(screen, variant, keys, opening);
  if (!outcome.failure.empty()) {
    std::fprintf(stderr, "%s\n", outcome.failure.c_str());
    std::abort();
  }
  return 0;
}
