#include "print/pdf_library.h"

#include "platform/loaded_library.h"

namespace vendrax {

namespace {

constexpr const char* neededFor = "die Ausgabe als PDF";

PdfLibrary load() {
  const LoadedLibrary cairo("libcairo.so.2", "libcairo2", neededFor);
  const LoadedLibrary freetype("libfreetype.so.6", "libfreetype6", neededFor);
  PdfLibrary library;
#define VENDRAX_PDF_LOAD_FROM(from, function) \
  library.function = reinterpret_cast<decltype(library.function)>(from.symbol(#function));
#define VENDRAX_CAIRO_LOAD(function) VENDRAX_PDF_LOAD_FROM(cairo, function)
#define VENDRAX_FREETYPE_LOAD(function) VENDRAX_PDF_LOAD_FROM(freetype, function)
  VENDRAX_CAIRO_FUNCTIONS(VENDRAX_CAIRO_LOAD)
  VENDRAX_FREETYPE_FUNCTIONS(VENDRAX_FREETYPE_LOAD)
#undef VENDRAX_CAIRO_LOAD
#undef VENDRAX_FREETYPE_LOAD
#undef VENDRAX_PDF_LOAD_FROM
  return library;
}

}  // namespace

const PdfLibrary& pdfLibrary() {
  // Loaded once (a failed load is tried again at the next use) and kept for
  // the program's run.
  static const PdfLibrary library = load();
  return library;
}

}  // namespace vendrax
