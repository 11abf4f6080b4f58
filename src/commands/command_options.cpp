#include "commands/command_options.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <utility>

#include "data/number_text.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/read_only.h"
#include "shell/dates.h"

namespace vendrax {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// [sign] digits with at most one decimal separator, at least one digit.
bool isPlainNumber(std::string_view text, bool allowSign, std::string_view separators) {
  std::size_t i = 0;
  if (allowSign && i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  bool separator = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
    } else if (!separator && separators.find(text[i]) != std::string_view::npos) {
      separator = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

}  // namespace

CommandOptions::CommandOptions(const CommandArgs& args,
                               std::initializer_list<std::string_view> valueOptions,
                               std::initializer_list<std::string_view> flags,
                               std::size_t maxOperands) {
  const auto contains = [](std::initializer_list<std::string_view> list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    std::string value;
    if (name == readOnlyFlag) {
      // Every command takes it: the run writes nothing into the data
      // directory from here on.
      setReadOnlyRun(readOnlyOptionReason);
    } else if (contains(flags, name)) {
      // a flag stands alone
    } else if (contains(valueOptions, name)) {
      if (i + 1 >= args.size()) throw UsageError{"Wert fehlt nach " + name};
      value = args[++i];
    } else if (!name.starts_with("-") && operands_.size() < maxOperands) {
      operands_.push_back(name);
      continue;
    } else if (!name.starts_with("-")) {
      throw UsageError{"überzählige Angabe: " + name};
    } else {
      throw UsageError{"unbekannte Option: " + name};
    }
    if (!values_.emplace(name, value).second) {
      throw UsageError{"Option doppelt angegeben: " + name};
    }
  }
}

const std::string* CommandOptions::find(const std::string& name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

void CommandOptions::refuse(const std::string& name, std::string_view allowed) const {
  throw UsageError{"ungültiger Wert für " + name + ": \"" + *find(name) +
                   "\" (erlaubt: " + std::string(allowed) + ")"};
}

std::optional<std::string> CommandOptions::text(const std::string& name) const {
  if (const std::string* value = find(name)) return *value;
  return std::nullopt;
}

int CommandOptions::integer(const std::string& name, int low, int high,
                            std::optional<int> fallback) const {
  const std::string* value = find(name);
  if (!value) {
    if (fallback) return *fallback;
    throw UsageError{"Option fehlt: " + name};
  }
  const std::string allowed = std::to_string(low) + " bis " + std::to_string(high);
  if (!allDigits(*value) || value->size() > 9) refuse(name, allowed);
  const long n = std::stol(*value);
  if (n < low || n > high) refuse(name, allowed);
  return static_cast<int>(n);
}

int CommandOptions::choice(const std::string& name,
                           std::initializer_list<std::pair<std::string_view, int>> words,
                           std::optional<int> fallback) const {
  const std::string* value = find(name);
  if (!value) {
    if (fallback) return *fallback;
    throw UsageError{"Option fehlt: " + name};
  }
  std::string allowed;
  for (const auto& [word, number] : words) {
    if (*value == word) return number;
    allowed += (allowed.empty() ? "" : ", ") + std::string(word);
  }
  refuse(name, allowed);
}

float CommandOptions::pfennig(const std::string& name, std::optional<float> fallback) const {
  const std::string* value = find(name);
  if (!value) {
    if (fallback) return *fallback;
    throw UsageError{"Option fehlt: " + name};
  }
  const std::string allowed = "ganze Pfennig von 0 bis " + std::to_string(maxPfennig);
  if (!allDigits(*value) || value->size() > 12 || std::stol(*value) > maxPfennig) {
    refuse(name, allowed);
  }
  return readNumber(*value);
}

float CommandOptions::fieldValue(const std::string& name, std::size_t maxChars, float maxValue,
                                 std::string_view allowed, float fallback) const {
  const std::string* value = find(name);
  if (!value) return fallback;
  if (value->size() > maxChars || !isPlainNumber(*value, false, ".")) refuse(name, allowed);
  const float n = readNumber(*value);
  if (n > maxValue) refuse(name, allowed);
  return n;
}

std::string CommandOptions::formInput(const std::string& name, std::size_t width) const {
  const std::string* value = find(name);
  if (!value) return "";
  if (value->size() > width || !isPlainNumber(*value, true, ".,")) {
    refuse(name, "eine Zahl mit höchstens " + std::to_string(width) +
                     " Zeichen, Komma oder Punkt als Dezimalzeichen, z. B. 160,25");
  }
  return utf8ToCp437(*value);
}

std::optional<std::string> CommandOptions::date() const {
  const std::string* value = find("--date");
  if (!value) return std::nullopt;
  auto parsed = parseDateText(*value);
  if (!parsed) refuse("--date", "ein Datum TT.MM.JJJJ, z. B. 15.03.1993");
  return parsed;
}

std::optional<std::string> CommandOptions::dataDirectory() const {
  const std::string* value = find("--data");
  if (!value) return std::nullopt;
  if (value->empty()) refuse("--data", "ein Verzeichnis");
  return *value;
}

std::optional<std::string> directoryProblem(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto status = std::filesystem::status(dir, ec);
  if (ec || !std::filesystem::exists(status)) return "gibt es nicht";
  if (!std::filesystem::is_directory(status)) return "ist kein Ordner";
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return "kann nicht gelesen werden (" + ec.message() + ")";
  return std::nullopt;
}

std::optional<int> refuseDataDirectory(std::ostream& err, std::string_view command,
                                       const std::filesystem::path& dir) {
  const auto problem = directoryProblem(dir);
  if (!problem) return std::nullopt;
  err << command << ": Das Datenverzeichnis " << dir.string() << " " << *problem
      << ". Geben Sie mit --data das Verzeichnis der Daten an.\n";
  return 2;
}

int reportUsageError(std::ostream& err, std::string_view command, const UsageError& error,
                     std::string_view usage) {
  err << command << ": " << error.message << '\n' << usage;
  return 2;
}

void chooseReadOnlyRun(const std::filesystem::path& dataDir) {
  if (isReadOnlyRun()) return;
  if (std::string reason = unwritableReason(dataDir); !reason.empty()) {
    setReadOnlyRun(std::move(reason));
  }
}

std::optional<std::string> readOnlyRefusal(const std::filesystem::path& dataDir) {
  // Missing rights alone are the command's own failure, with its advice;
  // a read-only medium is refused here.
  if (!isReadOnlyRun() && unwritableReason(dataDir) == readOnlyMediumReason) {
    setReadOnlyRun(readOnlyMediumReason);
  }
  if (!isReadOnlyRun()) return std::nullopt;
  return "Nur lesen: " + readOnlyReason() + "; es wird nichts geändert.";
}

std::string processingErrorText(const ProcessingError& error) {
  std::string text = "Verarbeitungsfehler " + std::to_string(error.code()) + ": " +
                     std::string(errorName(error.code()));
  if (!error.file().empty()) text += ": " + error.file();
  if (!error.advice().empty()) text += ". " + error.advice();
  return text + " (" + error.what() + ")";
}

}  // namespace vendrax
