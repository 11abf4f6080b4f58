// A print stream rendered as a PDF document, as a printer of the old kind
// would have put it on A4 paper: a fixed cell grid of 6 lines per inch and
// 10 characters per inch for 80 columns (scaled to fit with margins of at
// least 8 mm), 130 columns in condensed print (code 15, back with 18),
// double width from code 14 to the end of its line, a new page at code 12
// and when a page is full. Lines longer than the paper continue on the next
// line. Text in DejaVu Sans Mono, embedded once; it can be extracted.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

// Lines a page holds.
int pdfLinesPerPage();

// The PDF file's bytes for a code page 437 print stream. A missing font
// raises a ProcessingError.
std::string renderPrintStreamPdf(std::string_view stream);

}  // namespace vendrax
