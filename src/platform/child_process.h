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
  // The program's descendants that were ended with it (their process ids).
  std::vector<long> ended;
};

// Runs argv[0] in a process group of its own with input on its standard
// input (its only descriptors: that, and its output and error, which are
// captured) and waits for it to end, not for the end of its output (a
// process it leaves behind may hold that open). On a time-out, when the
// caller gives up or when the wait ends by an exception, the program and
// every descendant are killed, one that left the process group (setsid)
// too, and reaped: the process is the reaper of its children's descendants
// (PR_SET_CHILD_SUBREAPER). Descendants left behind by a program that ended
// by itself are its business; when they end, the next run reaps them,
// each by its own id, never a child other code waits for. A program that
// cannot be started raises a ProcessingError.
ProgramOutcome runProgramWithInput(const std::vector<std::string>& argv, std::string_view input,
                                   const ProgramWait& wait = {});

}  // namespace vendrax
