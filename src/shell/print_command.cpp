/*
 * Turns a print stream file into a PDF from the command line. The arguments give the input, the
 * target and the left margin; the pages are rendered into a temporary file, which takes the
 * target's name only when it is complete. Wrong usage, or a target that is the input itself,
 * returns 2, a failure to read or write returns 1, and success returns 0 with the PDF's path on
 * out.
 */
#include "shell/print_command.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "print/pdf_render.h"
#include "shell/command_options.h"

namespace vendrax {

namespace {

constexpr const char* printUsage =
    "Aufruf: vendrax print DATEI.prn [--output DATEI.pdf] [--margin MM]\n";

}  // namespace

int runPrintCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  std::optional<fs::path> input;
  std::optional<fs::path> output;
  PdfPaper paper;
  try {
    const CommandOptions options(args, {"--output", "--margin"}, {}, 1);
    if (options.operands().empty()) throw UsageError{"die Druckdatei fehlt"};
    input = options.operands()[0];
    if (const auto value = options.text("--output")) output = *value;
    paper.leftMarginMm = options.integer("--margin", 8, 100, defaultPdfLeftMarginMm);
  } catch (const UsageError& e) {
    return reportUsageError(err, "vendrax print", e, printUsage);
  }
  // "liste.prn" gives "liste.pdf" in the same folder. An input already ending in ".pdf" gives its
  // own name and is refused by the next check.
  if (!output) output = fs::path(*input).replace_extension(".pdf");
  // Compared with links and ".." resolved, so another spelling of the same path is found too; the
  // target need not exist yet.
  if (fs::weakly_canonical(*output) == fs::weakly_canonical(*input)) {
    err << "vendrax print: die PDF-Datei darf die Druckdatei nicht ersetzen\n";
    return 2;
  }

  // Only a regular file is a print stream (a folder or a FIFO is none).
  std::error_code kindError;
  std::ifstream in;
  if (fs::is_regular_file(*input, kindError)) in.open(*input, std::ios::binary);
  if (!in.is_open()) {
    err << "vendrax print: " << input->string() << " kann nicht gelesen werden\n";
    return 1;
  }
  // Written beside the target under a name of its own and renamed, so a
  // failure leaves no half file; read and written page by page, so that any
  // size fits in memory.
  fs::path temp;
  try {
    temp = createTemporaryBeside(*output);
  } catch (const ProcessingError& e) {
    err << "vendrax print: " << output->string()
        << " kann nicht geschrieben werden: " << processingErrorText(e) << "\n";
    return 1;
  }
  // For failures while the temporary file is being filled: removes it before reporting. An error
  // of the removal is dropped, so that the message names the first failure.
  const auto fail = [&](const std::string& message) {
    std::error_code ec;
    fs::remove(temp, ec);
    err << "vendrax print: " << message << "\n";
    return 1;
  };
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return fail(notWrittenText(*output, errno));
    try {
      renderPrintStreamPdf(in, file, paper);
    } catch (const ProcessingError& e) {
      // The state of the output stream tells a failed write from a print stream that cannot be
      // rendered.
      return fail(file ? processingErrorText(e) : notWrittenText(*output, errno));
    }
    // To the renderer a read error can look like the end of the input, so it is asked for
    // separately.
    if (in.bad()) return fail(input->string() + " kann nicht gelesen werden");
    // Closed by hand, because the destructor would hide an error in writing the last buffer. errno
    // is cleared first so that no older error is reported.
    errno = 0;
    file.close();
    if (!file) return fail(notWrittenText(*output, errno));
  }
  std::error_code ec;
  fs::rename(temp, *output, ec);
  if (ec) {
    // Saved first, because the removal overwrites ec.
    const int renameError = ec.value();
    fs::remove(temp, ec);
    err << "vendrax print: " << notWrittenText(*output, renameError) << "\n";
    return 1;
  }
  out << output->string() << "\n";
  return 0;
}

}  // namespace vendrax
