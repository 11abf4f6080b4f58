// Where finished print jobs go, as the installation setting "printer"
// says:
//   pdf [FOLDER]         one PDF file per job in FOLDER (default "Druck" in
//                        the data directory, created when missing)
//   file [FOLDER]        the raw print stream, one .prn file per job
//   device PATH          the raw stream written to a printer device
//   command PROGRAM ARGS the PDF on the standard input of a program started
//                        directly, without a shell
//   command-raw PROGRAM ARGS  the raw stream the same way
// A relative FOLDER lies in the data directory. Words of a command may be
// enclosed in double quotes to hold blanks.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "print/pdf_render.h"
#include "print/print_job.h"

namespace vendrax {

enum class PrinterKind { pdf, file, device, command, commandRaw };

struct PrinterSetting {
  PrinterKind kind = PrinterKind::pdf;
  std::string folder = "Druck";  // pdf and file
  std::string device;            // device
  std::vector<std::string> command;
  PdfPaper paper;  // pdf and command
};

// A value of the setting that is not understood; what() is a German message.
struct PrinterSettingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The setting's value; an empty value is the default (pdf). Throws
// PrinterSettingError when the value is not understood.
PrinterSetting parsePrinterSetting(std::string_view value);

// The destination of the run (set at start-up; pdf until then).
void setPrinterSetting(const PrinterSetting& setting);
const PrinterSetting& printerSetting();

// The printer status byte of the destination (bits as the parallel port's
// status register): folders are ready when they can be written, a command
// when its program is found, a device as its LPGETSTATUS tells. A
// destination that is not ready has its reason written to the log.
int printerStatus();

// Removes what runs killed while writing a document left in the folder of
// the destination (pdf and file): the program's temporary files that no
// running program writes. For a folder inside the data directory, whose
// lock the caller holds, also those of the older form without a process id.
void removeStalePrintFiles();

// Where a job went.
struct Delivery {
  PrinterKind kind = PrinterKind::pdf;
  // The file's name relative to the data directory for the folders (UTF-8),
  // the device's path, or the program's name.
  std::string where;
  std::filesystem::path file;  // the file written, for the folders
  bool rejected = false;       // renamed by rejectDelivery
};

// Sends the finished job to the destination. documentName names the
// document in file names ("Liste-Kassen"). Failures raise a ProcessingError
// and leave no partial file.
Delivery deliverPrintJob(const PrintJob& job, std::string_view documentName);

// A document the user did not accept: a file in a folder gets the suffix
// "_verworfen" before its extension, so that the folder's plain names are
// the accepted documents, and a PDF is made again from job with
// rejectedStamp across every page; what a device or a program printed
// stays as it is. A failure raises a ProcessingError.
Delivery rejectDelivery(const Delivery& delivery, const PrintJob& job);

inline constexpr std::string_view rejectedStamp = "VERWORFEN";

// The bottom row's notice of a delivery (code page 437): "Gedruckt: FILE"
// or "Verworfen: FILE" for the folders, "" for a device or a program.
std::string deliveryNotice(const Delivery& delivery);

// Milliseconds a device may refuse data before the job fails (30 s unless
// set).
void setPrinterDeviceTimeout(int ms);
// Milliseconds a printer command may run before it is ended and the job
// fails (60 s unless set). While it runs, Esc stops it too; with a console,
// the printer check's warning then offers to try again.
void setPrinterCommandTimeout(int ms);

}  // namespace vendrax
