// "vendrax check" on any bytes as a year file, an employee file and a fund
// file of a directory: it reports findings or none, never fails otherwise,
// and writes nothing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "commands/check_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path& directory() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vendrax-check-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void write(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks where the input is cut into the three files.
  const std::size_t cut = size > 0 ? data[0] * size / 256 : 0;
  const fs::path& dir = directory();
  write(dir / "Ja9311.dat", bytes.substr(0, cut));
  write(dir / "1arbne.dat", bytes.substr(cut, (size - cut) / 2));
  write(dir / "kasse.dat", bytes.substr(cut + (size - cut) / 2));
  std::ostringstream out, err;
  const int status = vendrax::runCheckCommand({"--data", dir.string()}, out, err);
  if (status != 0 && status != 1) std::abort();
  if (!err.str().empty()) std::abort();
  std::string text = out.str();
  if (text.empty() || text.back() != '\n') std::abort();
  return 0;
}
