#include "commands/sub_commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

// Every sub-command refuses an option it does not know in the same way:
// what is wrong, then its own usage, status 2 and nothing on the output.
TEST(SubCommands, RefuseAnUnknownOptionWithTheirUsage) {
  for (const SubCommand& command : subCommands()) {
    SCOPED_TRACE(std::string(command.name));
    for (const CommandArgs& args : {CommandArgs{"--bogus"}, CommandArgs{"--bogus", "1"}}) {
      std::ostringstream out, err;
      EXPECT_EQ(command.run(args, out, err), 2);
      EXPECT_EQ(out.str(), "");
      const std::string name = "vendrax " + std::string(command.name);
      EXPECT_TRUE(
          err.str().starts_with(name + ": unbekannte Option: --bogus\nAufruf: " + name + " "))
          << err.str();
    }
  }
  EXPECT_EQ(findSubCommand("compute")->name, "compute");
  EXPECT_EQ(findSubCommand("--bogus"), nullptr);
  EXPECT_EQ(findSubCommand("computer"), nullptr);
}

// Setup, wrapped for the table, hands both streams on in their order.
TEST(SubCommands, SetupWritesToTheStreamsGiven) {
  const test::TempDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(
      findSubCommand("setup")->run({"--data", dir.path().string(), "--no-password"}, out, err), 0);
  EXPECT_TRUE(out.str().starts_with("Einstellungen gespeichert in ")) << out.str();
  EXPECT_EQ(err.str(), "");
  setDataDirectory(".");
}

}  // namespace
}  // namespace vendrax
