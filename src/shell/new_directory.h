// A directory that a command makes when it is missing, with the folders on
// the way to it, and removes again unless the command keeps it: nothing of
// a refused or failed command stays behind.
#pragma once

#include <filesystem>
#include <system_error>

namespace vendrax {

class NewDirectory {
 public:
  // Makes dir when it is missing; ec says why it could not be made, and
  // then nothing of it is left.
  NewDirectory(const std::filesystem::path& dir, std::error_code& ec);
  // Unless kept: removes the folders made, innermost first, each only
  // while it is empty; a name that was there before is never touched.
  ~NewDirectory();
  NewDirectory(const NewDirectory&) = delete;
  NewDirectory& operator=(const NewDirectory&) = delete;

  // The command is done: what was made stays.
  void keep() { outermost_.clear(); }

 private:
  void removeMade();

  std::filesystem::path dir_;        // absolute, links resolved, without a final "/"
  std::filesystem::path outermost_;  // the outermost folder made; empty: none, or kept
};

}  // namespace vendrax
