// The standard output of a shell command the tests run (a poppler tool on a
// PDF, say); "" when it cannot be started.
#pragma once

#include <string>

namespace vendrax::test {

std::string commandOutput(const std::string& command);

}  // namespace vendrax::test
