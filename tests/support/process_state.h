// Whether a process of the tests' own still runs, read from /proc.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace vendrax::test {

// True while the process exists and is no zombie: gone, or ended but not
// yet reaped, counts as no longer running.
inline bool processRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

}  // namespace vendrax::test
