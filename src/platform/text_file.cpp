/*
 * Splits text into lines and joins lines back into text. The reader fixes the end of the text
 * once, when built, and then only moves its position forward, so the unread part can be taken at
 * any point between two lines. The splitting functions simply run such a reader to its end.
 */
#include "platform/text_file.h"

#include <utility>

#include "platform/dos_files.h"

namespace vendrax {

namespace {
constexpr char endOfText = 26;  // Ctrl+Z
}  // namespace

TextLineReader::TextLineReader(std::string contents) : text_(std::move(contents)) {
  end_ = text_.find(endOfText);
  if (end_ == std::string::npos) end_ = text_.size();
}

bool TextLineReader::next(std::string& line) {
  if (atEnd()) return false;
  const std::size_t stop = text_.find_first_of("\r\n", pos_);
  // A line end found behind the Ctrl+Z does not count: the last line stops at end_.
  if (stop == std::string::npos || stop >= end_) {
    line = text_.substr(pos_, end_ - pos_);
    pos_ = end_;
    return true;
  }
  line = text_.substr(pos_, stop - pos_);
  pos_ = stop + 1;
  // CR LF is one line end.
  if (text_[stop] == '\r' && pos_ < end_ && text_[pos_] == '\n') ++pos_;
  return true;
}

std::string_view TextLineReader::rest() const {
  return std::string_view(text_).substr(pos_, end_ - pos_);
}

std::vector<std::string> splitTextLines(std::string_view contents) {
  TextLineReader reader{std::string(contents)};
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

std::string joinTextLines(std::span<const std::string> lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::optional<std::vector<std::string>> readTextLines(std::string_view name) {
  const auto contents = readWholeFile(name);
  if (!contents) return std::nullopt;
  // An empty file gives an empty list, not nullopt.
  return splitTextLines(*contents);
}

}  // namespace vendrax
