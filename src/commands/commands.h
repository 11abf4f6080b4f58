// Sub-commands of the binary that work without the screen. Each takes the
// arguments after its name and returns the process's exit status
// (0 success, 1 failure of the work, 2 malformed command line).
#pragma once

#include <string>
#include <vector>

namespace vendrax {

using CommandArgs = std::vector<std::string>;

}  // namespace vendrax
