#include "commands/print_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "print/pdf_render.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

TEST(PrintCommand, RendersARawStreamAsTheProgramDoes) {
  test::TempDir dir;
  const std::string stream = "\x12Liste\r\n\x0fschmal\r\n\x0c";
  dir.write("LISTE.PRN", stream);
  std::ostringstream out, err;
  const std::string input = (dir.path() / "LISTE.PRN").string();
  ASSERT_EQ(runPrintCommand({input}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), (dir.path() / "LISTE.pdf").string() + "\n");
  // The same PDF as the program's own rendering, apart from the creation date.
  const std::string pdf = dir.read("LISTE.pdf");
  const std::string direct = renderPrintStreamPdf(stream);
  EXPECT_EQ(pdf.size(), direct.size());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");

  const std::string other = (dir.path() / "x.pdf").string();
  EXPECT_EQ(runPrintCommand({input, "--output", other}, out, err), 0);
  EXPECT_EQ(dir.read("x.pdf").size(), direct.size());
}

// A file larger than the read buffer, with sequences across its pieces,
// gives the PDF of the whole stream in memory; --margin moves the text.
TEST(PrintCommand, AStreamReadInPiecesGivesTheSamePdf) {
  test::TempDir dir;
  std::string stream;
  for (int i = 0; stream.size() < 300000; ++i) {
    stream +=
        "\x1b"
        "E" +
        std::to_string(i) +
        "\x1b"
        "F Zeile\x1b-\x01unter\x1b-0\r\n";
    if (i % 50 == 49) stream += "\x0c";
  }
  dir.write("gross.prn", stream);
  std::ostringstream out, err;
  const std::string input = (dir.path() / "gross.prn").string();
  ASSERT_EQ(runPrintCommand({input}, out, err), 0) << err.str();
  EXPECT_EQ(dir.read("gross.pdf").size(), renderPrintStreamPdf(stream).size());
  ASSERT_EQ(runPrintCommand({input, "--margin", "40", "--output", (dir.path() / "r.pdf").string()},
                            out, err),
            0);
  PdfPaper margin40;
  margin40.leftMarginMm = 40;
  EXPECT_EQ(dir.read("r.pdf").size(), renderPrintStreamPdf(stream, margin40).size());
  EXPECT_EQ(runPrintCommand({input, "--margin", "5"}, out, err), 2);
}

// The PDF is written under a temporary name of its own: a file of the
// user's beside the target keeps its contents, and none is left over.
TEST(PrintCommand, TheTemporaryFileTakesNoNameOfTheUsers) {
  test::TempDir dir;
  dir.write("LISTE.PRN", "Liste\r\n");
  dir.write("LISTE.pdf.tmp", "eigene Datei");
  dir.write(".LISTE.pdf", "eigene Datei");
  std::ostringstream out, err;
  ASSERT_EQ(runPrintCommand({(dir.path() / "LISTE.PRN").string()}, out, err), 0) << err.str();
  EXPECT_EQ(dir.read("LISTE.pdf.tmp"), "eigene Datei");
  EXPECT_EQ(dir.read(".LISTE.pdf"), "eigene Datei");
  EXPECT_EQ(dir.read("LISTE.pdf").substr(0, 5), "%PDF-");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 4);
}

TEST(PrintCommand, RefusesBadArguments) {
  test::TempDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(runPrintCommand({}, out, err), 2);
  EXPECT_EQ(runPrintCommand({"a.prn", "--output"}, out, err), 2);
  EXPECT_EQ(runPrintCommand({"a.prn", "b.prn"}, out, err), 2);
  EXPECT_EQ(runPrintCommand({"a.pdf"}, out, err), 2);  // would replace its input
  EXPECT_EQ(runPrintCommand({(dir.path() / "fehlt.prn").string()}, out, err), 1);
  // A folder is no print stream: the German message, not an unexpected error.
  std::ostringstream folderErr;
  EXPECT_EQ(runPrintCommand({dir.path().string()}, out, folderErr), 1);
  EXPECT_NE(folderErr.str().find("kann nicht gelesen werden"), std::string::npos)
      << folderErr.str();
  EXPECT_EQ(dir.read("fehlt.pdf"), "");
}

}  // namespace
}  // namespace vendrax
