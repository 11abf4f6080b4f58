// Text files as the DOS programs wrote them: lines ended by CR LF, where LF
// alone and CR alone also end a line, a last line without an end, and the
// end of the text at the first Ctrl+Z. The bytes (code page 437) are kept
// as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax {

// Reads the lines of a text one after another, so that a caller that stops
// early can keep the part it did not read.
class TextLineReader {
 public:
  explicit TextLineReader(std::string contents);

  // The next line without its end; false when the text has no more lines.
  bool next(std::string& line);
  bool atEnd() const { return pos_ >= end_; }
  // The unread lines as they stand in the file, from the start of the next
  // line up to the end of the text (the Ctrl+Z and what follows excluded).
  std::string_view rest() const;

 private:
  std::string text_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // the first Ctrl+Z, or the size
};

// Every line of a text.
std::vector<std::string> splitTextLines(std::string_view contents);

// The lines of the file found by its DOS name (without regard to case, in
// the data directory unless a directory is given); nullopt when there is no
// such file. A file that cannot be read raises a ProcessingError.
std::optional<std::vector<std::string>> readTextLines(std::string_view name);

// The lines, each followed by CR LF.
std::string joinTextLines(std::span<const std::string> lines);

}  // namespace vendrax
