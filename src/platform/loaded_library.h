// A shared library loaded when it is first needed rather than at start, so
// that a start does not map it and the libraries it brings along.
#pragma once

namespace vendrax {

// It stays loaded for the rest of the run.
class LoadedLibrary {
 public:
  // Loads file (the loader's name of it, "libx.so.1"); a ProcessingError
  // that names the package to install, and what needs it, when it cannot.
  LoadedLibrary(const char* file, const char* package, const char* neededFor);
  // The address of a function of it; the same ProcessingError when it has
  // none of that name (a library too old).
  void* symbol(const char* name) const;

 private:
  [[noreturn]] void missing(const char* why) const;

  const char* file_;
  const char* package_;
  const char* neededFor_;
  void* handle_ = nullptr;
};

}  // namespace vendrax
