/*
 * Turns a sub-command's argument list into a map from option name to value and hands the values
 * out as text, whole numbers or decimals. The constructor checks names, pairing and duplicates;
 * the form of a value is checked only when integer or number asks for it, so a value fetched with
 * text comes back unchecked. Both kinds of failure leave as UsageError with a German message.
 */
#include "shell/command_options.h"

#include "data/number_text.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

// A whole text of the form [sign] digits [. digits] (or [sign] . digits).
bool isDecimalNumber(const std::string& text, bool allowSign, bool allowFraction) {
  std::size_t i = 0;
  if (allowSign && i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (allowFraction && i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Both digit runs count together, so with allowFraction "5." and ".5" pass, while "." fails for
  // want of a digit and "12a" for the text left over.
  return digits > 0 && i == text.size();
}

}  // namespace

CommandOptions::CommandOptions(const CommandArgs& args,
                               std::initializer_list<std::string_view> known) {
  // Options come in pairs: the name, then its value.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    bool isKnown = false;
    for (std::string_view k : known) isKnown = isKnown || name == k;
    if (!isKnown) throw UsageError{"unbekannte Option: " + name};
    if (i + 1 >= args.size()) throw UsageError{"Wert fehlt nach " + name};
    // emplace leaves an existing entry alone and returns false, which is how a repeated option is
    // noticed.
    if (!values_.emplace(name, args[i + 1]).second) {
      throw UsageError{"Option doppelt angegeben: " + name};
    }
  }
}

std::optional<std::string> CommandOptions::text(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int CommandOptions::integer(const std::string& name, int low, int high,
                            std::optional<int> fallback) const {
  const auto it = values_.find(name);
  if (it == values_.end()) {
    if (fallback) return *fallback;
    throw UsageError{"Option fehlt: " + name};
  }
  const std::string& value = it->second;
  if (!isDecimalNumber(value, false, false) || value.size() > 3 || std::stoi(value) < low ||
      std::stoi(value) > high) {
    throw UsageError{"ungültiger Wert für " + name + ": " + value + " (erlaubt " +
                     std::to_string(low) + " bis " + std::to_string(high) + ")"};
  }
  return std::stoi(value);
}

float CommandOptions::number(const std::string& name, std::optional<float> fallback,
                             bool allowSign) const {
  const auto it = values_.find(name);
  if (it == values_.end()) {
    if (fallback) return *fallback;
    throw UsageError{"Option fehlt: " + name};
  }
  if (!isDecimalNumber(it->second, allowSign, true)) {
    throw UsageError{"ungültiger Wert für " + name + ": " + it->second};
  }
  // The form was checked above, so a failure here is reported as a number too large. It must leave
  // as UsageError, because commands give a ProcessingError a different exit status.
  try {
    return readNumber(it->second);
  } catch (const ProcessingError&) {
    throw UsageError{"Wert zu groß für " + name + ": " + it->second};
  }
}

}  // namespace vendrax
