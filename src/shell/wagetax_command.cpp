#include "shell/wagetax_command.h"

#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "data/number_text.h"
#include "payroll/wage_tax.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax wagetax";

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
  return digits > 0 && i == text.size();
}

struct UsageError {
  std::string message;
};

class Options {
 public:
  Options(const CommandArgs& args) {
    static const char* known[] = {"--period",   "--wage",   "--allowance", "--class",
                                  "--children", "--church", "--one-off"};
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& name = args[i];
      bool isKnown = false;
      for (const char* k : known) isKnown = isKnown || name == k;
      if (!isKnown) throw UsageError{"unbekannte Option: " + name};
      if (i + 1 >= args.size()) throw UsageError{"Wert fehlt nach " + name};
      if (!values_.emplace(name, args[i + 1]).second) {
        throw UsageError{"Option doppelt angegeben: " + name};
      }
      ++i;
    }
  }

  bool has(const std::string& name) const { return values_.count(name) != 0; }

  // The option as a number; a missing optional option gives its default.
  float number(const std::string& name, std::optional<float> fallback, bool allowSign) const {
    const auto it = values_.find(name);
    if (it == values_.end()) {
      if (fallback) return *fallback;
      throw UsageError{"Option fehlt: " + name};
    }
    if (!isDecimalNumber(it->second, allowSign, true)) {
      throw UsageError{"ungültiger Wert für " + name + ": " + it->second};
    }
    try {
      return readNumber(it->second);
    } catch (const ProcessingError&) {
      throw UsageError{"Wert zu groß für " + name + ": " + it->second};
    }
  }

  int integer(const std::string& name, int low, int high, bool required) const {
    const auto it = values_.find(name);
    if (it == values_.end()) {
      if (!required) return low;
      throw UsageError{"Option fehlt: " + name};
    }
    const std::string& text = it->second;
    if (!isDecimalNumber(text, false, false) || text.size() > 3 || std::stoi(text) < low ||
        std::stoi(text) > high) {
      throw UsageError{"ungültiger Wert für " + name + ": " + text + " (erlaubt " +
                       std::to_string(low) + " bis " + std::to_string(high) + ")"};
    }
    return std::stoi(text);
  }

 private:
  std::map<std::string, std::string> values_;
};

void printValue(std::ostream& out, const char* name, float value) {
  out << name << ": " << trimmedNumberText(value) << '\n';
}

}  // namespace

int runWagetaxCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    const Options options(args);
    const bool oneOff = options.has("--one-off");
    WageTaxInput in;
    if (!oneOff || options.has("--period")) {
      in.periodCode = options.integer("--period", periodYear, periodMonth, true);
    }
    in.taxableWage = options.number("--wage", std::nullopt, true);
    in.periodAllowance = options.number("--allowance", 0.0f, true);
    in.taxClass = options.integer("--class", 0, 6, true);
    in.childAllowances = options.number("--children", 0.0f, false);
    in.churchRate = options.number("--church", 0.0f, false);
    if (oneOff) {
      const float amount = options.number("--one-off", std::nullopt, true);
      const OneOffTax extra = oneOffWageTax(in.taxableWage, amount, in.periodAllowance, in.taxClass,
                                            in.childAllowances, in.churchRate);
      printValue(out, "oneOffWageTax", extra.wageTax);
      printValue(out, "oneOffChurchTax", extra.churchTax);
      return 0;
    }
    const WageTaxResult r = computeWageTax(in);
    printValue(out, "wageTax", r.wageTax);
    printValue(out, "churchTax", r.churchTax);
    printValue(out, "churchTaxBase", r.churchTaxBase);
    printValue(out, "wageAfterAllowances", r.wageAfterAllowances);
    printValue(out, "stepLower", r.stepLower);
    printValue(out, "stepUpper", r.stepUpper);
    return 0;
  } catch (const UsageError& e) {
    err << commandName << ": " << e.message << '\n';
    return 2;
  } catch (const ProcessingError& e) {
    err << commandName << ": Verarbeitungsfehler " << e.code() << ": " << e.what() << '\n';
    return 1;
  }
}

int runWagetaxCommand(const CommandArgs& args) {
  return runWagetaxCommand(args, std::cout, std::cerr);
}

}  // namespace vendrax
