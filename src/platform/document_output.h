// The file a command-line tool writes a document to, as the user named it
// with --output: "-" is standard output; otherwise only a new name or a
// regular file, which is replaced all or nothing when the document is
// complete (a temporary file beside it, flushed to disk, renamed over it;
// the old file keeps its rights). A device, a FIFO, a folder, a socket and a
// symbolic link are refused before anything is written and are never
// replaced: a link could lead a write anywhere (another user's file, a
// device behind /proc/self/fd), and its target can be named instead.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

namespace vendrax {

// --output names something that is no file to replace: the German message
// for the user; the tools end with status 2.
class OutputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name that stands for standard output.
inline constexpr const char* standardOutputName = "-";

// The target as a message names it: "die Standardausgabe" for "-".
std::string shownOutputName(const std::filesystem::path& target);

class DocumentOutput {
 public:
  // Checks target and opens the temporary file. Raises OutputRefused for a
  // target that is refused, a ProcessingError when no file can be made
  // beside it. Stale temporary files of the program in that folder go
  // first.
  DocumentOutput(const std::filesystem::path& target, std::ostream& standardOutput);
  // Without commit, the temporary file is removed: the target stays as it was.
  ~DocumentOutput();
  DocumentOutput(const DocumentOutput&) = delete;
  DocumentOutput& operator=(const DocumentOutput&) = delete;

  // Where the document is written.
  std::ostream& stream();
  bool toStandardOutput() const;

  // Flushes the document to disk and puts it in place of the target,
  // checking again that the target is still a regular file or missing.
  // Raises a ProcessingError (or OutputRefused) on failure.
  void commit();

 private:
  struct File;
  std::unique_ptr<File> file_;
  std::ostream* standardOutput_;
};

}  // namespace vendrax
