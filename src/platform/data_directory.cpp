/*
 * Keeps the run's directory and read-only reason in one process-wide object, and shortens paths
 * against that directory by their text alone, resolving no links.
 */
#include "platform/data_directory.h"

#include <system_error>
#include <utility>

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// The directory and the reason a run does not write it (empty: it does).
struct RunDirectory {
  fs::path dir = ".";
  std::string readOnlyReason;
};

RunDirectory& runDirectory() {
  // Built at the first call, so static initializers elsewhere can use it too.
  static RunDirectory run;
  return run;
}

fs::path& dataDir() {
  return runDirectory().dir;
}

}  // namespace

void setDataDirectory(const fs::path& dir) {
  dataDir() = dir.empty() ? fs::path(".") : dir;
}

const fs::path& dataDirectory() {
  return dataDir();
}

void setReadOnlyRun(std::string reason) {
  runDirectory().readOnlyReason = std::move(reason);
}

bool isReadOnlyRun() {
  return !runDirectory().readOnlyReason.empty();
}

const std::string& readOnlyReason() {
  return runDirectory().readOnlyReason;
}

std::string shownPath(const fs::path& path) {
  std::error_code ec;
  const fs::path data = fs::absolute(dataDirectory(), ec).lexically_normal();
  // Skipped after a failure: a second call would clear ec and hide it.
  const fs::path absolute = ec ? fs::path() : fs::absolute(path, ec).lexically_normal();
  if (ec) return path.string();
  const fs::path relative = absolute.lexically_relative(data);
  // With data directory /d, /d/A.DAT shows as A.DAT; /e/A.DAT gives ../e/A.DAT and stays as passed
  // in.
  if (relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
}

}  // namespace vendrax
