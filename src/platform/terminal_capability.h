// What the terminal console asks of the terminal's description and how it
// writes to the terminal itself, shared by its parts.
#pragma once

#include <string>

namespace vendrax {

// A capability without its padding ("$<5>"): the delays of old terminals
// are the library's business, and a pseudo-terminal needs none.
std::string withoutPadding(std::string code);

// A string capability of the terminal, or "" when it has none.
std::string capability(const char* name);

// Writes bytes to the terminal; a terminal that is gone is left alone.
void writeToTerminal(int fd, const std::string& bytes);

// True when the environment variable is set to anything but "".
bool envSet(const char* name);

}  // namespace vendrax
