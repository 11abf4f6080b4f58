// The command line of the binary and its sub-commands: "--name value"
// options and stand-alone flags, with the checks of their values. A
// malformed command line raises UsageError; the command then prints its
// message and exits with status 2.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/commands.h"

namespace vendrax {

class ProcessingError;

struct UsageError {
  std::string message;  // German, UTF-8
};

// The flag every command takes: the run writes nothing into the data
// directory (platform/read_only.h). Parsing it makes the run read-only.
inline constexpr std::string_view readOnlyFlag = "--read-only";

class CommandOptions {
 public:
  // Every argument must be a known option followed by its value, or a known
  // flag (readOnlyFlag always is one); each may be given once. Up to maxOperands arguments that are
  // not options (a file name) are taken in order.
  CommandOptions(const CommandArgs& args, std::initializer_list<std::string_view> valueOptions,
                 std::initializer_list<std::string_view> flags = {}, std::size_t maxOperands = 0);

  // The arguments that are not options, in order.
  const std::vector<std::string>& operands() const { return operands_; }

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  // The value as typed, or nullopt.
  std::optional<std::string> text(const std::string& name) const;

  // A whole number from low to high (digits only); a missing option gives
  // fallback, or is an error without one.
  int integer(const std::string& name, int low, int high,
              std::optional<int> fallback = std::nullopt) const;

  // One of the given words, as its number; a missing option gives fallback,
  // or is an error without one.
  int choice(const std::string& name, std::initializer_list<std::pair<std::string_view, int>> words,
             std::optional<int> fallback = std::nullopt) const;

  // An amount in whole Pfennig, 0 to maxPfennig, digits only.
  float pfennig(const std::string& name, std::optional<float> fallback) const;
  static constexpr long maxPfennig = 999999999;

  // A number of at most maxChars characters, digits with at most one
  // decimal point, not above maxValue: what a numeric field of the employee
  // pages of that width holds. allowed names the range in the message.
  float fieldValue(const std::string& name, std::size_t maxChars, float maxValue,
                   std::string_view allowed, float fallback) const;

  // An input of the payroll form as typed (code page 437), "" when absent:
  // at most width characters, an optional minus sign, digits and one
  // decimal point or comma; letters are refused.
  std::string formInput(const std::string& name, std::size_t width) const;

  // "--date TT.MM.JJJJ", checked as a calendar date; nullopt when absent.
  std::optional<std::string> date() const;
  // "--data DIR", not empty; nullopt when absent.
  std::optional<std::string> dataDirectory() const;

 private:
  const std::string* find(const std::string& name) const;
  std::vector<std::string> operands_;
  [[noreturn]] void refuse(const std::string& name, std::string_view allowed) const;

  std::map<std::string, std::string> values_;
};

// A malformed command line as every sub-command reports it: the command's
// name and what is wrong, then its "Aufruf: ..." lines. Returns the exit
// status 2.
int reportUsageError(std::ostream& err, std::string_view command, const UsageError& error,
                     std::string_view usage);

// The data directory's own failure, as "check" reports it: "gibt es
// nicht", "ist kein Ordner" or "kann nicht gelesen werden (...)"; nullopt
// when it can be listed.
std::optional<std::string> directoryProblem(const std::filesystem::path& dir);
// The German line of that failure, and status 2, for a sub-command that
// needs the directory: nullopt when there is none.
std::optional<int> refuseDataDirectory(std::ostream& err, std::string_view command,
                                       const std::filesystem::path& dir);

// A processing error as the sub-commands report it: the German text with
// the error number first, the system's message after it in brackets.
std::string processingErrorText(const ProcessingError& error);

// Makes the run read-only when the data directory cannot be written (a
// read-only medium or mount, no write permission); a run that is read-only
// already stays so.
void chooseReadOnlyRun(const std::filesystem::path& dataDir);

// For the commands that write into the data directory (restore, setup,
// demo): the German "Nur lesen: …" refusal when the run is read-only or the
// directory lies on a read-only medium; nullopt when they may go on.
std::optional<std::string> readOnlyRefusal(const std::filesystem::path& dataDir);

}  // namespace vendrax
