/*
 * Shows one print file on the terminal. The file is read whole into memory before the terminal is
 * taken over, so a missing or oversized one is reported on the ordinary screen. The viewer then
 * works on a view of those bytes, which have to outlive it.
 */
#include "commands/view_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "commands/command_options.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal_console.h"
#include "print/print_viewer.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace vendrax {

namespace {

constexpr const char* viewUsage = "Aufruf: vendrax view DATEI.prn [--read-only]\n";

// A file's bytes, read into memory that is not cleared first.
struct FileBytes {
  std::unique_ptr<char[]> data;
  // The bytes actually read, which may be fewer than were allocated.
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// The file's bytes, or nullopt after a German message.
std::optional<FileBytes> readPrintFile(const std::filesystem::path& file, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    err << "vendrax view: " << file.string() << " kann nicht gelesen werden\n";
    return std::nullopt;
  }
  // The shift by 20 in the message turns bytes into MiB.
  if (fs::file_size(file, ec) > maxViewedFileSize) {
    err << "vendrax view: " << file.string() << " ist zu groß für die Ansicht (höchstens "
        << (maxViewedFileSize >> 20) << " MiB); vendrax print macht daraus ein PDF\n";
    return std::nullopt;
  }
  // Read at once into its size: no copies on the way.
  std::ifstream in(file, std::ios::binary);
  const auto size = static_cast<std::size_t>(fs::file_size(file, ec));
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(size), 0};
  in.read(bytes.data.get(), static_cast<std::streamsize>(size));
  bytes.size = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
  // A short read sets the stream's fail bit but not its bad bit, so a file that has shrunk
  // meanwhile is shown as far as it goes.
  if (!in.is_open() || in.bad() || ec) {
    err << "vendrax view: " << file.string() << " kann nicht gelesen werden\n";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

int runViewCommand(const CommandArgs& args, std::ostream& err) {
  std::string input;
  try {
    const CommandOptions options(args, {}, {}, 1);
    if (options.operands().empty()) throw UsageError{"die Druckdatei fehlt"};
    input = options.operands()[0];
  } catch (const UsageError& e) {
    return reportUsageError(err, "vendrax view", e, viewUsage);
  }
  const std::optional<FileBytes> stream = readPrintFile(input, err);
  if (!stream) return 1;
  try {
    TerminalOptions options;
    options.mouse = false;
    TerminalConsole terminal(options);
    // Registers a pointer to a local object, so both ways out of this function clear it again.
    setConsole(&terminal);
    setMouseDisabled(true);
    initScreen();
    viewPrintStream(stream->view(),
                    utf8ToCp437(std::filesystem::path(input).filename().string(), '?'));
    setConsole(nullptr);
  } catch (const std::runtime_error& e) {
    // Unwinding has already destroyed the terminal object: the pointer must go, and the message
    // lands on the restored screen.
    setConsole(nullptr);
    err << "vendrax view: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vendrax
