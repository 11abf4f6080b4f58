// English words in a text a user reads, outside what the system or a
// library says in parentheses and outside paths: the words a German message
// must not hold.
#pragma once

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax::test {

inline std::vector<std::string> englishWords(std::string_view text) {
  // Lower-case English words that no German sentence of the program uses
  // (German nouns start with a capital, so "Status" or "Archiv" pass).
  static const std::set<std::string> english = {
      "the",       "not",     "of",        "to",      "and",          "is",        "open",
      "read",      "write",   "file",      "files",   "folder",       "drive",     "set",
      "up",        "more",    "than",      "bytes",   "damaged",      "failed",    "cannot",
      "command",   "ended",   "with",      "status",  "link",         "symbolic",  "out",
      "directory", "regular", "rename",    "remove",  "replace",      "create",    "sync",
      "stat",      "backup",  "archive",   "error",   "unrecognized", "truncated", "input",
      "format",    "no",      "space",     "left",    "device",       "timeout",   "within",
      "stopped",   "takes",   "owned",     "another", "user",         "changed",   "during",
      "memory",    "found",   "rendering", "start",   "largest",      "journal"};
  std::string outside;
  int depth = 0;
  for (const char c : text) {
    if (c == '(') ++depth;
    if (depth == 0) outside += c;
    if (c == ')' && depth > 0) --depth;
  }
  // Names are no words: paths, options ("--drive-a"), file names
  // (".vendrax-journal", "vendrax.cfg") and setting keys ("drive_a").
  const auto isName = [](std::string token) {
    while (!token.empty() && std::string_view(",.;:!?").find(token.back()) != std::string::npos) {
      token.pop_back();
    }
    return token.find_first_of("/._-") != std::string::npos;
  };
  std::vector<std::string> found;
  std::size_t pos = 0;
  while (pos < outside.size()) {
    std::size_t end = outside.find_first_of(" \n", pos);
    if (end == std::string::npos) end = outside.size();
    const std::string token = outside.substr(pos, end - pos);
    pos = end + 1;
    if (isName(token)) continue;
    std::string word;
    for (const char c : token + " ") {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += c;
        continue;
      }
      if (english.count(word) != 0) found.push_back(word);
      word.clear();
    }
  }
  return found;
}

}  // namespace vendrax::test
