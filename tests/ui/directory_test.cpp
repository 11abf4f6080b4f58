#include "ui/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// A data directory as a DOS diskette copied onto Linux leaves it: upper-case
// names, one renamed in mixed case, plus a hidden file and a subdirectory.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDataDirectory(dir.path());
    for (const char* name : {"MANDANT.DAT", "KASSE.DAT", "Kasse1.dat", "1ARBNE.DAT", "NOTIZ",
                             "KK010101.KKM", "KK020101.KKM", "kk030101.kkm", ".KK040101.KKM"}) {
      dir.write(name, "x");
    }
    fs::create_directory(dir.path() / "ARCHIV.KKM");
  }
  void TearDown() override { setDataDirectory("."); }

  test::TempDir dir;
};

TEST_F(DirectoryTest, CountsMatchingOrdinaryFilesWithoutRegardToCase) {
  EXPECT_EQ(countFiles("mandant.dat", 0), 1);
  EXPECT_EQ(countFiles("KASSE1.DAT", 0), 1);
  EXPECT_EQ(countFiles("1arbne.dat", 0), 1);
  EXPECT_EQ(countFiles("Notiz", 0), 1);
  EXPECT_EQ(countFiles("2arbne.dat", 0), 0);
  // Three accumulator files: the hidden one and the directory do not count.
  EXPECT_EQ(countFiles("*.kkm", 0), 3);
  EXPECT_EQ(countFiles("*.*", 0), 8);
  EXPECT_EQ(countFiles("nowhere\\mandant.dat", 0), 0);
}

TEST_F(DirectoryTest, CutsTheMaskTo43CharactersAndDropsTrailingBlanks) {
  EXPECT_EQ(countFiles("mandant.dat   ", 0), 1);
  // Without the cut, the "x" in position 44 would make the name invalid.
  EXPECT_EQ(countFiles("mandant.dat" + std::string(32, ' ') + "x", 0), 1);
  EXPECT_EQ(countFiles("mandant.dat" + std::string(31, ' ') + "x", 0), 0);
}

TEST_F(DirectoryTest, ListsUpperCaseNamesWithTheirAttributes) {
  std::vector<std::string> names;
  std::vector<int> attrs;
  EXPECT_EQ(listFiles("*.KKM", 0, 10, names, attrs), 3);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KK010101.KKM", "KK020101.KKM", "KK030101.KKM"}));
  EXPECT_EQ(attrs, (std::vector<int>{dosattr::archive, dosattr::archive, dosattr::archive}));
}

TEST_F(DirectoryTest, ListsNoMoreThanMaxCount) {
  std::vector<std::string> names{"stale"};
  std::vector<int> attrs{99};
  EXPECT_EQ(listFiles("*.*", 0, 2, names, attrs), 2);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(attrs.size(), 2u);
  EXPECT_EQ(listFiles("*.*", 0, 0, names, attrs), 0);
  EXPECT_TRUE(names.empty());
}

TEST(DirectoryMissingTest, AMissingDataDirectoryHoldsNothing) {
  test::TempDir dir;
  setDataDirectory(dir.path() / "gone");
  std::vector<std::string> names;
  std::vector<int> attrs;
  EXPECT_EQ(countFiles("*.*", 0), 0);
  EXPECT_EQ(listFiles("*.*", 0, 5, names, attrs), 0);
  setDataDirectory(".");
}

}  // namespace
}  // namespace vendrax
