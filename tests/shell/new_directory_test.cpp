#include "shell/new_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Every name under root, links not followed.
std::set<std::string> names(const fs::path& root) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    found.insert(entry.path().lexically_relative(root).string());
  }
  return found;
}

// What is made goes again unless kept, and only that: a folder, file or
// link that was there stays, also when making fails half-way.
TEST(NewDirectory, RemovesWhatItMadeAndNothingElse) {
  const std::string tooLong(300, 'x');
  const struct {
    const char* what;
    fs::path dir;  // under the fixture below
    bool made;     // made without error
    bool keep;
    std::set<std::string> after;  // beside the fixture's own names
  } cases[] = {
      {"deep, dropped", "neu/a/b", true, false, {}},
      {"deep, kept", "neu/a/b", true, true, {"neu", "neu/a", "neu/a/b"}},
      {"below an existing folder", "da/neu/", true, false, {}},
      {"existing", "da", true, false, {}},
      {"through a link", "link/../neu", true, true, {"echt/neu"}},
      {"a file in the way", "datei/neu", false, false, {}},
      {"a dangling link", "lose", false, false, {}},
      {"fails after the first folder", fs::path("neu") / tooLong, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir dir;
    fs::create_directories(dir.path() / "da");
    fs::create_directories(dir.path() / "echt" / "innen");
    fs::create_directory_symlink(dir.path() / "echt" / "innen", dir.path() / "link");
    fs::create_symlink(dir.path() / "fehlt", dir.path() / "lose");
    dir.write("datei", "x");
    std::set<std::string> expected = names(dir.path());
    expected.insert(c.after.begin(), c.after.end());
    {
      std::error_code ec;
      NewDirectory made(dir.path() / c.dir, ec);
      EXPECT_EQ(!ec, c.made) << ec.message();
      if (!ec) {
        EXPECT_TRUE(fs::is_directory(dir.path() / c.dir));
      }
      if (c.keep) made.keep();
    }
    EXPECT_EQ(names(dir.path()), expected);
  }
}

}  // namespace
}  // namespace vendrax
