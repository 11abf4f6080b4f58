#include "session/run_environment.h"

#include <ctime>
#include <fstream>
#include <utility>

namespace vendrax {

namespace {

DriveMap drives;
std::filesystem::path logFile;

}  // namespace

void setDriveMap(DriveMap map) {
  drives = std::move(map);
}

const DriveMap& driveMap() {
  return drives;
}

void setRunLogFile(const std::filesystem::path& file) {
  logFile = file;
}

void logNote(std::string_view text) {
  if (logFile.empty()) return;
  std::ofstream log(logFile, std::ios::app);
  if (!log) return;
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  log << stamp << " " << text << "\n";
}

}  // namespace vendrax
