/*
 * Turns a print stream into an A4 PDF by laying out its characters on a cell grid and drawing them
 * through cairo with a FreeType font. A stream reader calls the layout methods, which collect
 * neighbouring cells of the same look into one pending run. The run is drawn whenever look, line
 * or position changes, and it must be drawn before its page is closed. Both public entry points
 * share one template and differ only in how they feed input and where cairo's output callback puts
 * the bytes.
 */
#include "print/pdf_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "print/pdf_library.h"
#include "print/print_stream.h"

namespace vendrax {

namespace {

constexpr double pointsPerInch = 72.0;
constexpr double pointsPerMm = pointsPerInch / 25.4;
constexpr double pageWidth = 595.2756;  // A4, 210 x 297 mm
constexpr double pageHeight = 841.8898;
constexpr double minMargin = 8.0 * pointsPerMm;
// Lines at 6 per inch, scaled as 80 columns at 10 characters per inch
// would be to fit between margins of 8 mm.
constexpr double scale = (pageWidth - 2 * minMargin) / (80 * pointsPerInch / 10);
constexpr double linePitch = pointsPerInch / 6 * scale;
constexpr double unitPitch = linePitch / defaultLineSpacing;  // 1/216 inch
const int linesPerPage = static_cast<int>((pageHeight - 2 * minMargin) / linePitch);
const double top = (pageHeight - linesPerPage * linePitch) / 2;
const int pageUnits = linesPerPage * defaultLineSpacing;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { pdfLibrary().cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { pdfLibrary().cairo_destroy(c); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* o) const { pdfLibrary().cairo_font_options_destroy(o); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using FontOptions = std::unique_ptr<cairo_font_options_t, FontOptionsDeleter>;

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
  // The static local is filled by the first caller. If the lambda throws, the language leaves it
  // uninitialised and the next call tries again. On success neither the face nor the library is
  // released, because the cairo font face does not own them.
  static const MonoFont font = [] {
    MonoFont f;
    FT_Library library = nullptr;
    if (pdfLibrary().FT_Init_FreeType(&library) != 0) {
      throw ProcessingError(errorcode::illegalCall, "Die Schriftbibliothek FreeType startet nicht");
    }
    FT_Face ft = nullptr;
    for (const char* path : fontPaths) {
      if (pdfLibrary().FT_New_Face(library, path, 0, &ft) == 0) break;
      ft = nullptr;
    }
    if (!ft) {
      pdfLibrary().FT_Done_FreeType(library);
      throw ProcessingError(errorcode::fileNotFound, "Schrift DejaVuSansMono.ttf nicht gefunden",
                            "DejaVuSansMono.ttf",
                            "Die Schrift DejaVuSansMono.ttf fehlt: als root das Paket "
                            "fonts-dejavu-core installieren.");
    }
    const double em = ft->units_per_EM;
    // FreeType gives the descender as a negative number, so subtracting it adds its depth: 800 and
    // -200 at 1000 units per em give a height of 1.0.
    f.ascent = ft->ascender / em;
    f.height = (ft->ascender - ft->descender) / em;
    // Without scaling the advance comes in font units, hence the division by em. If the glyph does
    // not load, the default of 0.6 stays.
    if (pdfLibrary().FT_Load_Char(ft, 'M', FT_LOAD_NO_SCALE) == 0)
      f.advance = static_cast<double>(ft->glyph->advance.x) / em;
    for (std::size_t b = 0; b < 256; ++b) {
      const char32_t cp = cp437Glyphs[b];
      // A character the font lacks yields index 0, the font's glyph for missing characters, so the
      // cell stays occupied and the columns stay aligned.
      f.glyphs[b] = pdfLibrary().FT_Get_Char_Index(ft, cp);
      appendUtf8(f.utf8[b], cp);
    }
    f.face = pdfLibrary().cairo_ft_font_face_create_for_ft_face(ft, 0);
    return f;
  }();
  return font;
}

// The glyphs of one run of cells in one scaled font and style, placed cell
// by cell.
class Renderer : public PrintStreamLayout {
 public:
  Renderer(cairo_t* cr, const PdfPaper& paper)
      : cr_(cr),
        font_(monoFont()),
        left_(std::clamp(paper.leftMarginMm, 8.0, 100.0) * pointsPerMm),
        lineWidth_(pageWidth - left_ - minMargin),
        stamp_(paper.stamp),
        x_(left_) {
    pdfLibrary().cairo_set_font_face(cr_, font_.face);
    const FontOptions options(pdfLibrary().cairo_font_options_create());
    // Hinting would round metrics and outlines to a device grid, while the cells here have
    // fractional widths.
    pdfLibrary().cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pdfLibrary().cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    pdfLibrary().cairo_set_font_options(cr_, options.get());
    pdfLibrary().cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  void character(unsigned char byte, const PrintStyle& style) override {
    const double cell = cellWidth(style);
    // Wraps before placing the cell, so a double-width character in the last of 80 columns moves
    // to the next line whole. The tolerance absorbs the rounding of repeated additions to x_;
    // without it the 80th cell could wrap.
    if (x_ + cell > left_ + lineWidth_ + 1e-6) {
      flush();
      nextLine(spacing_);
      x_ = left_;
    }
    // Pitch, condensed and double width show up as a different cell width, the remaining
    // attributes through sameLook. A run therefore has one font matrix and one underline.
    if (!glyphs_.empty() && (cell != runCell_ || !sameLook(style))) flush();
    // Set only after the wrap above, since nextLine may have closed the page and cleared the flag.
    pageStarted_ = true;
    if (glyphs_.empty()) {
      runCell_ = cell;
      runStyle_ = style;
      runStart_ = x_;
    }
    const double baseline = top + y_ * unitPitch + font_.ascent * emHeight();
    glyphs_.push_back({font_.glyphs[byte], x_, baseline});
    const std::string& text = font_.utf8[byte];
    utf8_ += text;
    clusters_.push_back({static_cast<int>(text.size()), 1});
    // Trailing blanks stay in the run but are not drawn: after "AB" and two blanks shownGlyphs_ is
    // 2 while runEnd_ lies four cells on. Glyph and byte counts must advance together, because
    // cairo puts the context into an error state when the clusters do not cover exactly the text
    // and glyphs passed.
    if (byte != ' ') shownGlyphs_ = glyphs_.size();
    shownBytes_ = byte != ' ' ? utf8_.size() : shownBytes_;
    x_ += cell;
    runEnd_ = x_;
  }

  void carriageReturn() override {
    flush();
    x_ = left_;
  }

  void lineFeed(int spacing) override {
    flush();
    // A spacing of zero or less moves this one line but is not remembered, so later wraps still
    // advance by the last positive spacing. The column is kept; only carriageReturn, formFeed and
    // a wrap reset it.
    spacing_ = spacing > 0 ? spacing : spacing_;
    nextLine(spacing);
  }

  void formFeed() override {
    flush();
    // A page on which nothing has started is not output, so a form feed straight after a full
    // page, or a second one in a row, adds no blank page.
    if (pageStarted_) endPage();
    x_ = left_;
  }

  void tab(const PrintStyle& style) override {
    flush();
    const double cell = cellWidth(style);
    const double column = std::floor((x_ - left_) / cell + 1e-6);
    // Stops lie every 8 cells of the current width, and a tab on a stop goes to the next: column
    // 10 gives 16, and so does column 8.
    x_ = left_ + (std::floor(column / 8) + 1) * 8 * cell;
  }

  void backspace(const PrintStyle& style) override {
    flush();
    x_ = std::max(left_, x_ - cellWidth(style));
  }

  void finish() {
    flush();
    if (pageStarted_) endPage();
  }

  int pages() const { return pages_; }
  void emptyPage() { endPage(); }

 private:
  double cellWidth(const PrintStyle& style) const {
    // Pitch 10 gives 80 columns, or 130 condensed; 12 and 15 give 96 and 120. The columns always
    // share the line width, so a wider left margin narrows the characters. The pitch must not be
    // zero, as it becomes a divisor.
    const int columns = style.condensed ? 13 * style.pitch : 8 * style.pitch;
    const double normal = lineWidth_ / columns;
    return style.wide ? 2 * normal : normal;
  }

  bool sameLook(const PrintStyle& style) const {
    return style.bold == runStyle_.bold && style.italic == runStyle_.italic &&
           style.underline == runStyle_.underline;
  }

  // Cells are exactly one line pitch high, so box-drawing glyphs join.
  double emHeight() const { return linePitch / font_.height; }

  void showRun(double offset) {
    cairo_matrix_t m;
    // The horizontal scale makes the font's advance exactly one cell wide. As y grows downwards,
    // the negative shear leans the tops of italic letters to the right.
    pdfLibrary().cairo_matrix_init(&m, runCell_ / font_.advance, 0,
                                   runStyle_.italic ? -0.2 * emHeight() : 0, emHeight(), 0, 0);
    pdfLibrary().cairo_set_font_matrix(cr_, &m);
    pdfLibrary().cairo_save(cr_);
    pdfLibrary().cairo_translate(cr_, offset, 0);
    pdfLibrary().cairo_show_text_glyphs(cr_, utf8_.data(), static_cast<int>(shownBytes_),
                                        glyphs_.data(), static_cast<int>(shownGlyphs_),
                                        clusters_.data(), static_cast<int>(shownGlyphs_),
                                        cairo_text_cluster_flags_t(0));
    pdfLibrary().cairo_restore(cr_);
  }

  void flush() {
    if (shownGlyphs_ > 0) {
      showRun(0);
      // Bold as the printer does it: the same dots a little to the right.
      if (runStyle_.bold) showRun(0.25);
    }
    // The underline spans the whole run including blanks at its end, so it is drawn even when no
    // glyph was.
    if (runStyle_.underline && !glyphs_.empty()) {
      const double y = glyphs_.front().y + 0.15 * emHeight();
      pdfLibrary().cairo_set_line_width(cr_, 0.05 * emHeight());
      pdfLibrary().cairo_move_to(cr_, runStart_, y);
      pdfLibrary().cairo_line_to(cr_, runEnd_, y);
      pdfLibrary().cairo_stroke(cr_);
    }
    glyphs_.clear();
    clusters_.clear();
    utf8_.clear();
    shownGlyphs_ = 0;
    shownBytes_ = 0;
  }

  void nextLine(int spacing) {
    pageStarted_ = true;
    y_ += spacing;
    // The page ends as soon as another line of default height would not fit. With default spacing
    // the 68th feed reaches the last line, and the 69th closes the page.
    if (y_ + defaultLineSpacing > pageUnits) endPage();
  }

  // The stamp from the lower left to the upper right corner, over the text
  // and leaving it readable.
  void drawStamp() {
    if (stamp_.empty()) return;
    std::string glyphText;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    const double diagonal = std::hypot(pageWidth, pageHeight);
    // The stamp fills 80 percent of the diagonal whatever its length: nine characters get 91.7
    // points each. Each byte takes one cell, and x starts at minus half the total so that the text
    // is centred on the origin, which is moved to the middle of the page below.
    const double cell = 0.8 * diagonal / static_cast<double>(stamp_.size());
    double x = -cell * static_cast<double>(stamp_.size()) / 2;
    for (const char c : stamp_) {
      const auto byte = static_cast<unsigned char>(c);
      glyphs.push_back({font_.glyphs[byte], x, cell / 2});
      glyphText += font_.utf8[byte];
      clusters.push_back({static_cast<int>(font_.utf8[byte].size()), 1});
      x += cell;
    }
    pdfLibrary().cairo_save(cr_);
    pdfLibrary().cairo_translate(cr_, pageWidth / 2, pageHeight / 2);
    pdfLibrary().cairo_rotate(cr_, -std::atan2(pageHeight, pageWidth));
    cairo_matrix_t m;
    pdfLibrary().cairo_matrix_init(&m, cell / font_.advance, 0, 0, cell / font_.advance, 0, 0);
    pdfLibrary().cairo_set_font_matrix(cr_, &m);
    pdfLibrary().cairo_set_source_rgba(cr_, 0.5, 0.5, 0.5, 0.35);
    pdfLibrary().cairo_show_text_glyphs(cr_, glyphText.data(), static_cast<int>(glyphText.size()),
                                        glyphs.data(), static_cast<int>(glyphs.size()),
                                        clusters.data(), static_cast<int>(clusters.size()),
                                        cairo_text_cluster_flags_t(0));
    // Also brings back the opaque black source, without which the next page's text would be grey.
    pdfLibrary().cairo_restore(cr_);
  }

  void endPage() {
    // Must come before cairo_show_page, which emits the page, and after the text, which callers
    // have already flushed.
    drawStamp();
    pdfLibrary().cairo_show_page(cr_);
    ++pages_;
    y_ = 0;
    pageStarted_ = false;
  }

  cairo_t* cr_;
  const MonoFont& font_;
  const double left_;
  const double lineWidth_;
  const std::string stamp_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string utf8_;
  std::size_t shownGlyphs_ = 0;  // up to the last non-blank
  std::size_t shownBytes_ = 0;
  double runCell_ = 0;
  PrintStyle runStyle_;
  double runStart_ = 0;
  double runEnd_ = 0;
  double x_;
  int y_ = 0;  // from the top of the page, 1/216 inch
  int spacing_ = defaultLineSpacing;
  bool pageStarted_ = false;
  int pages_ = 0;
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto& out = *static_cast<std::ostream*>(closure);
  out.write(reinterpret_cast<const char*>(data), length);
  // The error status sticks to the surface, and renderPdf turns it into an exception at the end.
  return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Renders what read hands to the reader onto a PDF surface writing through
// write.
template <typename Feed>
void renderPdf(cairo_write_func_t write, void* closure, const PdfPaper& paper, Feed feed) {
  // The context is declared after the surface and so is destroyed first. Destroying an unfinished
  // surface can still call write, so closure must outlive this function even when feed throws.
  const Surface surface(
      pdfLibrary().cairo_pdf_surface_create_for_stream(write, closure, pageWidth, pageHeight));
  pdfLibrary().cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Vendrax");
  const Context cr(pdfLibrary().cairo_create(surface.get()));
  Renderer renderer(cr.get(), paper);
  PrintStreamReader reader(renderer);
  feed(reader);
  // The reader finishes first, so that whatever it still passes on lands on the last page before
  // the renderer closes it.
  reader.finish();
  renderer.finish();
  // A document needs a page, even an empty one.
  if (renderer.pages() == 0) renderer.emptyPage();
  // Cairo keeps the first error and ignores later drawing calls, so one check at the end covers
  // them all. The surface is checked after finishing, because that step writes the rest of the
  // file and can fail itself.
  const cairo_status_t status = pdfLibrary().cairo_status(cr.get());
  pdfLibrary().cairo_surface_finish(surface.get());
  const cairo_status_t finished = pdfLibrary().cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
    throw ProcessingError(errorcode::illegalCall,
                          std::string("Das PDF kann nicht erzeugt werden (Meldung: ") +
                              pdfLibrary().cairo_status_to_string(
                                  status != CAIRO_STATUS_SUCCESS ? status : finished) +
                              ")");
  }
}

}  // namespace

int pdfLinesPerPage() {
  return linesPerPage;
}

std::string renderPrintStreamPdf(std::string_view stream, const PdfPaper& paper) {
  std::string pdf;
  renderPdf(appendBytes, &pdf, paper, [&](PrintStreamReader& reader) { reader.read(stream); });
  return pdf;
}

void renderPrintStreamPdf(std::istream& in, std::ostream& out, const PdfPaper& paper) {
  renderPdf(writeBytes, &out, paper, [&](PrintStreamReader& reader) {
    std::vector<char> buffer(1 << 16);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read usually comes up short and sets the fail state, yet gcount still tells how
      // many bytes arrived, so they are passed on before the loop ends. Pieces end at arbitrary
      // bytes, so a control sequence can be split between two calls.
      reader.read(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
  });
}

}  // namespace vendrax
