// The directory index against the directory itself: changes made by the
// program and by others in any order, watched or not, and every lookup
// must find what a listing of the directory finds at that moment; a read
// must reach that file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace fs = std::filesystem;
using namespace vendrax;

namespace {

const char* const names[8] = {"a.dat",    "A.DAT",    "A.dat", "kk01.kkm",
                              "KK01.KKM", "Kk02.kkm", "b",     "B"};

const fs::path& directory() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "vendrax-index-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The file a name resolves to by the rules: the exact spelling, else the
// first regular file in byte order whose name equals it without case; with
// anyEntry, the entry of any kind (a folder) where there is no such file.
std::optional<fs::path> expected(const std::string& name, bool anyEntry = false) {
  std::optional<std::string> best;
  for (const auto& e : fs::directory_iterator(directory())) {
    const std::string real = e.path().filename().string();
    const bool same = real.size() == name.size() &&
                      std::equal(real.begin(), real.end(), name.begin(),
                                 [](char a, char b) { return lower(a) == lower(b); });
    if (!same || (!anyEntry && !e.is_regular_file())) continue;
    if (!best || real == name || (*best != name && real < *best)) best = real;
  }
  if (!best) return std::nullopt;
  return directory() / *best;
}

std::vector<std::string> maskNames(const std::string& mask) {
  std::vector<std::string> out;
  for (const auto& e : findDosFiles(mask)) out.push_back(e.path.filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> expectedMask() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(directory())) {
    std::string real = e.path().filename().string();
    std::string low = real;
    std::transform(low.begin(), low.end(), low.begin(), lower);
    if (low.size() > 4 && low.ends_with(".kkm") && e.is_regular_file()) out.push_back(real);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setDataDirectory(directory());
  for (const auto& e : fs::directory_iterator(directory())) fs::remove(e.path());
  allowDirectoryWatches(size > 0 && (data[0] & 1));
  auto scope = std::make_unique<DirectoryIndexScope>();
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const std::string name = names[data[i] & 7];
    const std::string other = names[data[i + 1] & 7];
    const fs::path path = directory() / name;
    try {
      switch ((data[i] >> 3) & 7) {
        case 0:
          if (data[i + 1] & 0x80) {
            fs::create_directory(path);  // a folder named like a file
          } else {
            std::ofstream(path) << "o" << name;
          }
          break;
        case 1:
          fs::remove(path);
          break;
        case 2: {
          std::error_code ec;
          fs::rename(path, directory() / other, ec);
          break;
        }
        case 3:
          replaceFileAtomically(name, "p" + name);
          break;
        case 4:
          for (const auto& e : findDosFiles(name)) removeDosFile(e);
          break;
        case 5:
          writeRecord(name, 1, "r");
          break;
        case 6: {
          // The scratch file lands in the file the name resolves to: never a
          // second spelling beside it.
          const std::optional<fs::path> before = expected(name);
          writeScratchFile(name, "s" + name);
          if (before && expected(name) != before) std::abort();
          if (std::ifstream(expected(name).value_or(path)).get() != 's') std::abort();
          break;
        }
        case 7:
          scope.reset();  // the next action
          scope = std::make_unique<DirectoryIndexScope>();
          break;
      }
    } catch (const std::exception&) {
      // A name taken in another case may refuse the change; the lookups
      // below must still agree with the directory.
    }
    if (findDosFile(other) != expected(other)) std::abort();
    // A read reaches the same file, or finds none.
    try {
      const std::optional<std::string> read = readWholeFile(other);
      const std::optional<fs::path> file = expected(other);
      if (read.has_value() != file.has_value()) std::abort();
      if (file && std::ifstream(*file).get() != (read->empty() ? EOF : (*read)[0])) std::abort();
    } catch (const std::exception&) {
      // Not a regular file under that name: refused, as it must be.
      if (expected(other)) std::abort();
    }
    const std::optional<fs::path> taken = expected(other);
    if (resolveDosFile(other) !=
        (taken ? *taken : expected(other, true).value_or(directory() / other))) {
      std::abort();
    }
    if (maskNames("*.kkm") != expectedMask()) std::abort();
    // A read reaches the file the lookup finds, the quick way or not.
    const std::optional<fs::path> file = expected(other);
    std::optional<std::string> contents;
    if (file) {
      std::ifstream in(*file, std::ios::binary);
      contents = std::string(std::istreambuf_iterator<char>(in), {});
    }
    if (readRegularFile(other) != contents) std::abort();
  }
  return 0;
}
