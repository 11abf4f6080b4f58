/*
 * Drains a shell command's pipe block by block into one string.
 */
#include "support/command_output.h"

#include <cstdio>

namespace vendrax::test {

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  // The exit status is not reported; a failed command yields whatever it printed.
  return out;
}

}  // namespace vendrax::test
