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

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_job.h"

namespace vendrax {

enum class PrinterKind { pdf, file, device, command, commandRaw };

struct PrinterSetting {
  PrinterKind kind = PrinterKind::pdf;
  std::string folder = "Druck";  // pdf and file
  std::string device;            // device
  std::vector<std::string> command;
};

// The setting's value; an empty value is the default (pdf). nullopt with a
// German message in error when the value is not understood.
std::optional<PrinterSetting> parsePrinterSetting(std::string_view value, std::string& error);

// The destination of the run (set at start-up; pdf until then).
void setPrinterSetting(const PrinterSetting& setting);
const PrinterSetting& printerSetting();

// The printer status byte of the destination (bits as the parallel port's
// status register): folders are ready when they can be written, a command
// when its program is found, a device as its LPGETSTATUS tells. A
// destination that is not ready has its reason written to the log.
int printerStatus();

// Sends the finished job to the destination. documentName names the
// document in file names ("Liste-Kassen"). Returns where it went: the
// file's name relative to the data directory for the folders, the device's
// path, or the program's name. Failures raise a ProcessingError and leave
// no partial file.
std::string deliverPrintJob(const PrintJob& job, std::string_view documentName);

// Milliseconds a device may refuse data before the job fails (30 s unless
// set).
void setPrinterDeviceTimeout(int ms);
// Milliseconds a printer command may run before it is ended and the job
// fails (60 s unless set). While it runs, Esc stops it too; with a console,
// the printer check's warning then offers to try again.
void setPrinterCommandTimeout(int ms);

// The file the last job went to, once, for the main screen's notice ("" when
// there is nothing new).
std::string takeDeliveredFileNotice();

}  // namespace vendrax
