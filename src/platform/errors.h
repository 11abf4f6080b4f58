// The program's failures. Every failure of a file, the disk, the printer or
// the arithmetic is a ProcessingError carrying the DOS-style error number
// that the processing error handler shows; ProgramExit ends the program
// through the normal way out (terminal restored).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vendrax {

// DOS-style error numbers shown after " Fehlercode:".
namespace errorcode {
inline constexpr int illegalCall = 5;
inline constexpr int overflow = 6;
inline constexpr int divisionByZero = 11;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int fileNotFound = 53;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int pathFileAccessError = 75;
}  // namespace errorcode

// Maps a system error (errno value) to the DOS-style number.
int errorCodeFromErrno(int errnum);

class ProcessingError : public std::runtime_error {
 public:
  // detail: the full message for the log, e.g. "write 1arbne.dat: No space left on device".
  // advice: one German line (UTF-8) saying what is wrong and what to do,
  // shown in the error box under the number; empty when there is none.
  ProcessingError(int code, const std::string& detail, std::string file = {},
                  std::string advice = {})
      : std::runtime_error(detail),
        code_(code),
        file_(std::move(file)),
        advice_(std::move(advice)) {}
  int code() const { return code_; }
  // The file the failure concerns, when there is one.
  const std::string& file() const { return file_; }
  const std::string& advice() const { return advice_; }

  // A failure of a system call on a file: the number from errno, the
  // message naming the operation (German, e.g. "Schreiben von"), the file
  // and systemErrorText. A full disk brings its advice along.
  static ProcessingError fromErrno(int errnum, const std::string& operation,
                                   const std::string& file);

 private:
  int code_;
  std::string file_;
  std::string advice_;
};

// What a system error (errno value) means, in German (UTF-8), with the
// system's own text after it in parentheses: "Der Datenträger ist voll (No
// space left on device)". The one place that words a full disk.
std::string systemErrorText(int errnum);

// True when the system error means that the disk (or the user's quota) is
// full.
bool isDiskFull(int errnum);

// The German name of an error number ("Datenträger voll"), in UTF-8.
std::string_view errorName(int code);

// What a user does about an error of that number, in German (UTF-8): the
// log's advice where the failure brings none of its own.
std::string_view errorAdvice(int code);

// Ends the program with the given exit status. runProgram (shell/program.h)
// catches it and returns status and message to main, which prints the
// message once the terminal is restored. Deliberately not a std::exception,
// so no error handler swallows it.
struct ProgramExit {
  int status = 0;
  // Shown on standard error once the terminal is restored (may be empty).
  std::string message;
};

}  // namespace vendrax
