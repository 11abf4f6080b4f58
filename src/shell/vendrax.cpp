// The program's entry: command line, sub-commands, and the interactive run.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/commands.h"
#include "shell/wagetax_command.h"

namespace {

constexpr const char* usageText =
    "Aufruf: vendrax [--data DIR] [--date TT.MM.JJJJ]\n"
    "        vendrax --help | --version\n";

void printUsage(std::FILE* out) {
  std::fputs(usageText, out);
}

struct SubCommand {
  std::string_view name;
  int (*run)(const vendrax::CommandArgs&);
};

// Sub-commands, one line each.
const std::vector<SubCommand> subCommands = {
    {"wagetax", vendrax::runWagetaxCommand},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (const auto& sub : subCommands) {
      if (sub.name == argv[1]) return sub.run(vendrax::CommandArgs(argv + 2, argv + argc));
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      printUsage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("Vendrax 3.2");
      return 0;
    }
    std::fprintf(stderr, "vendrax: unbekannte Option: %s\n", argv[i]);
    printUsage(stderr);
    return 2;
  }
  std::fputs("vendrax: der Bildschirmbetrieb ist noch nicht verfügbar.\n", stderr);
  return 1;
}
