/*
 * Runs backupData with typed keys against two temporary folders serving as drives a: and b:, then
 * looks at the screen, the folders and the returned notice. A script that ends early is used on
 * purpose: it leaves the dialog on screen, where it can be examined. The data directory dir comes
 * from the screen fixture and holds one file at the start.
 */
#include "services/data_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "session/run_state.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class DataBackup : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dir.write("mandant.dat", "Mandanten");
    state.settings.backupDriveA = driveA.path();
    state.settings.backupDriveB = driveB.path();
  }

  // The order is the file system's, so tests take the first name only where a single archive is
  // expected.
  static std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  // Runs the dialog with the keys; false when they ran out while it waited.
  // The notice it returned is kept in notice.
  bool backup(const std::string& keys) {
    screen().type(keys);
    try {
      // A dialog cut short throws before the assignment, so notice then keeps the text of the
      // previous run. A ProcessingError is not caught here and reaches the test.
      notice = backupData(state.settings);
      return true;
    } catch (const KeyScriptExhausted&) {
      return false;
    }
  }

  std::string notice;

  test::TempDir driveA;
  test::TempDir driveB;
};

TEST_F(DataBackup, DialogOffersDriveAAndReturnWritesOneArchiveThere) {
  // The main screen's background, on which the shadow and the clearing show.
  for (int r = 1; r <= 25; ++r) printAt(1, r, std::string(80, '.'), 48);
  EXPECT_FALSE(backup(""));
  expectRows(10,
             {
                 "╔═════════════════════ Dateien sichern ════════════════════╗",
                 "║ Es werden jetzt alle Dateien von Vendrax V3.2 gesichert. ║",
                 "║                                                          ║",
                 "║ Legen Sie bitte Ihre formatierte Sicherungs-Diskette in  ║",
                 "║ Laufwerk a: und bestätigen mit der Taste >RETURN<.       ║",
                 "║                                                          ║",
                 "║             Mit der Taste >ESC< zurück                   ║",
                 "╚══════════════════════════════════════════════════════════╝",
             },
             10);
  // Column 21 of row 14 is the drive letter in the box. The box covers columns 10 to 69 and rows
  // 10 to 17, so its shadow falls on column 70 and row 18.
  EXPECT_EQ(attr(21, 14), 48);
  EXPECT_EQ(attr(12, 11), 74);
  EXPECT_EQ(attr(70, 11), 0);  // shadow
  EXPECT_EQ(attr(11, 18), 0);

  ASSERT_TRUE(backup("Enter"));
  const auto names = namesIn(driveA.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(0, 8), "vendrax-");
  EXPECT_TRUE(namesIn(driveB.path()).empty());
  // The screen is cleared in light grey on black for the backup.
  for (int r : {1, 12, 25}) EXPECT_EQ(row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(attr(1, 1), 7);
  EXPECT_EQ(attr(80, 25), 7);
}

TEST_F(DataBackup, OnlyTheTwoDriveLettersCanBeTypedAndEscWritesNothing) {
  // x and c are refused and B counts as b, so the archive lands on drive b:.
  ASSERT_TRUE(backup("\"x\" \"B\" \"c\" Enter"));
  EXPECT_EQ(namesIn(driveB.path()).size(), 1u);
  EXPECT_TRUE(namesIn(driveA.path()).empty());

  ASSERT_TRUE(backup("\"b\" Esc"));
  EXPECT_EQ(namesIn(driveB.path()).size(), 1u);
  EXPECT_TRUE(namesIn(driveA.path()).empty());
}

TEST_F(DataBackup, ADriveThatIsNotSetUpIsDriveNotReadyAndSaysWhatToDo) {
  state.settings.backupDriveA = driveA.path();
  // An empty path means not set up. Drive a: stays usable, so the last check can show that the
  // backup does not fall back to it.
  state.settings.backupDriveB.clear();
  screen().type("\"b\" Enter");
  try {
    notice = backupData(state.settings);
    ADD_FAILURE() << "no failure for a drive that is not set up";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::diskNotReady);
    EXPECT_EQ(e.advice(), "Laufwerk b: ist nicht eingerichtet: vendrax setup --drive-b ORDNER");
  }
  EXPECT_TRUE(namesIn(driveA.path()).empty());
}

TEST_F(DataBackup, AnEmptiedDriveLetterAsksAgain) {
  // False is the expected result: both Enters on the empty field leave the dialog waiting until
  // the keys run out.
  EXPECT_FALSE(backup("Del Enter Enter"));
  EXPECT_EQ(text(21, 14, 1), " ");
  EXPECT_EQ(attr(21, 14), 48);
  EXPECT_TRUE(namesIn(driveA.path()).empty());
  ASSERT_TRUE(backup("Ctrl+Y Enter \"a\" Enter"));
  EXPECT_EQ(namesIn(driveA.path()).size(), 1u);
}

// The bottom row's notice names the archive from the data directory when
// the drive lies inside it, else by its whole path, and counts the files.
TEST_F(DataBackup, TheNoticeNamesTheArchiveAndItsFiles) {
  ASSERT_TRUE(backup("Enter"));
  const fs::path outside = driveA.path() / namesIn(driveA.path()).at(0);
  EXPECT_EQ(notice, "Gesichert: " + outside.string() + " (1 Datei)");

  dir.write("kasse.dat", "Kassen");
  fs::create_directory(dir.path() / "sicherung");
  state.settings.backupDriveA = dir.path() / "sicherung";
  state.settings.backupDriveB.clear();
  // The folder sicherung and the archive made in it are not counted: mandant.dat and kasse.dat
  // give 2.
  ASSERT_TRUE(backup("Enter"));
  const auto names = namesIn(dir.path() / "sicherung");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(notice, "Gesichert: sicherung/" + names[0] + " (2 Dateien)");
  // Esc is a normal return with an empty notice, which replaces the one kept from the run before.
  ASSERT_TRUE(backup("Esc"));
  EXPECT_EQ(notice, "");
}

}  // namespace
}  // namespace vendrax
