#include "commands/print_command.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "commands/command_options.h"
#include "platform/document_output.h"
#include "platform/errors.h"
#include "print/pdf_render.h"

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
  if (!output) output = fs::path(*input).replace_extension(".pdf");
  const bool toStandardOutput = *output == standardOutputName;
  std::error_code outputError, inputError;
  if (!toStandardOutput &&
      fs::weakly_canonical(*output, outputError) == fs::weakly_canonical(*input, inputError) &&
      !outputError) {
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
  // Read and written page by page, so that any size fits in memory; the
  // file is put in place only when it is complete.
  const std::string cannotWrite = shownOutputName(*output) + " kann nicht geschrieben werden";
  try {
    DocumentOutput document(*output, out);
    try {
      renderPrintStreamPdf(in, document.stream(), paper);
    } catch (const ProcessingError& e) {
      // A write that failed: the commit raises its reason (a full disk).
      if (!document.stream()) document.commit();
      err << "vendrax print: " << processingErrorText(e) << "\n";
      return 1;
    }
    if (in.bad()) {
      err << "vendrax print: " << input->string() << " kann nicht gelesen werden\n";
      return 1;
    }
    document.commit();
  } catch (const OutputRefused& e) {
    err << "vendrax print: " << e.what() << "\n";
    return 2;
  } catch (const ProcessingError& e) {
    // The reason (a full disk, a read-only run) follows in German.
    err << "vendrax print: " << cannotWrite << ": " << processingErrorText(e) << "\n";
    return 1;
  }
  if (toStandardOutput) return 0;
  out << output->string() << "\n";
  return 0;
}

}  // namespace vendrax
