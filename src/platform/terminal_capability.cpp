/*
 * Looks up terminfo strings and strips their delay marks, so that they can go out through a plain
 * write loop instead of the library's tputs.
 */
#include "platform/terminal_capability.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vendrax {

std::string withoutPadding(std::string code) {
  for (std::size_t at = code.find("$<"); at != std::string::npos; at = code.find("$<", at)) {
    const std::size_t end = code.find('>', at);
    if (end == std::string::npos || code.find_first_not_of("0123456789.*/", at + 2) != end) {
      at += 2;
      continue;
    }
    // at stays put, since the rest moves up: "a$<5>b" becomes "ab" and the search resumes at "b".
    code.erase(at, end - at + 1);
  }
  return code;
}

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr returns -1 for a name that is no string capability, null for an absent one.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return withoutPadding(s);
}

void writeToTerminal(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing left to tell it
    // A write may take only part of the bytes.
    done += static_cast<std::size_t>(n);
  }
}

bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace vendrax
