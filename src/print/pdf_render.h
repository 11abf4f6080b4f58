// A print stream rendered as a PDF document, as a printer of the old kind
// would have put it on A4 paper: a fixed cell grid of 6 lines per inch and
// 80 columns at 10 characters per inch between a left binding margin (20 mm
// unless set otherwise, where a filing punch goes) and 8 mm on the right,
// the characters narrowed to fit; 130 columns in condensed print, 96 and
// 120 at 12 and 15 characters per inch, double width, bold, italic and
// underline as the stream's codes say (print/print_stream.h), a new page at
// code 12 and when a page is full. Lines longer than the paper continue on
// the next line. Text in DejaVu Sans Mono, embedded once; it can be
// extracted.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace vendrax {

inline constexpr int defaultPdfLeftMarginMm = 20;

struct PdfPaper {
  double leftMarginMm = defaultPdfLeftMarginMm;  // 8 to 100
  // A word printed large and grey across every page ("VERWORFEN"), in
  // ASCII; none when empty.
  std::string stamp;
};

// Lines a page holds.
int pdfLinesPerPage();

// The PDF file's bytes for a code page 437 print stream. A missing font
// raises a ProcessingError.
std::string renderPrintStreamPdf(std::string_view stream, const PdfPaper& paper = {});

// The same for a stream of any size: read piece by piece from in, the PDF
// written to out page by page, so that memory stays bounded. A failure to
// write raises a ProcessingError.
void renderPrintStreamPdf(std::istream& in, std::ostream& out, const PdfPaper& paper = {});

}  // namespace vendrax
