// The PDF libraries (cairo and FreeType), loaded on first use: only PDF
// output needs them, and the program starts faster without them and the
// libraries they bring along.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace vendrax {

// The functions of each library that the PDF renderer calls.
#define VENDRAX_CAIRO_FUNCTIONS(X)         \
  X(cairo_create)                          \
  X(cairo_destroy)                         \
  X(cairo_font_options_create)             \
  X(cairo_font_options_destroy)            \
  X(cairo_font_options_set_hint_metrics)   \
  X(cairo_font_options_set_hint_style)     \
  X(cairo_ft_font_face_create_for_ft_face) \
  X(cairo_line_to)                         \
  X(cairo_matrix_init)                     \
  X(cairo_move_to)                         \
  X(cairo_pdf_surface_create_for_stream)   \
  X(cairo_pdf_surface_set_metadata)        \
  X(cairo_restore)                         \
  X(cairo_rotate)                          \
  X(cairo_save)                            \
  X(cairo_set_font_face)                   \
  X(cairo_set_font_matrix)                 \
  X(cairo_set_font_options)                \
  X(cairo_set_line_width)                  \
  X(cairo_set_source_rgb)                  \
  X(cairo_set_source_rgba)                 \
  X(cairo_show_page)                       \
  X(cairo_show_text_glyphs)                \
  X(cairo_status)                          \
  X(cairo_status_to_string)                \
  X(cairo_stroke)                          \
  X(cairo_surface_destroy)                 \
  X(cairo_surface_finish)                  \
  X(cairo_surface_status)                  \
  X(cairo_translate)
#define VENDRAX_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_FreeType)                 \
  X(FT_Get_Char_Index)                \
  X(FT_Init_FreeType)                 \
  X(FT_Load_Char)                     \
  X(FT_New_Face)

struct PdfLibrary {
#define VENDRAX_PDF_POINTER(name) decltype(&::name) name = nullptr;
  VENDRAX_CAIRO_FUNCTIONS(VENDRAX_PDF_POINTER)
  VENDRAX_FREETYPE_FUNCTIONS(VENDRAX_PDF_POINTER)
#undef VENDRAX_PDF_POINTER
};

// The loaded libraries; a ProcessingError that says what to install when
// one is missing.
const PdfLibrary& pdfLibrary();

}  // namespace vendrax
