// The key decoder on any bytes from the terminal: every key it gives is one
// byte or NUL and a scan code, and a pause always leaves it at rest.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vendrax::KeyDecoder decoder;
  const auto drain = [&] {
    while (decoder.hasKey()) {
      const std::string key = decoder.takeKey();
      const bool valid = key.size() == 1 || (key.size() == 2 && key[0] == '\0');
      if (!valid) std::abort();
    }
  };
  for (std::size_t i = 0; i < size; ++i) {
    // 0xFF stands for a pause in the input.
    if (data[i] == 0xFF) {
      decoder.flush();
      if (decoder.escapePending() || decoder.sequencePending()) std::abort();
    } else {
      decoder.feed(data[i]);
    }
    drain();
  }
  decoder.flush();
  drain();
  return 0;
}
