/*
 * Decides whether a path may be written in a read-only run and where such a run can put its own
 * files instead. The refuse functions end in isReadOnlyPath, which compares resolved paths, and
 * throw before anything is opened. The folder functions rely on environment variables and return
 * an empty path when none is usable.
 */
#include "platform/read_only.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/data_directory.h"
#include "platform/directory_index.h"
#include "platform/errors.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// The folder named by an environment variable, when it is an absolute path.
fs::path fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // A relative value is ignored like an unset one, since it would depend on the current directory.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

// An empty result means that no obstacle was found, which includes the case that statvfs itself
// fails.
std::string unwritableReason(const fs::path& dir) {
  struct statvfs vfs;
  if (::statvfs(dir.c_str(), &vfs) != 0) return {};
  if ((vfs.f_flag & ST_RDONLY) != 0) {
    return readOnlyMediumReason;
  }
  // Other errors, such as a missing directory, are not taken as a lack of rights.
  if (::access(dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    return "in das Datenverzeichnis darf dieser Benutzer nicht schreiben";
  }
  return {};
}

// Symbolic links and ".." are resolved first, so a detour into the data directory is recognised.
// If a path cannot be resolved, the answer is true and the write is refused.
bool isReadOnlyPath(const fs::path& path) {
  if (!isReadOnlyRun()) return false;
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(dataDirectory(), ec);
  if (ec) return true;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return true;
  auto d = dir.begin();
  auto t = target.begin();
  // Comparing whole components keeps /data2/x from counting as inside /data, which a plain text
  // prefix would do. The empty component that a trailing slash leaves ends the comparison.
  for (; d != dir.end() && !d->empty(); ++d, ++t) {
    if (t == target.end() || *t != *d) return false;
  }
  return true;
}

void refuseReadOnlyWrite(const fs::path& path) {
  if (!isReadOnlyPath(path)) return;
  throw ProcessingError(
      errorcode::permissionDenied,
      "Nur lesen: " + path.string() + " wird nicht geschrieben (" + readOnlyReason() + ")",
      path.string(),
      "Nur lesen: " + readOnlyReason() + "; ins Datenverzeichnis wird nichts geschrieben.");
}

// A read-only run writes nothing into the data directory: every write of
// a name there is refused before it starts.
void refuseReadOnlyName(std::string_view name) {
  if (!isReadOnlyRun()) return;
  std::string_view last;
  const fs::path dir = resolveDirectory(name, last);
  refuseReadOnlyWrite(dir / std::string(last));
}

// XDG_STATE_HOME wins over HOME; with just HOME=/home/user the result is
// /home/user/.local/state/vendrax.
fs::path stateFolder() {
  if (fs::path state = fromEnvironment("XDG_STATE_HOME"); !state.empty()) return state / "vendrax";
  if (fs::path home = fromEnvironment("HOME"); !home.empty()) {
    return home / ".local" / "state" / "vendrax";
  }
  return {};
}

fs::path defaultReadOnlyPrintFolder() {
  const fs::path home = fromEnvironment("HOME");
  return home.empty() ? fs::path() : home / "vendrax-druck";
}

}  // namespace vendrax
