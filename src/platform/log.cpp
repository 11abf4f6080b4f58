/*
 * Opens the log afresh for each message and closes it on return, so no line waits in a buffer
 * between calls.
 */
#include "platform/log.h"

#include <ctime>
#include <fstream>

#include "platform/dos_files.h"

namespace vendrax {

void appendLog(std::string_view message) {
  std::ofstream log(dataDirectory() / "vendrax.log", std::ios::app);
  if (!log) return;
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  log << stamp << " " << message << "\n";
}

}  // namespace vendrax
