/*
 * Creates a uniquely named directory, reads and writes whole files in it byte for byte, and
 * deletes it at the end.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace vendrax::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vendrax-test-XXXXXX").string();
  // mkdtemp puts the real name into the string's own buffer, so pattern is usable as a path only
  // after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Deleting needs the owner's rights, which a test may have taken away. Errors go to ec, since an
  // exception leaving a destructor would end the program.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vendrax::test
