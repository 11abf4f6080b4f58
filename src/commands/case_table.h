// A table of cases for the sub-commands that compute one case from their
// options: a header row of option names (without "--"), tab-separated, then
// one case a line. Each line runs through the same function as the single
// case, so both give the same values.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/commands.h"

namespace vendrax {

// The results of one case, by name, each value as the single case prints it.
using CaseResults = std::vector<std::pair<std::string, std::string>>;

// One case from its options; raises UsageError for a bad option and
// CaseError for a case that cannot be computed.
using CaseFunction = std::function<CaseResults(const CommandArgs& options)>;

struct CaseError {
  std::string message;  // German, UTF-8
};

// Reads the table from source (a file, or "-" for in) and writes the input
// columns followed by the result columns of the first case, one line per
// case, tab-separated. The header may name each of columns at most once, in
// any order; a missing column and an empty field leave the option out (its
// default holds). A bad line stops the run with its number in a German
// message on err, status 2; a table that cannot be read gives status 1.
int runCaseTable(std::string_view commandName, const std::string& source,
                 const std::vector<std::string_view>& columns, const CaseFunction& runCase,
                 std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vendrax
