/*
 * Maps the first word of a command line to the code that serves it. One constant table pairs each
 * name with a function of a common signature; subCommands hands out the whole table and
 * findSubCommand searches it from the top. Small wrappers fit in the two run functions that take
 * other parameters.
 */
#include "commands/sub_commands.h"

#include <ostream>

#include "commands/check_command.h"
#include "commands/compute_command.h"
#include "commands/demo_command.h"
#include "commands/export_command.h"
#include "commands/print_command.h"
#include "commands/report_command.h"
#include "commands/restore_command.h"
#include "commands/setup_command.h"
#include "commands/view_command.h"
#include "commands/wagetax_command.h"

namespace vendrax {

namespace {

// Picks the overload without a SecretInput, so a password comes from standard input.
int runSetup(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  return runSetupCommand(args, out, err);
}

// The viewer draws on the terminal; only its messages take a stream.
int runView(const CommandArgs& args, std::ostream&, std::ostream& err) {
  return runViewCommand(args, err);
}

// clang-format off
constexpr SubCommand commands[] = {
    {"setup", runSetup},
    {"wagetax", runWagetaxCommand},
    {"compute", runComputeCommand},
    {"print", runPrintCommand},
    {"view", runView},
    {"export", runExportCommand},
    {"report", runReportCommand},
    {"check", runCheckCommand},
    {"restore", runRestoreCommand},
    {"demo", runDemoCommand},
};
// clang-format on

}  // namespace

std::span<const SubCommand> subCommands() {
  return commands;
}

// The whole name must match, case included. The pointer leads into the static table and stays
// valid for the whole run.
const SubCommand* findSubCommand(std::string_view name) {
  for (const SubCommand& command : commands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace vendrax
