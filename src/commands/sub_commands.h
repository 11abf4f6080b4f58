// The sub-commands of the binary by name, each on the output and error
// streams it is given.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "commands/commands.h"

namespace vendrax {

struct SubCommand {
  std::string_view name;
  int (*run)(const CommandArgs& args, std::ostream& out, std::ostream& err);
};

// Every sub-command, in the order of the usage text.
std::span<const SubCommand> subCommands();

// The sub-command called name, or nullptr.
const SubCommand* findSubCommand(std::string_view name);

}  // namespace vendrax
