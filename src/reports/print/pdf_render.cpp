/*
 * Turns a code page 437 byte stream into a PDF held in memory. The stream is walked byte by byte
 * with a pen position, the print mode and a run of pending glyphs; printable bytes join the run,
 * and a code that changes line, page or print mode draws the run first. Cell sizes and margins
 * derive from the A4 page, and the font's metrics, read on first use, are stretched to fit the
 * cells. Cairo passes its output to a callback that appends it to the result, which is complete
 * only once the surface is finished.
 */
#include "print/pdf_render.h"

#include <array>
#include <cmath>
#include <vector>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/cp437.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

constexpr double pointsPerInch = 72.0;
constexpr double pageWidth = 595.2756;  // A4, 210 x 297 mm
constexpr double pageHeight = 841.8898;
constexpr double minMargin = 8.0 / 25.4 * pointsPerInch;
// 80 columns at 10 characters per inch, shrunk to the printable width.
constexpr double scale = (pageWidth - 2 * minMargin) / (80 * pointsPerInch / 10);
// Comes to 549.92 points, so a cell is 6.87 points wide in normal print and 4.23 in condensed.
constexpr double lineWidth = 80 * pointsPerInch / 10 * scale;
constexpr double linePitch = pointsPerInch / 6 * scale;
constexpr double left = (pageWidth - lineWidth) / 2;
// The cast drops the partial line: 796.54 / 11.457 is 69.5, so a page holds 69 lines, and top
// centres them with about 25.7 points above and below.
const int linesPerPage = static_cast<int>((pageHeight - 2 * minMargin) / linePitch);
const double top = (pageHeight - linesPerPage * linePitch) / 2;

const char* const fontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/local/share/fonts/DejaVuSansMono.ttf",
};

// The font, loaded once for the run: cairo keeps using the FreeType face
// for as long as the font face lives.
struct MonoFont {
  cairo_font_face_t* face = nullptr;
  std::array<unsigned long, 256> glyphs{};  // glyph index of each byte
  std::array<std::string, 256> utf8;        // its text for extraction
  double advance = 0.6;                     // advance width in em
  double ascent = 0.8;                      // in em
  double height = 1.0;                      // ascent + descent in em
};

const MonoFont& monoFont() {
  // An exception leaves the static uninitialised, so the next call tries again. After success the
  // FreeType library stays open too, because the face belongs to it.
  static const MonoFont font = [] {
    MonoFont f;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
      throw ProcessingError(errorcode::illegalCall, "FreeType cannot start");
    }
    FT_Face ft = nullptr;
    for (const char* path : fontPaths) {
      if (FT_New_Face(library, path, 0, &ft) == 0) break;
      // Resets the handle so that the check after the loop sees null when no path could be opened.
      ft = nullptr;
    }
    if (!ft) {
      FT_Done_FreeType(library);
      throw ProcessingError(errorcode::fileNotFound,
                            "font DejaVuSansMono.ttf not found (package fonts-dejavu-core)");
    }
    const double em = ft->units_per_EM;
    f.ascent = ft->ascender / em;
    // The descender is negative below the baseline, so subtracting it adds its depth.
    f.height = (ft->ascender - ft->descender) / em;
    // Unscaled loading gives the advance in font units, hence the division by em. One letter
    // stands for all in a monospaced font; if it fails to load, the default of 0.6 stays.
    if (FT_Load_Char(ft, 'M', FT_LOAD_NO_SCALE) == 0)
      f.advance = static_cast<double>(ft->glyph->advance.x) / em;
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = cp437Glyphs[b];
      f.glyphs[b] = FT_Get_Char_Index(ft, cp);
      appendUtf8(f.utf8[b], cp);
    }
    f.face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    return f;
  }();
  return font;
}

// The glyphs of one line in one scaled font, placed cell by cell.
class Renderer {
 public:
  explicit Renderer(cairo_t* cr) : cr_(cr), font_(monoFont()) {
    cairo_set_font_face(cr_, font_.face);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting would round metrics and outlines to a pixel grid, while the cells here have
    // fractional sizes.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  void render(std::string_view stream) {
    for (std::size_t i = 0; i < stream.size(); ++i) {
      const auto byte = static_cast<unsigned char>(stream[i]);
      switch (byte) {
        case '\r':
          flush();
          x_ = left;
          break;
        case '\n':
          flush();
          // Double width ends here but condensed print carries on. x_ stays too: without a
          // carriage return the text continues in the same column one line down.
          wide_ = false;
          nextLine();
          break;
        case 12:
          flush();
          // A form feed directly after a page that has just filled up adds no blank page.
          if (pageStarted_) endPage();
          x_ = left;
          break;
        case 14:
          flush();
          wide_ = true;
          break;
        case 20:  // ends double width early
          flush();
          wide_ = false;
          break;
        case 15:
          flush();
          condensed_ = true;
          break;
        case 18:
          flush();
          condensed_ = false;
          break;
        case '\t': {
          // Tab stops lie every 8 cells of the current width: column 3 goes to 8, and column 8 to
          // 16. The small addend keeps rounding errors from dropping a column.
          const double cell = cellWidth();
          const double column = std::floor((x_ - left) / cell + 1e-6);
          x_ = left + (std::floor(column / 8) + 1) * 8 * cell;
          break;
        }
        case '\b':
          // No flush is needed, as each glyph carries its own position; the next character
          // overprints the previous one.
          x_ = std::max(left, x_ - cellWidth());
          break;
        default:
          if (byte >= 32) put(byte);
          break;
      }
    }
    flush();
    if (pageStarted_) endPage();
  }

  int pages() const { return pages_; }

 private:
  double cellWidth() const {
    const double normal = lineWidth / (condensed_ ? 130 : 80);
    return wide_ ? 2 * normal : normal;
  }

  void put(unsigned char byte) {
    const double cell = cellWidth();
    // The tolerance lets the 80th or 130th cell fit despite rounding. The run is drawn before
    // nextLine(), which may end the page it belongs to.
    if (x_ + cell > left + lineWidth + 1e-6) {
      flush();
      nextLine();
      x_ = left;
    }
    pageStarted_ = true;
    // One font matrix serves the whole run, so a mode change must flush before the cell width
    // changes.
    if (glyphs_.empty()) runCell_ = cell;
    const double baseline = top + line_ * linePitch + font_.ascent * emHeight();
    glyphs_.push_back({font_.glyphs[byte], x_, baseline});
    const std::string& text = font_.utf8[byte];
    utf8_ += text;
    clusters_.push_back({static_cast<int>(text.size()), 1});
    // Trailing blanks stay outside the shown counts: "AB  " draws two glyphs, and a run of blanks
    // draws nothing.
    if (byte != ' ') shownGlyphs_ = glyphs_.size();
    shownBytes_ = byte != ' ' ? utf8_.size() : shownBytes_;
    x_ += cell;
  }

  // Cells are exactly one line pitch high, so box-drawing glyphs join.
  double emHeight() const { return linePitch / font_.height; }

  void flush() {
    if (shownGlyphs_ > 0) {
      cairo_matrix_t m;
      // Stretches the font so that its advance equals the cell: 6.87 points at 0.6 em gives a
      // horizontal size of about 11.46.
      cairo_matrix_init_scale(&m, runCell_ / font_.advance, emHeight());
      cairo_set_font_matrix(cr_, &m);
      // Each byte makes one glyph and one cluster, so shownGlyphs_ counts both. The clusters tie
      // the glyphs to their UTF-8 text for extraction.
      cairo_show_text_glyphs(cr_, utf8_.data(), static_cast<int>(shownBytes_), glyphs_.data(),
                             static_cast<int>(shownGlyphs_), clusters_.data(),
                             static_cast<int>(shownGlyphs_), cairo_text_cluster_flags_t(0));
    }
    glyphs_.clear();
    clusters_.clear();
    utf8_.clear();
    shownGlyphs_ = 0;
    shownBytes_ = 0;
  }

  void nextLine() {
    // Set before the line count is tested, because endPage() clears it again; blank lines alone
    // thus make a page.
    pageStarted_ = true;
    if (++line_ >= linesPerPage) endPage();
  }

  void endPage() {
    cairo_show_page(cr_);
    ++pages_;
    line_ = 0;
    pageStarted_ = false;
  }

  cairo_t* cr_;
  const MonoFont& font_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string utf8_;
  std::size_t shownGlyphs_ = 0;  // up to the last non-blank
  std::size_t shownBytes_ = 0;
  double runCell_ = 0;
  double x_ = left;
  int line_ = 0;
  bool pageStarted_ = false;
  bool condensed_ = false;
  bool wide_ = false;
  int pages_ = 0;
};

// Cairo calls this with successive pieces of the file; closure is the result string, which must
// outlive the surface.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

int pdfLinesPerPage() {
  return linesPerPage;
}

std::string renderPrintStreamPdf(std::string_view stream) {
  std::string pdf;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendBytes, &pdf, pageWidth, pageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Vendrax");
  cairo_t* cr = cairo_create(surface);
  int pages = 0;
  try {
    Renderer renderer(cr);
    renderer.render(stream);
    pages = renderer.pages();
  } catch (...) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    throw;
  }
  // A document needs a page, even an empty one.
  if (pages == 0) cairo_show_page(cr);
  // Cairo keeps the first error of a context, so one check covers all the drawing, but it must be
  // read before the context is destroyed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Writes out the rest of the document, so the surface's status and the string are final only
  // after this.
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
    throw ProcessingError(
        errorcode::illegalCall,
        std::string("PDF rendering failed: ") +
            cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : finished));
  }
  return pdf;
}

}  // namespace vendrax
