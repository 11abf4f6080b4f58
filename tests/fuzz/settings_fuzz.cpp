// The settings parser on any file: it accepts or refuses with a
// SettingsError, and what it accepts is saved as a text that parses to the
// same settings.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vendrax::Settings settings;
  try {
    settings = vendrax::parseSettings(text, "fuzz.cfg");
  } catch (const vendrax::SettingsError&) {
    return 0;
  }
  try {
    if (vendrax::parseSettings(vendrax::settingsText(settings), "fuzz.cfg") != settings) {
      std::abort();
    }
  } catch (const vendrax::SettingsError&) {
    std::abort();
  }
  return 0;
}
