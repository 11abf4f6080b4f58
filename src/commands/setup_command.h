#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "commands/commands.h"

namespace vendrax {

// Where setup reads a password from: a line of standard input, typed
// without echo when it is a terminal.
class SecretInput {
 public:
  virtual ~SecretInput() = default;
  // True when a person types at a terminal (setup may then ask).
  virtual bool isTerminal() const = 0;
  // One line without its line end, the prompt shown first on a terminal;
  // nullopt at the end of the input.
  virtual std::optional<std::string> readLine(const char* prompt) = 0;
};

// vendrax setup [--data DIR] [--owner NAME]
//               [--password | --password-stdin | --no-password]
//               [--date TT.MM.JJJJ | --no-date] [--printer VALUE]
//               [--drive-a FOLDER] [--drive-b FOLDER]
// Sets the installation settings of a data directory, changing only what
// the options name. A password is asked for with --password, and on the
// first setup of a directory at a terminal.
int runSetupCommand(const CommandArgs& args, std::ostream& out, std::ostream& err,
                    SecretInput& input);
// The same with the password read from standard input.
int runSetupCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
