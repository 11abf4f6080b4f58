#include "print/print_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/printer_device.h"
#include "platform/program_log.h"
#include "print/pdf_render.h"
#include "print/printer_check.h"
#include "ui/strings.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// The one print destination of the process: its setting, its time limits
// and what it keeps from one job to the next.
struct Destination {
  PrinterSetting setting;
  int deviceTimeoutMs = 30000;
  int commandTimeoutMs = 60000;
  // The reason last logged for a destination not ready.
  std::string lastNotReady;
  // The time stamp of the last document written to a folder and its counter.
  std::string lastStamp;
  int lastCounter = 0;
};
Destination destination;

PrinterSetting& current() {
  return destination.setting;
}

// Logs why the destination is not ready, once while the reason stays the
// same (the warning loop asks several times a second).
void logNotReady(const std::string& reason) {
  if (reason == destination.lastNotReady) return;
  destination.lastNotReady = reason;
  logWarning(reason);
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

// Letters, digits, "-" and "_" of the document's name; the rest becomes "-".
std::string safeDocumentName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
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
  // The counter goes on from this program's last job of the same second,
  // and past any name already taken: no listing of a folder that gathers
  // years of documents.
  std::string& lastStamp = destination.lastStamp;
  int& lastCounter = destination.lastCounter;
  const int used = lastStamp == stamp ? lastCounter : 0;
  int counterTried = used;
  const std::string base = safeDocumentName(document);
  const auto name = [&](int attempt) {
    counterTried = used + attempt;
    char counter[8];
    std::snprintf(counter, sizeof counter, "%02d", counterTried);
    return std::string(stamp) + counter + "_" + base + std::string(extension);
  };
  fs::path written = createUniqueFile(dir, name, contents);
  lastStamp = stamp;
  lastCounter = counterTried;
  return written;
}

}  // namespace

void removeStalePrintFiles() {
  const PrinterSetting& setting = printerSetting();
  if (setting.kind != PrinterKind::pdf && setting.kind != PrinterKind::file) return;
  const fs::path dir = folderPath(setting.folder);
  std::error_code ec;
  if (fs::is_directory(dir, ec)) {
    removeStaleTemporaryFiles(dir, !fs::path(setting.folder).is_absolute());
  }
}

namespace {

// Esc on the keyboard, where there is one: the user gives up waiting.
bool escPressed() {
  return hasConsole() && console().readKey(0) == keyEsc;
}

// Runs the printer command until it ends. One that takes longer than the
// time limit, or that the user stops with Esc, is ended with its process
// group; the printer check's warning then lets the user try again or give
// up, which fails the job as a device time-out.
void runCommand(const std::vector<std::string>& command, std::string_view input) {
  const int commandTimeoutMs = destination.commandTimeoutMs;
  ProgramOutcome outcome;
  for (;;) {
    outcome = runProgramWithInput(command, input, {commandTimeoutMs, escPressed});
    // A printer program can write to the terminal itself (a password
    // prompt on /dev/tty): the whole screen is drawn again.
    if (hasConsole()) console().invalidate();
    if (outcome.end == ProgramEnd::exited) break;
    const std::string ended = outcome.end == ProgramEnd::timedOut
                                  ? "hat nach " +
                                        (commandTimeoutMs % 1000 == 0
                                             ? std::to_string(commandTimeoutMs / 1000) + " Sekunden"
                                             : std::to_string(commandTimeoutMs) + " ms") +
                                        " nicht geendet"
                                  : "wurde mit Esc abgebrochen";
    std::string processes = "; er wurde beendet";
    if (!outcome.ended.empty()) {
      processes = "; er und " + std::to_string(outcome.ended.size()) +
                  (outcome.ended.size() == 1 ? " von ihm gestarteter Prozess (Nummer"
                                             : " von ihm gestartete Prozesse (Nummern");
      for (std::size_t i = 0; i < outcome.ended.size(); ++i) {
        processes += (i == 0 ? " " : ", ") + std::to_string(outcome.ended[i]);
      }
      processes += ") wurden beendet";
    }
    logWarning("Der Druckbefehl " + command[0] + " " + ended + processes +
               ". Drucker prüfen und den Druck wiederholen, "
               "oder printer_timeout in vendrax.cfg erhöhen.");
    if (hasConsole() && printerFaultRetry("LPT1")) continue;
    throw ProcessingError(errorcode::deviceTimeout, "Druckbefehl " + command[0] + " " + ended,
                          command[0],
                          "Der Druckbefehl " + command[0] + " " + ended +
                              ": Drucker prüfen und den Druck wiederholen, oder printer_timeout "
                              "in vendrax.cfg erhöhen.");
  }
  if (outcome.exitStatus != 0) {
    std::string output = trim(outcome.output);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    throw ProcessingError(errorcode::deviceFault,
                          "Druckbefehl " + command[0] + " endete mit Status " +
                              std::to_string(outcome.exitStatus) +
                              (output.empty() ? std::string() : " (Meldung: " + output + ")"),
                          command[0],
                          "Der Druckbefehl " + command[0] +
                              " meldet einen Fehler: Drucker und die Einstellung printer "
                              "prüfen und den Druck wiederholen.");
  }
}

bool folderWritable(const fs::path& folder) {
  // The nearest existing folder on the way decides: the rest is created.
  fs::path p = folder;
  struct stat st;
  while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
    if (p == p.parent_path()) return false;
    p = p.parent_path();
  }
  return !p.empty() && S_ISDIR(st.st_mode) && ::access(p.c_str(), W_OK) == 0;
}

// The status byte of the destination; the reason of one that is not ready
// goes to the log.
int destinationStatus() {
  const PrinterSetting& s = current();
  switch (s.kind) {
    case PrinterKind::pdf:
    case PrinterKind::file:
      if (folderWritable(folderPath(s.folder))) return printerStatusWithoutPort;
      logNotReady("Der Druckordner " + folderPath(s.folder).string() +
                  " kann nicht beschrieben werden; prüfen Sie den Ordner, seine Rechte und die "
                  "Einstellung printer.");
      return printerStatusNoDevice;
    case PrinterKind::device: {
      const PrinterDeviceStatus status = printerDeviceStatus(s.device);
      if (!status.reason.empty()) logNotReady(status.reason);
      return status.status;
    }
    case PrinterKind::command:
    case PrinterKind::commandRaw:
      if (findProgram(s.command[0])) return printerStatusWithoutPort;
      logNotReady("Das Druckprogramm " + s.command[0] +
                  " wird nicht gefunden; prüfen Sie die Einstellung printer.");
      return printerStatusNoDevice;
  }
  return printerStatusNoDevice;
}

}  // namespace

PrinterSetting parsePrinterSetting(std::string_view value) {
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
      throw PrinterSettingError(
          "printer = device braucht den Pfad des Druckers, z. B. /dev/usb/lp0");
    }
    s.kind = PrinterKind::device;
    s.device = rest;
    return s;
  }
  if (kind == "command" || kind == "command-raw") {
    auto words = splitWords(rest);
    if (!words || words->empty()) {
      throw PrinterSettingError("printer = " + kind + " braucht ein Programm, z. B. lp -d Drucker");
    }
    s.kind = kind == "command" ? PrinterKind::command : PrinterKind::commandRaw;
    s.command = std::move(*words);
    return s;
  }
  throw PrinterSettingError("unbekannte Druckerausgabe \"" + kind +
                            "\" (pdf, file, device, command, command-raw)");
}

void setPrinterSetting(const PrinterSetting& setting) {
  current() = setting;
}

const PrinterSetting& printerSetting() {
  return current();
}

void setPrinterDeviceTimeout(int ms) {
  destination.deviceTimeoutMs = ms;
}

void setPrinterCommandTimeout(int ms) {
  destination.commandTimeoutMs = ms;
}

int printerStatus() {
  const int status = destinationStatus();
  if (status != printerStatusNoDevice) destination.lastNotReady.clear();
  return status;
}

Delivery deliverPrintJob(const PrintJob& job, std::string_view documentName) {
  const PrinterSetting& s = current();
  Delivery delivery;
  delivery.kind = s.kind;
  switch (s.kind) {
    case PrinterKind::pdf:
      delivery.file = writeFolderFile(s.folder, documentName, ".pdf",
                                      renderPrintStreamPdf(job.bytes(), s.paper));
      delivery.where = shownPath(delivery.file);
      break;
    case PrinterKind::file:
      delivery.file = writeFolderFile(s.folder, documentName, ".prn", job.bytes());
      delivery.where = shownPath(delivery.file);
      break;
    case PrinterKind::device:
      writePrinterDevice(s.device, job.bytes(), destination.deviceTimeoutMs);
      delivery.where = s.device;
      break;
    case PrinterKind::command:
      runCommand(s.command, renderPrintStreamPdf(job.bytes(), s.paper));
      delivery.where = s.command[0];
      break;
    case PrinterKind::commandRaw:
      runCommand(s.command, job.bytes());
      delivery.where = s.command[0];
      break;
  }
  return delivery;
}

namespace {

// The rejected PDF, stamped on every page, written under the rejected name
// (never over another file), and the accepted-looking one removed.
fs::path stampRejectedPdf(const fs::path& printed, const fs::path& rejected, const PrintJob& job) {
  PdfPaper paper = current().paper;
  paper.stamp = std::string(rejectedStamp);
  const std::string name = rejected.filename().string();
  const fs::path written = createUniqueFile(
      rejected.parent_path(),
      [&](int attempt) {
        if (attempt <= 1) return name;
        return rejected.stem().string() + "-" + std::to_string(attempt) +
               rejected.extension().string();
      },
      renderPrintStreamPdf(job.bytes(), paper));
  if (::unlink(printed.c_str()) != 0 && errno != ENOENT) {
    throw ProcessingError::fromErrno(errno, "Entfernen von", printed.string());
  }
  return written;
}

}  // namespace

Delivery rejectDelivery(const Delivery& delivery, const PrintJob& job) {
  if (delivery.file.empty() || delivery.rejected) return delivery;
  Delivery rejected = delivery;
  fs::path name = delivery.file.stem();
  name += "_verworfen";
  name += delivery.file.extension();
  rejected.file = delivery.file.parent_path() / name;
  if (delivery.kind == PrinterKind::pdf) {
    rejected.file = stampRejectedPdf(delivery.file, rejected.file, job);
  } else if (::renameat2(AT_FDCWD, delivery.file.c_str(), AT_FDCWD, rejected.file.c_str(),
                         RENAME_NOREPLACE) != 0) {
    // Never over another file: the name is the printed one's with a suffix,
    // so a file of that name can only be one the user made.
    throw ProcessingError::fromErrno(errno, "Umbenennen nach " + rejected.file.string() + " von",
                                     delivery.file.string());
  }
  rejected.where = shownPath(rejected.file);
  rejected.rejected = true;
  return rejected;
}

std::string deliveryNotice(const Delivery& delivery) {
  if (delivery.file.empty()) return {};
  return (delivery.rejected ? "Verworfen: " : "Gedruckt: ") + utf8ToCp437(delivery.where);
}

}  // namespace vendrax
