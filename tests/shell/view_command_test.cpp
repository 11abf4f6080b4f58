/*
 * Checks the view command's exit status for input it does not show: 2 for a wrong argument list, 1
 * for a path that is missing, a directory or too large.
 */
#include "shell/view_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace vendrax {
namespace {

// What is refused before the terminal is taken over.
TEST(ViewCommand, RefusesWhatItCannotShow) {
  test::TempDir dir;
  dir.write("gross.prn", "");
  // One byte over the limit, set without writing the contents.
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
  for (const auto& c : cases) EXPECT_EQ(runViewCommand(c.args), c.status);
}

}  // namespace
}  // namespace vendrax
