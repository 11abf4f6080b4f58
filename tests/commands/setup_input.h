// The setup command with scripted standard input, as a pipe or as a
// terminal at which lines are typed.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/setup_command.h"

namespace vendrax::test {

class ScriptedSecretInput : public SecretInput {
 public:
  ScriptedSecretInput(const std::string& text, bool terminal) : in_(text), terminal_(terminal) {}
  bool isTerminal() const override { return terminal_; }
  std::optional<std::string> readLine(const char* prompt) override {
    prompts.emplace_back(prompt);
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    return line;
  }
  // The prompts shown, in order.
  std::vector<std::string> prompts;

 private:
  std::istringstream in_;
  bool terminal_;
};

struct SetupRun {
  int status = 0;
  std::string out;
  std::string err;
  std::vector<std::string> prompts;
};

// Runs setup on the given input: lines typed at a terminal, or a pipe.
inline SetupRun runSetup(const CommandArgs& args, const std::string& input = "",
                         bool terminal = false) {
  ScriptedSecretInput secrets(input, terminal);
  std::ostringstream out, err;
  SetupRun run;
  run.status = runSetupCommand(args, out, err, secrets);
  run.out = out.str();
  run.err = err.str();
  run.prompts = secrets.prompts;
  return run;
}

}  // namespace vendrax::test
