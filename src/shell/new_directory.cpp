#include "shell/new_directory.h"

namespace vendrax {

namespace fs = std::filesystem;

NewDirectory::NewDirectory(const fs::path& dir, std::error_code& ec) {
  ec.clear();
  dir_ = fs::absolute(dir, ec).lexically_normal();
  if (ec) return;
  if (!dir_.has_filename() && dir_.has_relative_path()) dir_ = dir_.parent_path();
  std::error_code probe;
  for (fs::path p = dir_; !p.empty() && !fs::exists(p, probe); p = p.parent_path()) {
    outermost_ = p;
    if (p == p.parent_path()) break;
  }
  // Also when it exists: a file of that name is an error.
  fs::create_directories(dir_, ec);
  if (ec) removeMade();
}

NewDirectory::~NewDirectory() {
  removeMade();
}

void NewDirectory::removeMade() {
  if (outermost_.empty()) return;
  std::error_code ec;
  for (fs::path p = dir_; fs::remove(p, ec) && p != outermost_; p = p.parent_path()) {
  }
  outermost_.clear();
}

}  // namespace vendrax
