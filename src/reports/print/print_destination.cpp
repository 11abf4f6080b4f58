#include "print/print_destination.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/printer_device.h"
#include "platform/program_log.h"
#include "print/pdf_render.h"
#include "print/printer_check.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

PrinterSetting& current() {
  static PrinterSetting setting;
  return setting;
}
int deviceTimeoutMs = 30000;
int commandTimeoutMs = 60000;
std::string deliveredNotice;

// Logs why the destination is not ready, once while the reason stays the
// same (the warning loop asks several times a second).
std::string lastNotReady;
void logNotReady(const std::string& reason) {
  if (reason == lastNotReady) return;
  lastNotReady = reason;
  logWarning(reason);
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// Words separated by blanks; "..." keeps blanks inside a word.
std::optional<std::vector<std::string>> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
      if (text[i] == '"') {
        const auto close = text.find('"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        word.append(text.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        word += text[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

fs::path folderPath(const std::string& folder) {
  const fs::path p = folder;
  return p.is_absolute() ? p : dataDirectory() / p;
}

// The name shown to the user: relative to the data directory when inside it.
std::string shownName(const fs::path& file) {
  const fs::path relative = file.lexically_relative(dataDirectory());
  if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
  return file.string();
}

// Letters, digits and "-" of the document's name; the rest becomes "-".
std::string safeDocumentName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    out += plain ? c : '-';
  }
  return out.empty() ? "Druck" : out;
}

// "2026-12-23_14-03-22_01_Liste-Kassen.pdf": names sort by time, and the
// counter keeps the jobs of one second apart and in order.
fs::path writeFolderFile(const std::string& folder, std::string_view document,
                         std::string_view extension, std::string_view contents) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S_", std::localtime(&now));
  const fs::path dir = folderPath(folder);
  int used = 0;  // the highest counter of this second so far
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(stamp))
      used = std::max(used, std::atoi(name.c_str() + std::strlen(stamp)));
  }
  const std::string base = safeDocumentName(document);
  const auto name = [&](int attempt) {
    char counter[8];
    std::snprintf(counter, sizeof counter, "%02d", used + attempt);
    return std::string(stamp) + counter + "_" + base + std::string(extension);
  };
  return createUniqueFile(dir, name, contents);
}

// Esc on the keyboard, where there is one: the user gives up waiting.
bool escPressed() {
  return hasConsole() && console().readKey(0) == keyEsc;
}

// Runs the printer command until it ends. One that takes longer than the
// time limit, or that the user stops with Esc, is ended with its process
// group; the printer check's warning then lets the user try again or give
// up, which fails the job as a device time-out.
void runCommand(const std::vector<std::string>& command, std::string_view input) {
  ProgramOutcome outcome;
  for (;;) {
    outcome = runProgramWithInput(command, input, {commandTimeoutMs, escPressed});
    if (outcome.end == ProgramEnd::exited) break;
    const std::string why = outcome.end == ProgramEnd::timedOut
                                ? "did not end within " + std::to_string(commandTimeoutMs) + " ms"
                                : "was stopped with Esc";
    const std::string ended = outcome.end == ProgramEnd::timedOut
                                  ? "hat nach " + std::to_string(commandTimeoutMs / 1000) +
                                        " Sekunden nicht geendet"
                                  : "wurde mit Esc abgebrochen";
    logWarning("Der Druckbefehl " + command[0] + " " + ended +
               "; seine Prozesse wurden beendet. Drucker prüfen und den Druck wiederholen, "
               "oder printer_timeout in vendrax.cfg erhöhen (printer command " +
               command[0] + " " + why + ")");
    if (hasConsole() && printerFaultRetry("LPT1")) continue;
    throw ProcessingError(errorcode::deviceTimeout, "printer command " + command[0] + " " + why,
                          command[0]);
  }
  if (outcome.exitStatus != 0) {
    throw ProcessingError(errorcode::deviceFault,
                          "printer command " + command[0] + " ended with status " +
                              std::to_string(outcome.exitStatus) + ": " + trim(outcome.output),
                          command[0]);
  }
}

bool folderWritable(const fs::path& folder) {
  // The nearest existing folder on the way decides: the rest is created.
  fs::path p = folder;
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return fs::is_directory(p, ec) && ::access(p.c_str(), W_OK) == 0;
}

// The status byte of the destination; the reason of one that is not ready
// goes to the log.
int destinationStatus() {
  const PrinterSetting& s = current();
  switch (s.kind) {
    case PrinterKind::pdf:
    case PrinterKind::file:
      if (folderWritable(folderPath(s.folder))) return printerStatusWithoutPort;
      logNotReady("printer folder " + folderPath(s.folder).string() + " cannot be written");
      return printerStatusNoDevice;
    case PrinterKind::device: {
      const PrinterDeviceStatus status = printerDeviceStatus(s.device);
      if (!status.reason.empty()) logNotReady(status.reason);
      return status.status;
    }
    case PrinterKind::command:
    case PrinterKind::commandRaw:
      if (findProgram(s.command[0])) return printerStatusWithoutPort;
      logNotReady("printer command " + s.command[0] + " not found");
      return printerStatusNoDevice;
  }
  return printerStatusNoDevice;
}

}  // namespace

std::optional<PrinterSetting> parsePrinterSetting(std::string_view value, std::string& error) {
  const std::string text = trim(value);
  const auto blank = text.find_first_of(" \t");
  const std::string kind = text.substr(0, blank);
  const std::string rest = blank == std::string::npos ? "" : trim(text.substr(blank));
  PrinterSetting s;
  if (kind.empty() || kind == "pdf" || kind == "file") {
    s.kind = kind == "file" ? PrinterKind::file : PrinterKind::pdf;
    if (!rest.empty()) s.folder = rest;
    return s;
  }
  if (kind == "device") {
    if (rest.empty()) {
      error = "printer = device braucht den Pfad des Druckers, z. B. /dev/usb/lp0";
      return std::nullopt;
    }
    s.kind = PrinterKind::device;
    s.device = rest;
    return s;
  }
  if (kind == "command" || kind == "command-raw") {
    auto words = splitWords(rest);
    if (!words || words->empty()) {
      error = "printer = " + kind + " braucht ein Programm, z. B. lp -d Drucker";
      return std::nullopt;
    }
    s.kind = kind == "command" ? PrinterKind::command : PrinterKind::commandRaw;
    s.command = std::move(*words);
    return s;
  }
  error = "unbekannte Druckerausgabe \"" + kind + "\" (pdf, file, device, command, command-raw)";
  return std::nullopt;
}

void setPrinterSetting(const PrinterSetting& setting) {
  current() = setting;
}

const PrinterSetting& printerSetting() {
  return current();
}

void setPrinterDeviceTimeout(int ms) {
  deviceTimeoutMs = ms;
}

void setPrinterCommandTimeout(int ms) {
  commandTimeoutMs = ms;
}

int printerStatus() {
  const int status = destinationStatus();
  if (status != printerStatusNoDevice) lastNotReady.clear();
  return status;
}

std::string deliverPrintJob(const PrintJob& job, std::string_view documentName) {
  const PrinterSetting& s = current();
  switch (s.kind) {
    case PrinterKind::pdf: {
      const std::string pdf = renderPrintStreamPdf(job.bytes());
      deliveredNotice = shownName(writeFolderFile(s.folder, documentName, ".pdf", pdf));
      return deliveredNotice;
    }
    case PrinterKind::file:
      deliveredNotice = shownName(writeFolderFile(s.folder, documentName, ".prn", job.bytes()));
      return deliveredNotice;
    case PrinterKind::device:
      writePrinterDevice(s.device, job.bytes(), deviceTimeoutMs);
      return s.device;
    case PrinterKind::command:
      runCommand(s.command, renderPrintStreamPdf(job.bytes()));
      return s.command[0];
    case PrinterKind::commandRaw:
      runCommand(s.command, job.bytes());
      return s.command[0];
  }
  return {};
}

std::string takeDeliveredFileNotice() {
  return std::exchange(deliveredNotice, std::string());
}

}  // namespace vendrax
