/*
 * Checks that the view command turns down unusable arguments with status 2 and its usage, and
 * unusable files with status 1 and no usage.
 */
#include "commands/view_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/temp_dir.h"

namespace vendrax {
namespace {

// What is refused before the terminal is taken over.
TEST(ViewCommand, RefusesWhatItCannotShow) {
  test::TempDir dir;
  dir.write("gross.prn", "");
  // One byte over the limit, reached by setting the size without writing the contents.
  std::filesystem::resize_file(dir.path() / "gross.prn", maxViewedFileSize + 1);
  const struct {
    CommandArgs args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"a.prn", "b.prn"}, 2},
      {{"--x"}, 2},
      {{(dir.path() / "fehlt.prn").string()}, 1},
      {{dir.path().string()}, 1},
      {{(dir.path() / "gross.prn").string()}, 1},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(runViewCommand(c.args, err), c.status);
    // Compares two truth values, so the usage must appear for status 2 and must be absent for
    // status 1.
    EXPECT_EQ(err.str().find("Aufruf: vendrax view") != std::string::npos, c.status == 2)
        << err.str();
  }
}

}  // namespace
}  // namespace vendrax
