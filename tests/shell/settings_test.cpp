/*
 * Checks that what the setup command writes to vendrax.cfg is what loadSettings reads back. Tests
 * feed passwords through a replaced standard input, then look at the raw file, its permissions or
 * the loaded Settings. Successive setup calls in one test build on the same file, so their order
 * matters: each changes the values it names and keeps the others.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <sstream>

#include "platform/cp437.h"
#include "shell/setup_command.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using SettingsTest = test::DataDirTest;

// Runs the setup command with the given standard input.
int setup(const CommandArgs& args, const std::string& input = "") {
  std::istringstream in(input);
  // Setting a stream buffer also clears the stream's error state, so an end of input reached in
  // one call does not spoil reads in the next.
  auto* old = std::cin.rdbuf(in.rdbuf());
  const int status = runSetupCommand(args);
  std::cin.rdbuf(old);
  return status;
}

TEST_F(SettingsTest, MissingFileMeansNothingIsSetUp) {
  const Settings s = loadSettings();
  EXPECT_FALSE(s.present);
  EXPECT_EQ(s.ownerName, "");
  EXPECT_EQ(s.passwordHash, "");
  EXPECT_TRUE(s.bell);
}

TEST_F(SettingsTest, SetupStoresOwnerInCodePage437AndOnlyAHashOfThePassword) {
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "Müller & Söhne", "--password-stdin"},
                  "Geheim\n"),
            0);
  const std::string file = dir.read("vendrax.cfg");
  // The expected bytes are code page 437: 0x81 is ü and 0x94 is ö. Each hex escape ends at the
  // next letter because l and h are not hex digits.
  EXPECT_NE(file.find("owner = M\x81ller & S\x94hne\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("Geheim"), std::string::npos);
  EXPECT_EQ(file.find("geheim"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "vendrax.cfg").c_str(), &st), 0);
  // 077 selects the group and other bits: mode 0600 gives 0, while 0640 would give 040 and fail.
  EXPECT_EQ(st.st_mode & 077, 0u);

  const Settings s = loadSettings();
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.ownerName, "Müller & Söhne"_cp);
  EXPECT_TRUE(passwordMatches(s.passwordHash, normalisePassword("GEHEIM")));

  // The owner alone changes; the password stays until --no-password.
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "Neu"}), 0);
  EXPECT_TRUE(passwordMatches(loadSettings().passwordHash, "geheim"));
  ASSERT_EQ(setup({"--data", dir.path().string(), "--no-password"}), 0);
  EXPECT_EQ(loadSettings().passwordHash, "");
  EXPECT_EQ(loadSettings().ownerName, "Neu");
}

TEST_F(SettingsTest, SetupRefusesBadValues) {
  const std::string d = dir.path().string();
  struct Case {
    CommandArgs args;
    std::string input;
  };
  // The limits are tested from both sides: 38 characters of owner and 9 of password are refused
  // here, 37 and 8 are accepted at the end. The euro sign has no place in code page 437.
  const Case cases[] = {
      {{"--data", d, "--owner", std::string(38, 'x')}, ""},
      {{"--data", d, "--owner", "Preis in €"}, ""},
      {{"--data", d, "--password-stdin"}, "neunZeich\n"},
      {{"--data", d, "--password-stdin"}, "\n"},
      {{"--data", d, "--password-stdin"}, ""},
      {{"--data", d, "--password-stdin", "--no-password"}, "abc\n"},
      {{"--data", d, "--owner"}, ""},
      {{"--data", d, "--colour"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setup(c.args, c.input), 2) << c.args.back() << " / " << c.input;
  }
  // No refused call may leave settings behind, not even partly.
  EXPECT_EQ(dir.read("vendrax.cfg"), "");
  EXPECT_EQ(setup({"--data", d, "--owner", std::string(37, 'x'), "--password-stdin"}, "achtZeic\n"),
            0);
}

// Drive letters of DOS paths are kept, and a rewrite by setup keeps them.
TEST_F(SettingsTest, DriveSettingsAreReadAndKept) {
  // Only drive_c counts: its outer blanks are trimmed and the inner one stays, while the capital D
  // and the two-letter cc are ignored.
  dir.write("vendrax.cfg",
            "owner = A\ndrive_c = /srv/zeit erfassung \ndrive_D=/mnt/d\ndrive_cc = /x\n");
  EXPECT_EQ(loadSettings().drives, (DriveMap{{'c', "/srv/zeit erfassung"}}));
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "B"}), 0);
  EXPECT_EQ(loadSettings().drives, (DriveMap{{'c', "/srv/zeit erfassung"}}));
}

}  // namespace
}  // namespace vendrax
