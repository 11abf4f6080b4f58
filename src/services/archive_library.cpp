#include "services/archive_library.h"

#include "platform/loaded_library.h"

namespace vendrax {

namespace {

// The library's name as the dynamic loader knows it, and its package.
constexpr const char* archiveLibraryName = "libarchive.so.13";
constexpr const char* archivePackageName = "libarchive13";

}  // namespace

ArchiveLibrary loadArchiveLibrary(const char* name) {
  const LoadedLibrary loaded(name, archivePackageName, "die Sicherung und die Wiederherstellung");
  ArchiveLibrary library;
#define VENDRAX_ARCHIVE_LOAD(function) \
  library.function = reinterpret_cast<decltype(library.function)>(loaded.symbol(#function));
  VENDRAX_ARCHIVE_FUNCTIONS(VENDRAX_ARCHIVE_LOAD)
#undef VENDRAX_ARCHIVE_LOAD
  return library;
}

const ArchiveLibrary& archiveLibrary() {
  // Loaded once (a failed load is tried again at the next use) and kept for
  // the program's run.
  static const ArchiveLibrary library = loadArchiveLibrary(archiveLibraryName);
  return library;
}

}  // namespace vendrax
