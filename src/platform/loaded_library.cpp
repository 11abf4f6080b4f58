/*
 * Opens a shared library and looks up its functions, with both steps reporting failure through
 * missing.
 */
#include "platform/loaded_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/errors.h"

namespace vendrax {

// The three texts are kept as bare pointers and must outlive the object, since symbol may still
// need them for its error.
LoadedLibrary::LoadedLibrary(const char* file, const char* package, const char* neededFor)
    : file_(file), package_(package), neededFor_(neededFor) {
  // RTLD_NOW makes unresolved functions fail here instead of at a later call.
  handle_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) missing(::dlerror());
}

void* LoadedLibrary::symbol(const char* name) const {
  void* address = ::dlsym(handle_, name);
  if (!address) missing(::dlerror());
  return address;
}

void LoadedLibrary::missing(const char* why) const {
  throw ProcessingError(errorcode::fileNotFound,
                        std::string("Die Programmbibliothek ") + file_ +
                            " fehlt oder ist zu alt (Meldung: " + (why ? why : "?") + ")",
                        file_,
                        std::string("Installieren Sie das Paket ") + package_ + "; es wird für " +
                            neededFor_ + " gebraucht.");
}

}  // namespace vendrax
