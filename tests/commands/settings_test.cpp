/*
 * Checks that vendrax.cfg survives the trip between text on disk and the Settings value in memory,
 * and that unusable input is turned away without damaging the file. The file is filled either by
 * hand through the fixture's directory or by the setup command, then read back with
 * loadSettings(), which takes no path and finds the file in the fixture's data directory. The
 * owner is UTF-8 on disk but code page 437 in memory, so expected owners with umlauts carry the
 * _cp suffix, while printer and drive texts are compared as UTF-8. Password tests compare hashes
 * by matching, since the text of a hash changes with its salt.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "commands/setup_command.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "setup_input.h"
#include "shell/dates.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using SettingsTest = test::DataDirTest;

// Runs the setup command with the given standard input (not a terminal).
int setup(const CommandArgs& args, const std::string& input = "") {
  // Only the exit status is passed on. The tests below expect 0 for stored settings, 2 for
  // arguments or input that are refused, and 1 when the settings file already there cannot be
  // used.
  return test::runSetup(args, input).status;
}

TEST_F(SettingsTest, MissingFileMeansNothingIsSetUp) {
  // A missing file is no error: loading yields the defaults, with present left false so that
  // callers can tell the difference.
  const Settings s = loadSettings();
  EXPECT_FALSE(s.present);
  EXPECT_EQ(s.ownerName, "");
  EXPECT_EQ(s.passwordHash, "");
  EXPECT_TRUE(s.bell);
}

TEST_F(SettingsTest, SetupStoresOwnerInUtf8AndOnlyAHashOfThePassword) {
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "Müller & Söhne", "--password-stdin"},
                  "Geheim\n"),
            0);
  const std::string file = dir.read("vendrax.cfg");
  EXPECT_NE(file.find("owner = Müller & Söhne\n"), std::string::npos) << file;
  // Both spellings are searched for because the password is normalised before hashing: a leak
  // could show it as typed or in its lower-case form.
  EXPECT_EQ(file.find("Geheim"), std::string::npos);
  EXPECT_EQ(file.find("geheim"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "vendrax.cfg").c_str(), &st), 0);
  // The mask 077 keeps the bits for group and others. Mode 0600 gives 0, whereas 0644 would give
  // 044 and fail.
  EXPECT_EQ(st.st_mode & 077, 0u);

  const Settings s = loadSettings();
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.ownerName, "Müller & Söhne"_cp);
  // Typed as "Geheim" and matched as "GEHEIM": case does not count once both sides are normalised.
  // passwordMatches is given the normalised form, which is why plain "geheim" is enough further
  // down.
  EXPECT_TRUE(passwordMatches(s.passwordHash, normalisePassword("GEHEIM")));

  // The owner alone changes; the password stays until --no-password.
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "Neu"}), 0);
  EXPECT_TRUE(passwordMatches(loadSettings().passwordHash, "geheim"));
  ASSERT_EQ(setup({"--data", dir.path().string(), "--no-password"}), 0);
  EXPECT_EQ(loadSettings().passwordHash, "");
  EXPECT_EQ(loadSettings().ownerName, "Neu");
}

TEST_F(SettingsTest, SetupStoresThePrinterAndKeepsTheRest) {
  const std::string d = dir.path().string();
  ASSERT_EQ(setup({"--data", d, "--owner", "Firma"}), 0);
  EXPECT_EQ(loadSettings().printer, "");
  ASSERT_EQ(setup({"--data", d, "--printer", "command lp -d \"Büro 2\""}), 0);
  // No _cp here: the printer command keeps its UTF-8 bytes, quotes included, unlike the owner.
  EXPECT_EQ(loadSettings().printer, "command lp -d \"Büro 2\"");
  EXPECT_EQ(loadSettings().ownerName, "Firma");
  ASSERT_EQ(setup({"--data", d, "--printer", "device /dev/usb/lp0"}), 0);
  // The leading line feed in the search text ties the key to the start of a line.
  EXPECT_NE(dir.read("vendrax.cfg").find("\nprinter = device /dev/usb/lp0\n"), std::string::npos);
}

TEST_F(SettingsTest, SetupKeepsTheBackupDrivesAsWritten) {
  const std::string d = dir.path().string();
  ASSERT_EQ(setup({"--data", d, "--drive-a", "/media/stick", "--drive-b", "sicherung"}), 0);
  // One search covers both entries and so also fixes their order, a directly before b. The
  // relative folder "sicherung" is not turned into an absolute path.
  EXPECT_NE(dir.read("vendrax.cfg").find("drive_a = /media/stick\ndrive_b = sicherung\n"),
            std::string::npos)
      << dir.read("vendrax.cfg");
  Settings s = loadSettings();
  EXPECT_EQ(s.drives, (std::map<char, std::string>{{'a', "/media/stick"}, {'b', "sicherung"}}));

  // Other options leave them; an empty folder removes one.
  ASSERT_EQ(setup({"--data", d, "--owner", "Neu", "--drive-b", ""}), 0);
  // An empty folder given to setup erases the entry from the map and the file. That differs from
  // an empty value in a file written by hand, which loads as an entry with an empty path.
  s = loadSettings();
  EXPECT_EQ(s.drives, (std::map<char, std::string>{{'a', "/media/stick"}}));
  EXPECT_EQ(dir.read("vendrax.cfg").find("drive_b"), std::string::npos);

  // Stored as it is, this value would put a second line, "owner = x", into the file. The owner
  // read afterwards shows that nothing was written.
  EXPECT_EQ(setup({"--data", d, "--drive-a", "a\nowner = x"}), 2);
  EXPECT_EQ(loadSettings().ownerName, "Neu");
}

TEST_F(SettingsTest, AnOlderHashStillVerifiesAndIsReplacedAtTheNextSetup) {
  // libsodium must be initialised before its other functions are used. It returns 0 the first time
  // and 1 when that was already done, so only a negative result is a failure.
  ASSERT_GE(sodium_init(), 0);
  // A hash of the dearer parameters of earlier versions.
  char older[crypto_pwhash_STRBYTES];
  // The 6 is the length of "geheim", already in normalised form. The result is a zero-terminated
  // string, so it can be appended to the file text as it is.
  ASSERT_EQ(crypto_pwhash_str_alg(older, "geheim", 6, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                  crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13),
            0);
  dir.write("vendrax.cfg", std::string("owner = Alt\npassword = ") + older + "\n");
  Settings s = loadSettings();
  EXPECT_TRUE(passwordMatches(s.passwordHash, "geheim"));
  EXPECT_FALSE(passwordMatches(s.passwordHash, "geheimx"));
  EXPECT_TRUE(passwordNeedsRehash(s.passwordHash));

  // Without the password the hash stays; with it, it is made anew.
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "Neu"}), 0);
  // Compared as text, not by matching: a new hash of the same password would have another salt and
  // so differ here.
  EXPECT_EQ(loadSettings().passwordHash, older);
  ASSERT_EQ(setup({"--data", dir.path().string(), "--password-stdin"}, "Geheim\n"), 0);
  s = loadSettings();
  EXPECT_FALSE(passwordNeedsRehash(s.passwordHash));
  EXPECT_TRUE(passwordMatches(s.passwordHash, "geheim"));
  EXPECT_EQ(s.ownerName, "Neu");
  EXPECT_FALSE(passwordNeedsRehash(hashPassword("abc")));
}

TEST_F(SettingsTest, SetupRefusesBadValues) {
  const std::string d = dir.path().string();
  struct Case {
    CommandArgs args;
    std::string input;
  };
  // Lengths sit just past the limits: 38 characters for an owner of at most 37, and the 9 of
  // "neunZeich" against the 8 of "Küchenß1", which is accepted below. An empty line and no input
  // at all are both refused as passwords, as is asking for a password and for none at once.
  const Case cases[] = {
      {{"--data", d, "--owner", std::string(38, 'x')}, ""},
      {{"--data", d, "--owner", "Preis in €"}, ""},
      {{"--data", d, "--password-stdin"}, "neunZeich\n"},
      {{"--data", d, "--password-stdin"}, "\n"},
      {{"--data", d, "--password-stdin"}, ""},
      {{"--data", d, "--password-stdin", "--no-password"}, "abc\n"},
      {{"--data", d, "--owner"}, ""},
      {{"--data", d, "--colour"}, ""},
      {{"--data", d, "--printer", "laser"}, ""},
      {{"--data", d, "--printer", "device"}, ""},
      {{"--data", d, "--printer", "pdf\nowner = x"}, ""},
      {{"--data", d, "--printer", "pdf a\tb"}, ""},
      {{"--data", d, "--drive-b", "a\tb"}, ""},
      // Typed in another encoding than UTF-8, or without a code page 437
      // form.
      {{"--data", d, "--drive-b", "/media/B\xFCro"}, ""},
      {{"--data", d, "--printer", "pdf B\xFCro"}, ""},
      {{"--data", d, "--password-stdin"}, "5€uro\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setup(c.args, c.input), 2) << c.args.back() << " / " << c.input;
  }
  // The cases share one directory, so this single look after the loop shows that none of them left
  // anything in the file.
  EXPECT_EQ(dir.read("vendrax.cfg"), "");
  // The limits count characters, not the bytes of UTF-8.
  EXPECT_EQ(setup({"--data", d, "--owner", "Müller" + std::string(31, 'x'), "--password-stdin"},
                  "Küchenß1\n"),
            0);
  EXPECT_TRUE(passwordMatches(loadSettings().passwordHash, normalisePassword("Küchenß1"_cp)));
}

TEST_F(SettingsTest, ReadsEveryKnownKeyAndSavesWhatReadsBackTheSame) {
  // One space after the equals sign belongs to the syntax and is dropped, as is the carriage
  // return at the line end. Further spaces are part of the value, so "=  Firma  Nord " reads as "
  // Firma  Nord ". Comment lines and blank lines are skipped, and "password =" without a trailing
  // space is a valid empty value.
  dir.write(
      "vendrax.cfg",
      "# comment\r\nowner =  Firma  Nord \r\n\nbell = 0\nmouse=1\nprinter = device /dev/usb/lp0\n"
      "drive_a = /media/diskette\ndrive_z = \npassword =\nprinter_timeout = 5\npdf_margin = 25\n");
  const Settings s = loadSettings();
  EXPECT_EQ(s.pdfMargin, 25);
  EXPECT_EQ(s.ownerName, " Firma  Nord ");
  EXPECT_FALSE(s.bell);
  EXPECT_TRUE(s.mouse);
  EXPECT_EQ(s.printer, "device /dev/usb/lp0");
  EXPECT_EQ(s.drives, (std::map<char, std::string>{{'a', "/media/diskette"}, {'z', ""}}));
  EXPECT_EQ(s.passwordHash, "");
  EXPECT_EQ(s.printerTimeout, 5);
  saveSettings(s);
  // Compares the whole Settings value, so a field that saving drops or alters shows up here.
  EXPECT_EQ(loadSettings(), s);
}

TEST_F(SettingsTest, ALineThatIsNotUnderstoodStopsWithTheFileTheLineAndTheProblem) {
  const std::string hash = hashPassword("abc", true);
  // Keeps the real salt and hash, from the first "$" after "p=", and puts other cost parameters
  // before them. With 4294967295 passes the line has to be refused from its parameters, since
  // computing such a hash would not end in any useful time.
  const std::string costly =
      "$argon2id$v=19$m=65536,t=4294967295,p=1" + hash.substr(hash.find('$', hash.find("p=")));
  struct Case {
    std::string line;
    std::string problem;
  };
  // Each problem is only a part of the expected message. A carriage return inside a line is a
  // control character, not a line end; "2O" ends in a letter; 31.02.1993 has the right form but is
  // no day; and "mouse = 0" fails because the line before it has already set mouse.
  const Case cases[] = {
      {"colour = 1", "unbekannter Schlüssel „colour“"},
      {"bell = 2", "„bell“ muss 0 oder 1 sein, nicht „2“"},
      {"password = geheim", "kein gültiger Paßwort-Hash"},
      {"password = " + hash.substr(0, hash.size() - 3), "kein gültiger Paßwort-Hash"},
      {"password = " + costly,
       "höchstens 5 Durchläufen und 64 MiB, Durchläufe mal Speicher "
       "höchstens 128 MiB"},
      {"owner Firma", "nicht die Form „Schlüssel = Wert“"},
      {"owner = " + std::string(38, 'x'), "mehr als 37 Zeichen"},
      {"owner = Firma\rpassword = x", "enthält Steuerzeichen"},
      {"printer = laser", "unbekannte Druckerausgabe"},
      {"printer_timeout = 0", "von 1 bis 3600"},
      {"printer_timeout = 3601", "von 1 bis 3600"},
      {"printer_timeout = 1m", "von 1 bis 3600"},
      {"owner = Preis in €", "„€“ (U+20AC), ein Zeichen, das das Programm nicht darstellen"},
      {"owner = Firma◙password = x", "„◙“ (U+25D9), in Codepage 437 ein Steuerzeichen"},
      {"date = 31.02.1993", "„31.02.1993“ ist kein Datum TT.MM.JJJJ"},
      {"pdf_margin = 5", "„pdf_margin“ muss eine Zahl von 8 bis 100 (Millimeter) sein, nicht „5“"},
      {"pdf_margin = 7", "„pdf_margin“ muss eine Zahl von 8 bis 100"},
      {"pdf_margin = 101", "„pdf_margin“ muss eine Zahl von 8 bis 100"},
      {"pdf_margin = 2O", "„pdf_margin“ muss eine Zahl"},
      {"mouse = 0", "„mouse“ steht mehr als einmal"},
  };
  for (const Case& c : cases) {
    // The line under test comes third, after a comment and a valid setting, so the reported number
    // 3 also proves that comment lines are counted.
    dir.write("vendrax.cfg", "# settings\nmouse = 1\n" + c.line + "\n");
    try {
      loadSettings();
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const SettingsError& e) {
      const std::string message = e.what();
      EXPECT_EQ(e.line(), 3) << c.line;
      // rfind with start position 0 can match only at the beginning, so a result of 0 means the
      // message starts with the file and line.
      EXPECT_EQ(
          message.rfind(
              "Die Einstellungsdatei " + (dir.path() / "vendrax.cfg").string() + ", Zeile 3: ", 0),
          0u)
          << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
  }
  // The bounds themselves are taken.
  for (const char* line :
       {"pdf_margin = 8", "pdf_margin = 100", "printer_timeout = 1", "printer_timeout = 3600"}) {
    dir.write("vendrax.cfg", std::string(line) + "\n");
    EXPECT_NO_THROW(loadSettings()) << line;
  }
  // setup does not overwrite a file it does not understand.
  dir.write("vendrax.cfg", "# settings\nmouse = 1\nmouse = 0\n");
  // The arguments are good and the file is not, hence status 1 rather than 2. The file must keep
  // its exact bytes, so that the user can still correct it.
  EXPECT_EQ(setup({"--data", dir.path().string(), "--owner", "Neu"}), 1);
  EXPECT_EQ(dir.read("vendrax.cfg"), "# settings\nmouse = 1\nmouse = 0\n");
}

TEST(PasswordHashCost, AdmitsTheOldAndTheNewCostAndNothingDearer) {
  // The salt and hash of a real string; only the cost parameters change.
  const std::string real = hashPassword("abc", true);
  const std::string tail = real.substr(real.find('$', real.find("p=")));
  struct Case {
    unsigned long memoryKiB, passes, lanes;
    bool accepted;
  };
  // Accepted are one lane, at most 5 passes, at most 65536 KiB, and memory times passes up to
  // 131072 KiB. 32768 times 4 is exactly 131072 and passes, while 32769 times 4 is 131076 and
  // fails. 1024 with 6 passes and 131072 with 1 keep within the product but break the limit on
  // passes or on memory.
  const Case cases[] = {
      {65536, 2, 1, true},  {7168, 5, 1, true},    {32768, 4, 1, true},  {65536, 1, 1, true},
      {65536, 3, 1, false}, {65536, 5, 1, false},  {32769, 4, 1, false}, {1024, 6, 1, false},
      {65537, 1, 1, false}, {131072, 1, 1, false}, {7168, 5, 2, false},
  };
  for (const Case& c : cases) {
    const std::string hash = "$argon2id$v=19$m=" + std::to_string(c.memoryKiB) +
                             ",t=" + std::to_string(c.passes) + ",p=" + std::to_string(c.lanes) +
                             tail;
    EXPECT_EQ(isAcceptedPasswordHash(hash), c.accepted) << hash;
  }
}

TEST_F(SettingsTest, AHugeSettingsFileIsRefusedUnread) {
  { std::ofstream(dir.path() / "vendrax.cfg"); }
  // Growing the file this way sets its length to 2 GiB without writing the content. The cast
  // matters: 2 shifted left by 30 is 2147483648, one more than a 32-bit int holds.
  std::filesystem::resize_file(dir.path() / "vendrax.cfg", std::uintmax_t{2} << 30);
  EXPECT_THROW(loadSettings(), ProcessingError);
  EXPECT_EQ(setup({"--data", dir.path().string(), "--owner", "Neu"}), 1);
}

TEST_F(SettingsTest, SetupStoresTheFileOwnerOnlyWhateverItsOldRights) {
  dir.write("vendrax.cfg", "owner = Alt\n");
  // Sets the mode outright, whatever the umask, so the old file really is open to everybody before
  // setup runs.
  std::filesystem::permissions(dir.path() / "vendrax.cfg", std::filesystem::perms(0666));
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "Neu"}), 0);
  EXPECT_EQ(std::filesystem::status(dir.path() / "vendrax.cfg").permissions(),
            std::filesystem::perms(0600));
}

TEST_F(SettingsTest, AnOwnerWithALineBreakInCodePage437IsRefused) {
  // "◙" is 0x0A and "♪" 0x0D in code page 437.
  for (const char* owner : {"Firma◙password = x", "Firma♪", "Tab\tFirma"}) {
    EXPECT_EQ(setup({"--data", dir.path().string(), "--owner", owner}), 2) << owner;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "vendrax.cfg"));
  Settings s;
  // Goes past setup to show that saveSettings checks the owner itself. The line feed is the same
  // byte that "◙" becomes in code page 437, and it would start a password line of its own.
  s.ownerName = "Firma\npassword = x";
  EXPECT_THROW(saveSettings(s), SettingsError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "vendrax.cfg"));
}

// The file is UTF-8 like every other configuration file: an owner typed by
// hand reads as the program shows it, and paths stay as they are.
TEST_F(SettingsTest, AFileInUtf8IsReadIntoCodePage437) {
  dir.write("vendrax.cfg", "owner = Müller GmbH\ndrive_a = /media/Bücher\ndate = 15.03.1993\n");
  const Settings s = loadSettings();
  EXPECT_EQ(s.ownerName, "Müller GmbH"_cp);
  EXPECT_EQ(s.drives, (DriveMap{{'a', "/media/Bücher"}}));
  EXPECT_EQ(s.date, "15.03.1993");
  saveSettings(s);
  // The complete text fixes the order of the keys. Password, bell and mouse are written although
  // the input lacked them, while the unset printer, time limit and margin are left out.
  EXPECT_EQ(dir.read("vendrax.cfg"),
            "# Vendrax installation settings (UTF-8)\nowner = Müller GmbH\npassword = \nbell = 1\n"
            "mouse = 1\ndate = 15.03.1993\ndrive_a = /media/Bücher\n");
}

// What editors add to a file typed by hand: a byte order mark, carriage
// returns before the line feeds.
TEST_F(SettingsTest, AByteOrderMarkAndCrLfLineEndsAreNoPartOfTheValues) {
  dir.write("vendrax.cfg", "\xEF\xBB\xBFowner = Müller GmbH\r\ndate = 15.03.1993\r\n");
  const Settings s = loadSettings();
  EXPECT_EQ(s.ownerName, "Müller GmbH"_cp);
  EXPECT_EQ(s.date, "15.03.1993");
  // Here the mark stands before a comment: unless it is removed first, the line would not begin
  // with "#" and would be read as a setting.
  dir.write("vendrax.cfg", "\xEF\xBB\xBF# Firma\r\nmouse = 0\r\n");
  EXPECT_FALSE(loadSettings().mouse);
}

// A file of an earlier version holds the owner in code page 437 (not valid
// UTF-8): it still opens, and the next setup writes it in UTF-8.
TEST_F(SettingsTest, AnOldCodePage437FileOpensAndIsWrittenBackInUtf8) {
  // Byte 0x81 is "ü" in code page 437, but in UTF-8 it cannot stand without a lead byte, which
  // makes the text invalid as UTF-8.
  dir.write("vendrax.cfg",
            "owner = M\x81ller Lohnb\x81ro\ndrive_a = /media/stick\ndrive_c = /srv/B\x81ro\n");
  EXPECT_EQ(loadSettings().ownerName, "Müller Lohnbüro"_cp);
  // In such a file the paths are converted as well: the drive arrives as UTF-8, while the owner
  // stays in code page 437.
  EXPECT_EQ(loadSettings().drives.at('c'), "/srv/Büro");
  ASSERT_EQ(setup({"--data", dir.path().string(), "--drive-b", "/media"}), 0);
  const std::string file = dir.read("vendrax.cfg");
  EXPECT_NE(file.find("owner = Müller Lohnbüro\n"), std::string::npos) << file;
  EXPECT_NE(file.find("drive_a = /media/stick\ndrive_b = /media\n"), std::string::npos) << file;
  EXPECT_EQ(loadSettings().ownerName, "Müller Lohnbüro"_cp);
}

TEST(DayOfRun, TheCommandLineWinsOverTheSettingsAndTheSettingsOverTheSystem) {
  Settings s;
  // With neither a date argument nor a date setting, the system date is used. The next two steps
  // add the setting and then the argument, each overriding what came before.
  EXPECT_EQ(dayOfRun(std::nullopt, s), systemDateText());
  s.date = "15.03.1993";
  EXPECT_EQ(dayOfRun(std::nullopt, s), "15.03.1993");
  EXPECT_EQ(dayOfRun("01.12.1993", s), "01.12.1993");
}

// Drive letters of DOS paths are kept, and a rewrite by setup keeps them.
TEST_F(SettingsTest, DriveSettingsAreReadAndKept) {
  dir.write("vendrax.cfg", "owner = A\ndrive_c = /srv/zeit erfassung\n");
  EXPECT_EQ(loadSettings().drives, (DriveMap{{'c', "/srv/zeit erfassung"}}));
  // Changing only the owner makes setup rewrite the file, and the path has to come through with
  // its space intact.
  ASSERT_EQ(setup({"--data", dir.path().string(), "--owner", "B"}), 0);
  EXPECT_EQ(loadSettings().drives, (DriveMap{{'c', "/srv/zeit erfassung"}}));
}

}  // namespace
}  // namespace vendrax
