// Text files of lines (notes pad, index cards, configuration files of the
// DOS programs), read as the DOS program read them: a line ends at CR LF,
// at LF alone or at CR alone; a last line without an end counts; the text
// ends at the first Ctrl+Z (26). Bytes are kept as they are (code page 437).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax {

// The lines of a file's contents, without their line ends.
std::vector<std::string> splitTextLines(std::string_view contents);

// The lines of the file found by its DOS name (without regard to case, in
// the data directory unless a directory is given); nullopt when there is no
// such file. A file that cannot be read raises a ProcessingError.
std::optional<std::vector<std::string>> readTextLines(std::string_view name);

}  // namespace vendrax
