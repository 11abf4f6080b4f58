// The "--name value" options of the sub-commands, with their checks. A
// malformed command line raises UsageError; the command then prints its
// message and exits with status 2.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/commands.h"

namespace vendrax {

struct UsageError {
  std::string message;  // German, UTF-8
};

class CommandOptions {
 public:
  // Every argument must be a known option followed by its value; an option
  // may be given once.
  CommandOptions(const CommandArgs& args, std::initializer_list<std::string_view> known);

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  // The value as typed, or nullopt.
  std::optional<std::string> text(const std::string& name) const;

  // A whole number from low to high (at most three digits); a missing
  // option gives fallback, or is an error without one.
  int integer(const std::string& name, int low, int high,
              std::optional<int> fallback = std::nullopt) const;

  // A decimal number ([sign] digits [. digits]) read as the program reads
  // numbers; a missing option gives fallback, or is an error without one.
  float number(const std::string& name, std::optional<float> fallback, bool allowSign) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace vendrax
