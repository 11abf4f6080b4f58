// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <string>

namespace vendrax::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file with the given bytes.
  void write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file ("" when it does not exist).
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vendrax::test
