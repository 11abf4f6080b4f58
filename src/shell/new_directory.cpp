#include "shell/new_directory.h"

#include <unistd.h>

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// Nothing of that name, not even a link; a name too long for the system
// cannot be there either. Any other name that cannot be looked at counts
// as there, so that it is never removed.
bool missing(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::not_found ||
         ec == std::errc::filename_too_long;
}

}  // namespace

NewDirectory::NewDirectory(const fs::path& dir, std::error_code& ec) {
  ec.clear();
  // The folders as the system finds them: through the links of the part
  // that exists, as mkdir would go.
  dir_ = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) return;
  if (!dir_.has_filename() && dir_.has_relative_path()) dir_ = dir_.parent_path();
  for (fs::path p = dir_; !p.empty() && missing(p); p = p.parent_path()) {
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
  // rmdir only: an empty folder goes, never a file or a link put in its
  // place; a folder the failure did not get to is passed over.
  for (fs::path p = dir_;; p = p.parent_path()) {
    if (::rmdir(p.c_str()) != 0 && !missing(p)) break;
    if (p == outermost_ || p == p.parent_path()) break;
  }
  outermost_.clear();
}

}  // namespace vendrax
