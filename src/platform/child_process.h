// Programs started directly, without a shell: the arguments are passed as
// they are, so no character in them changes what is run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax {

// The program's file: a name with "/" as it is, otherwise the first
// executable of that name on PATH; nullopt when there is none.
std::optional<std::string> findProgram(std::string_view name);

// How long a program may take: timeoutMs in all (0 for no limit), and
// giveUp, asked several times a second while it runs, which ends the wait
// when it returns true.
struct ProgramWait {
  int timeoutMs = 0;
  std::function<bool()> giveUp;
};

enum class ProgramEnd {
  exited,    // the program ended by itself
  timedOut,  // the time limit passed
  gaveUp,    // giveUp asked to stop
};

struct ProgramOutcome {
  ProgramEnd end = ProgramEnd::exited;
  int exitStatus = 0;  // the exit code, or 128 + signal number
  // What the program wrote to standard output and standard error (the last
  // 4000 bytes).
  std::string output;
};

// Runs argv[0] in a process group of its own with input on its standard
// input and waits for it to end, not for the end of its output (a process
// it leaves behind may hold that open). On a time-out or when the caller
// gives up, the whole process group is killed and reaped. A program that
// cannot be started raises a ProcessingError.
ProgramOutcome runProgramWithInput(const std::vector<std::string>& argv, std::string_view input,
                                   const ProgramWait& wait = {});

}  // namespace vendrax
