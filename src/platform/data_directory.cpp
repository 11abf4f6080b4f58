#include "platform/data_directory.h"

#include <system_error>

namespace vendrax {

namespace fs = std::filesystem;

namespace {

fs::path& dataDir() {
  static fs::path dir = ".";
  return dir;
}

}  // namespace

void setDataDirectory(const fs::path& dir) {
  dataDir() = dir.empty() ? fs::path(".") : dir;
}

const fs::path& dataDirectory() {
  return dataDir();
}

std::string shownPath(const fs::path& path) {
  std::error_code ec;
  const fs::path data = fs::absolute(dataDirectory(), ec).lexically_normal();
  const fs::path absolute = ec ? fs::path() : fs::absolute(path, ec).lexically_normal();
  if (ec) return path.string();
  const fs::path relative = absolute.lexically_relative(data);
  if (relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
}

}  // namespace vendrax
