#include "services/archive_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/errors.h"

namespace vendrax {

namespace {

// The library's name as the dynamic loader knows it, and its package.
constexpr const char* archiveLibraryName = "libarchive.so.13";
constexpr const char* archivePackageName = "libarchive13";

[[noreturn]] void libraryMissing(const char* why) {
  throw ProcessingError(errorcode::fileNotFound,
                        std::string("Die Programmbibliothek ") + archiveLibraryName +
                            " fehlt (Meldung: " + (why ? why : "?") + ")",
                        archiveLibraryName,
                        std::string("Installieren Sie das Paket ") + archivePackageName +
                            ": Sicherung und Wiederherstellung brauchen es.");
}

ArchiveLibrary load() {
  void* handle = ::dlopen(archiveLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) libraryMissing(::dlerror());
  ArchiveLibrary library;
#define VENDRAX_ARCHIVE_LOAD(name)                                                 \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name)); \
  if (!library.name) libraryMissing(::dlerror());
  VENDRAX_ARCHIVE_FUNCTIONS(VENDRAX_ARCHIVE_LOAD)
#undef VENDRAX_ARCHIVE_LOAD
  return library;
}

}  // namespace

const ArchiveLibrary& archiveLibrary() {
  // Loaded once (a failed load is tried again at the next use) and kept for
  // the program's run.
  static const ArchiveLibrary library = load();
  return library;
}

}  // namespace vendrax
