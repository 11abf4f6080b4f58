// Programs started directly, without a shell: the arguments are passed as
// they are, so no character in them changes what is run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax {

// The program's file: a name with "/" as it is, otherwise the first
// executable of that name on PATH; nullopt when there is none.
std::optional<std::string> findProgram(std::string_view name);

struct ProgramOutcome {
  int exitStatus = 0;  // the exit code, or 128 + signal number
  // What the program wrote to standard output and standard error (the last
  // 4000 bytes).
  std::string output;
};

// Runs argv[0] with input on its standard input and waits for it to end.
// A program that cannot be started raises a ProcessingError.
ProgramOutcome runProgramWithInput(const std::vector<std::string>& argv, std::string_view input);

}  // namespace vendrax
