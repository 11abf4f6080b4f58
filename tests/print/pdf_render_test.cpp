/*
 * Renders printer byte streams to PDF and judges the result from outside, by what pdfinfo,
 * pdftotext and pdffonts report about the written file. A stream comes either from PrintJob or
 * from hand-written bytes, goes through renderPrintStreamPdf and lands as t.pdf in a temporary
 * directory that has to outlive the tool calls. Text checks compare the extracted words, while
 * layout checks read the word boxes of pdftotext -bbox, which are in points, hence the millimetre
 * / 25.4 * 72 conversions.
 */
#include "print/pdf_render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "print/print_job.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

TEST(PdfRender, TwoPagesWithCondensedAndDoubleWidthLines) {
  PrintJob job;
  job.line("Erste Seite normal");
  job.doubleWidth();
  job.line("Breit");
  job.condensedPrint();
  job.text("Schmal");
  job.tab(125);
  job.line("Ende");
  job.normalPrint();
  job.line(std::string(80, static_cast<char>(0xCD)));  // "═"
  job.line("Größe ┌─┐"_cp);
  job.formFeed();
  job.line("Zweite Seite");
  // This last form feed ends page two and must not open an empty third one; the page count of 2
  // below depends on it.
  job.formFeed();
  test::TempDir dir;
  const std::string pdf = renderPrintStreamPdf(job.bytes());
  dir.write("t.pdf", pdf);
  const std::string file = (dir.path() / "t.pdf").string();

  const std::string info = test::commandOutput("pdfinfo '" + file + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;

  const std::string text = test::commandOutput("pdftotext -layout '" + file + "' -");
  // The comparison stops after "Schmal" because the gap up to "Ende" depends on how -layout spaces
  // the condensed line.
  const std::string expected = "Erste Seite normal\nBreit\nSchmal";
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
  EXPECT_NE(text.find(cp437ToUtf8(std::string(80, static_cast<char>(0xCD)))), std::string::npos);
  EXPECT_NE(text.find("Größe ┌─┐"), std::string::npos) << text;
  // pdftotext puts a form feed after each page, so this match shows that the text begins page two.
  EXPECT_NE(text.find("\fZweite Seite"), std::string::npos) << text;

  // The characters stand on their cell grid: 80 normal cells, 130 condensed
  // ones and 40 double-width ones all span the same line.
  const std::string boxes = test::commandOutput("pdftotext -bbox '" + file + "' -");
  // Finds the word's closing tag, steps back to its opening tag and reads the attribute from
  // there; the 2 skips the =" before the number, and stod stops at the closing quote. The first
  // exact match counts, so a measured word should occur only once.
  const auto xOf = [&](const std::string& word, const char* edge) {
    const auto at = boxes.find(">" + word + "</word>");
    const auto tag = boxes.rfind("<word", at);
    const auto key = boxes.find(edge, tag);
    return std::stod(boxes.substr(key + std::string(edge).size() + 2));
  };
  // "normal" starts 12 cells after "Erste": two words of five letters, each with a blank.
  const double normalCell = (xOf("normal", "xMin") - xOf("Erste", "xMin")) / 12;
  // Tab columns count from 1, so column 125 lies 124 cells right of "Schmal" in column 1.
  const double condensedCell = (xOf("Ende", "xMin") - xOf("Schmal", "xMin")) / 124;
  const double wideCell = (xOf("Breit", "xMax") - xOf("Breit", "xMin")) / 5;
  EXPECT_NEAR(normalCell * 80, condensedCell * 130, 0.05);
  EXPECT_NEAR(wideCell, 2 * normalCell, 0.05);
  // A4 less the 20 mm binding margin on the left and 8 mm on the right.
  EXPECT_NEAR(normalCell * 80, 595.276 - 28 / 25.4 * 72, 0.05);
  EXPECT_NEAR(xOf("Erste", "xMin"), 20 / 25.4 * 72, 0.5);

  // One font for the whole file (cairo splits it into a Latin and a CID
  // subset, each glyph once), not one per page or per size.
  const std::string fonts = test::commandOutput("pdffonts '" + file + "'");
  // Counts font entries by the plus sign that ends a subset tag; the blank after the name keeps
  // variants with a longer name out.
  int entries = 0;
  for (auto at = fonts.find("+DejaVuSansMono "); at != std::string::npos;
       at = fonts.find("+DejaVuSansMono ", at + 1)) {
    ++entries;
  }
  EXPECT_GE(entries, 1) << fonts;
  EXPECT_LE(entries, 2) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;  // all embedded, with Unicode
}

TEST(PdfRender, EveryCodePage437CharacterComesBackAsText) {
  std::string stream;
  std::string expected;
  for (int b = 0x21; b <= 0xFE; ++b) {
    if (b == 0x7F) continue;
    stream += static_cast<char>(b);
    expected += static_cast<char>(b);
    // The size includes the line ends already added, so the first line holds 64 characters and the
    // next ones 62, all below the 80 columns.
    if (stream.size() % 64 == 0) stream += "\r\n";
  }
  test::TempDir dir;
  dir.write("t.pdf", renderPrintStreamPdf(stream));
  std::string text = test::commandOutput("pdftotext '" + (dir.path() / "t.pdf").string() + "' -");
  std::erase(text, '\n');
  std::erase(text, '\f');
  EXPECT_EQ(text, cp437ToUtf8(expected));
}

// Files of other programs: escape sequences style the text or are
// consumed, and never come out as letters.
TEST(PdfRender, EscapeSequencesOfOtherProgramsLeaveOnlyTheirText) {
  // The literals are split where a letter or digit after a hex escape would be read as part of it,
  // as in \x1b followed by E. The zero bytes are added as characters because a C string would end
  // at them.
  const std::string stream = std::string(
                                 "\x1b@\x1b"
                                 "EBold\x1b"
                                 "F \x1b-\x01Unter\x1b-") +
                             '\0' +
                             " \x1b"
                             "4Kursiv\x1b"
                             "5 \x1bW\x01"
                             "Breit\x1bW" +
                             '\0' +
                             " \x1bx\x01"
                             "Ende\x1bz\r\n";
  test::TempDir dir;
  dir.write("t.pdf", renderPrintStreamPdf(stream));
  const std::string text =
      test::commandOutput("pdftotext '" + (dir.path() / "t.pdf").string() + "' -");
  EXPECT_EQ(text.substr(0, text.find('\n')), "Bold Unter Kursiv Breit Ende") << text;
}

// The binding margin moves the first column; the 80 columns still end 8 mm
// before the right edge.
TEST(PdfRender, TheLeftMarginIsTheBindingMargin) {
  // 6 letters and 73 blanks put the E in column 80, the last one.
  const std::string stream = "Anfang" + std::string(73, ' ') + "E\r\n";
  // The cells shrink as the margin grows: about 6.87 points wide at 8 mm, 5.74 at 40 mm.
  for (const double mm : {8.0, 20.0, 40.0}) {
    test::TempDir dir;
    PdfPaper paper;
    paper.leftMarginMm = mm;
    dir.write("t.pdf", renderPrintStreamPdf(stream, paper));
    const std::string boxes =
        test::commandOutput("pdftotext -bbox '" + (dir.path() / "t.pdf").string() + "' -");
    const auto edge = [&](const std::string& word, const std::string& key) {
      const auto tag = boxes.rfind("<word", boxes.find(">" + word + "</word>"));
      return std::stod(boxes.substr(boxes.find(key + "=\"", tag) + key.size() + 2));
    };
    EXPECT_NEAR(edge("Anfang", "xMin"), mm / 25.4 * 72, 0.5) << mm;
    EXPECT_NEAR(edge("E", "xMax"), 595.276 - 8 / 25.4 * 72, 0.5) << mm;
  }
}

TEST(PdfRender, FullPageBreaksLikeFanfoldPaper) {
  std::string stream;
  // One line more than a page holds, with no form feed between, so the break has to come from the
  // line count alone.
  for (int i = 1; i <= pdfLinesPerPage() + 1; ++i) stream += "Zeile " + std::to_string(i) + "\r\n";
  stream += "\x0c";
  test::TempDir dir;
  dir.write("t.pdf", renderPrintStreamPdf(stream));
  const std::string file = (dir.path() / "t.pdf").string();
  EXPECT_NE(test::commandOutput("pdfinfo '" + file + "'").find("Pages:           2"),
            std::string::npos);
  const std::string second = test::commandOutput("pdftotext -f 2 -l 2 '" + file + "' -");
  // Nine characters are "Zeile ", a two-digit number and the newline, so this fits only while the
  // lines per page plus one lie between 10 and 99.
  EXPECT_EQ(second.substr(0, 9), "Zeile " + std::to_string(pdfLinesPerPage() + 1) + "\n") << second;
}

}  // namespace
}  // namespace vendrax
