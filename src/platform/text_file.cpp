#include "platform/text_file.h"

#include "platform/dos_files.h"

namespace vendrax {

std::vector<std::string> splitTextLines(std::string_view contents) {
  if (const auto eof = contents.find('\x1A'); eof != std::string_view::npos) {
    contents = contents.substr(0, eof);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const char c = contents[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(contents.substr(start, i - start));
    if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < contents.size()) lines.emplace_back(contents.substr(start));
  return lines;
}

std::optional<std::vector<std::string>> readTextLines(std::string_view name) {
  const auto contents = readWholeFile(name);
  if (!contents) return std::nullopt;
  return splitTextLines(*contents);
}

}  // namespace vendrax
