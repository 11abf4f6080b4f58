#include "platform/program_log.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_directory.h"
#include "platform/errors.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace {

constexpr std::string_view cutMark = " [gekürzt]";

// The length of the UTF-8 sequence at the start of text, or 0 when it is
// none (a stray or overlong byte, a cut sequence).
std::size_t sequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned minimum = 0;
  unsigned value = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

// The line as the log holds it: harmless characters only, at most
// maxLogLineLength of them.
std::string logLine(std::string_view text) {
  std::string line;
  std::size_t characters = 0;
  std::size_t cutAt = 0;  // bytes of the line when it is cut
  const std::size_t keep = maxLogLineLength - (cutMark.size() - 1);  // "ü" is one character
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t length = sequenceLength(text);
    if (characters == keep) cutAt = line.size();
    // The C1 controls (U+0080 to U+009F) act on a terminal as ESC does.
    const bool c1 = c == 0xC2 && length == 2 && static_cast<unsigned char>(text[1]) < 0xA0;
    if (c < 0x20 || c == 0x7F || length == 0 || c1) {
      line += '?';
      length = length == 0 ? 1 : length;
    } else {
      line.append(text.substr(0, length));
    }
    text.remove_prefix(length);
    if (++characters > maxLogLineLength) {
      line.resize(cutAt);
      line += cutMark;
      break;
    }
  }
  return line;
}

}  // namespace

namespace {

// The log's file: in the data directory, or for a read-only run in the
// state folder (made with rights for the owner only); empty when there is
// none.
std::filesystem::path logPath() {
  if (!isReadOnlyRun()) return dataDirectory() / logFileName;
  const std::filesystem::path folder = stateFolder();
  // A state folder inside the data directory is no place for it either.
  if (folder.empty() || isReadOnlyPath(folder)) return {};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {};
  ::chmod(folder.c_str(), 0700);
  return folder / logFileName;
}

}  // namespace

void appendLog(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  const std::string line = logLine(std::string(stamp) + " " + std::string(message)) + "\n";
  const std::filesystem::path path = logPath();
  // Like the data files: a regular file only, so a FIFO cannot hang the write.
  const UniqueFd fd(
      path.empty()
          ? -1
          : ::open(path.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // A read-only run without a state folder: standard error has it.
    if (isReadOnlyRun()) [[maybe_unused]]
      const ssize_t shown = ::write(2, line.data(), line.size());
    return;
  }
  [[maybe_unused]] const ssize_t written = ::write(fd.get(), line.data(), line.size());
}

void logWarning(const std::string& message) {
  appendLog("Warnung: " + message);
}

void logProcessingError(const ProcessingError& error) {
  std::string line = "Fehlercode " + std::to_string(error.code()) + " (" +
                     std::string(errorName(error.code())) + ")";
  if (!error.file().empty()) line += ", Datei " + error.file();
  line += ": ";
  line += error.advice().empty() ? std::string(errorAdvice(error.code())) : error.advice();
  appendLog(line + " (Meldung: " + error.what() + ")");
}

}  // namespace vendrax
