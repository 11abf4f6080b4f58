#include "services/archive_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/errors.h"

namespace vendrax {

namespace {

// The library's name as the dynamic loader knows it, and its package.
constexpr const char* archiveLibraryName = "libarchive.so.13";
constexpr const char* archivePackageName = "libarchive13";

[[noreturn]] void libraryMissing(const char* name, const char* why) {
  throw ProcessingError(errorcode::fileNotFound,
                        std::string("Die Programmbibliothek ") + name +
                            " fehlt oder ist zu alt (Meldung: " + (why ? why : "?") + ")",
                        name,
                        std::string("Installieren Sie das Paket ") + archivePackageName +
                            ": Sicherung und Wiederherstellung brauchen es.");
}

}  // namespace

ArchiveLibrary loadArchiveLibrary(const char* name) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) libraryMissing(name, ::dlerror());
  ArchiveLibrary library;
#define VENDRAX_ARCHIVE_LOAD(function)                                                         \
  library.function = reinterpret_cast<decltype(library.function)>(::dlsym(handle, #function)); \
  if (!library.function) libraryMissing(name, ::dlerror());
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
