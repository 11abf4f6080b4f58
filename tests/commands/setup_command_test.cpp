/*
 * Runs the setup command on scripted input against a temporary data directory and checks the exit
 * status, the texts, the prompts and what is left on disk. The runs go through test::runSetup,
 * which builds a new input and new streams for each call, except for one that calls
 * runSetupCommand directly to bring its own input. What was stored is then read back with
 * loadSettings, which depends on the data directory currently set. Status 2 stands for a refusal
 * and status 1 for a data directory that could not be made, and several tests compare the disk
 * after a refusal with its earlier state.
 */
#include "commands/setup_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_set.h"
#include "setup_input.h"
#include "shell/settings.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Everything under root: each file with its bytes, each folder as "/".
std::map<std::string, std::string> tree(const fs::path& root) {
  // The keys are relative to root and sorted by the map, so two snapshots can be compared with ==
  // and a folder comes before what it holds.
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_directory()) {
      found[name] = "/";
    } else {
      // Binary mode keeps line ends such as "\r\n" byte for byte. The stream for the bytes is new
      // for each file, because inserting an empty file sets its failbit; the string is then simply
      // empty.
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      found[name] = bytes.str();
    }
  }
  return found;
}

// A terminal at which nothing of a new directory is there yet while the
// password is typed: a setup broken off at the prompt leaves nothing.
class NothingMadeAtThePrompt : public test::ScriptedSecretInput {
 public:
  // The base class is told that it is a terminal, since a pipe would not be prompted on a first
  // setup.
  NothingMadeAtThePrompt(const std::string& typed, fs::path watched)
      : ScriptedSecretInput(typed, true), watched_(std::move(watched)) {}
  std::optional<std::string> readLine(const char* prompt) override {
    // Checked before the line is handed over, so a password typed twice checks the folder at both
    // prompts.
    EXPECT_FALSE(fs::exists(watched_)) << prompt;
    return ScriptedSecretInput::readLine(prompt);
  }

 private:
  fs::path watched_;
};

class SetupCommand : public test::DataDirTest {
 protected:
  std::string d() const { return dir.path().string(); }
  // A directory set up before, with the password "alt".
  void setUpBefore() {
    // A fatal failure here leaves only this helper, and the calling test goes on after it.
    ASSERT_EQ(
        test::runSetup({"--data", d(), "--owner", "Firma", "--password-stdin"}, "alt\n").status, 0);
  }
  // An empty argument means that no password is set, which is stored as an empty hash. Otherwise
  // the argument is normalised before it is matched, so a password typed as "Neu" is found again
  // as "neu".
  bool passwordIs(const std::string& password) {
    const std::string hash = loadSettings().passwordHash;
    return password.empty() ? hash.empty() : passwordMatches(hash, normalisePassword(password));
  }
};

// Which options ask, what is asked, and what each answer leaves.
TEST_F(SetupCommand, AsksForThePasswordOnlyWhenAnOptionOrTheFirstSetupSaysSo) {
  struct Case {
    const char* what;
    bool before;  // a set-up directory with the password "alt"
    std::vector<std::string> options;
    bool terminal;
    std::string typed;
    int status;
    // Counts calls of readLine, not passwords accepted. A line read for --password-stdin counts as
    // one, and a first entry that is refused ends the questions: "neunZeich" gives 1 although a
    // second line is waiting, while "eins" and "zwei" give 2.
    std::size_t prompts;
    std::string password;  // afterwards
  };
  const Case cases[] = {
      {"first setup at a terminal", false, {}, true, "neu\nneu\n", 0, 2, "neu"},
      {"first setup, Enter alone", false, {}, true, "\n", 0, 1, ""},
      {"first setup from a pipe", false, {"--owner", "X"}, false, "", 0, 0, ""},
      {"drive alone", true, {"--drive-a", "sicherung"}, true, "", 0, 0, "alt"},
      {"date alone", true, {"--date", "01.04.1993"}, true, "", 0, 0, "alt"},
      {"--password", true, {"--password"}, true, "Neu\nNeu\n", 0, 2, "neu"},
      {"--password, too long", true, {"--password"}, true, "neunZeich\nneunZeich\n", 2, 1, "alt"},
      {"--password, mismatch",
       true,
       {"--password", "--drive-a", "neu"},
       true,
       "eins\nzwei\n",
       2,
       2,
       "alt"},
      {"--password, empty", true, {"--password"}, true, "\n", 2, 1, "alt"},
      {"--password, no terminal", true, {"--password"}, false, "neu\nneu\n", 2, 0, "alt"},
      {"--password-stdin", true, {"--password-stdin"}, false, "neu\n", 0, 1, "neu"},
      {"--no-password", true, {"--no-password"}, true, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the settings file the directory counts as never set up, so no case inherits the
    // password of the one before. The folder that "drive alone" makes stays, as no later case
    // depends on it.
    fs::remove(dir.path() / "vendrax.cfg");
    if (c.before) setUpBefore();
    CommandArgs args = {"--data", d()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::SetupRun run = test::runSetup(args, c.typed, c.terminal);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.prompts.size(), c.prompts);
    // Checked for refusals too: there it must still be the password from before the run.
    EXPECT_TRUE(passwordIs(c.password));
    if (c.status == 2) {
      // One German line, no usage text, nothing written.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      EXPECT_EQ(run.err.find("Aufruf"), std::string::npos) << run.err;
      // The settings file exists exactly if the case began with one, so a refusal neither creates
      // nor removes it.
      EXPECT_EQ(fs::exists(dir.path() / "vendrax.cfg"), c.before);
      // The mismatch case also names the drive folder "neu", which must not have been made before
      // the passwords were compared.
      EXPECT_FALSE(fs::exists(dir.path() / "neu"));
    }
  }
}

TEST_F(SetupCommand, PasswordMessagesSayWhatIsWrong) {
  setUpBefore();
  EXPECT_EQ(test::runSetup({"--data", d(), "--password"}, "eins\nzwei\n", true).err,
            "vendrax setup: Die beiden Eingaben stimmen nicht überein; nichts wurde geändert.\n");
  // "neunZeich" has nine characters, one more than allowed, and a single typed line is enough
  // because the length is checked before the repetition is asked for.
  EXPECT_EQ(test::runSetup({"--data", d(), "--password"}, "neunZeich\n", true).err,
            "vendrax setup: Das Paßwort hat mehr als 8 Zeichen.\n");
  // Options that exclude each other are a malformed command line.
  const test::SetupRun both = test::runSetup({"--data", d(), "--password", "--no-password"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("Aufruf"), std::string::npos);
}

TEST_F(SetupCommand, ADriveFolderIsCreatedWhenItsParentExistsAndRefusedOtherwise) {
  setUpBefore();
  // Despite its name this folder lies inside the data directory; what matters is that it is handed
  // over as an absolute path.
  const fs::path outside = dir.path() / "stick";
  fs::create_directory(outside);
  // Relative folders lie in the data directory.
  const test::SetupRun made =
      test::runSetup({"--data", d(), "--drive-a", "sicherung", "--drive-b", outside / "b"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_directory(dir.path() / "sicherung"));
  EXPECT_TRUE(fs::is_directory(outside / "b"));
  EXPECT_NE(made.out.find("sicherung für Laufwerk a: angelegt"), std::string::npos) << made.out;
  // The settings keep a relative folder as it was given and do not expand it to the full path.
  EXPECT_EQ(loadSettings().drives, (DriveMap{{'a', "sicherung"}, {'b', (outside / "b").string()}}));

  // An existing folder is taken as it is; a missing parent or a file is
  // refused, with the settings unchanged.
  EXPECT_EQ(test::runSetup({"--data", d(), "--drive-a", outside.string()}).status, 0);
  // Taken after the last accepted change, so that the comparison below covers the refusals alone.
  const std::string before = dir.read("vendrax.cfg");
  dir.write("datei", "");
  const struct {
    std::string folder;
    const char* says;
  } refusals[] = {
      {(dir.path() / "fehlt" / "a").string(), "fehlt, und "},
      {"fehlt/a", "fehlt, und "},
      {"datei", "ist kein Ordner"},
  };
  for (const auto& r : refusals) {
    const test::SetupRun refused = test::runSetup({"--data", d(), "--drive-a", r.folder});
    EXPECT_EQ(refused.status, 2) << r.folder;
    EXPECT_NE(refused.err.find("Laufwerk a:"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
  }
  // Only the last folder of a path may be created; the missing parent is not made on the way.
  EXPECT_FALSE(fs::exists(dir.path() / "fehlt"));
  EXPECT_EQ(dir.read("vendrax.cfg"), before);

  // The first setup of a new data directory creates it and the folder in it.
  const fs::path fresh = dir.path() / "neu";
  // The parent of "sicherung/" is the data directory, which does not exist until this very run
  // makes it, so the check for a parent has to allow for that. The trailing slash must not be
  // taken for a further, empty folder name.
  ASSERT_EQ(test::runSetup({"--data", fresh.string(), "--drive-a", "sicherung/"}).status, 0);
  EXPECT_TRUE(fs::is_directory(fresh / "sicherung"));
}

// Whatever setup refuses, late or early, it leaves no data directory, lock
// file, settings or drive folder behind, and an existing directory as it
// was.
TEST_F(SetupCommand, ARefusedSetupLeavesTheFileSystemAsItFoundIt) {
  // The refusals come at different stages, from reading the options to making folders. A name of
  // 300 characters exceeds the 255 bytes that common file systems allow, so the second drive fails
  // after the first was acceptable, and nothing of the first may remain.
  const struct {
    const char* what;
    std::vector<std::string> options;
    bool terminal;
    std::string typed;
  } refusals[] = {
      {"unknown option", {"--bogus"}, false, ""},
      {"owner", {"--owner", "Preis in €"}, false, ""},
      {"date", {"--date", "31.02.1993"}, false, ""},
      {"printer", {"--printer", "laser"}, false, ""},
      {"drive without parent", {"--drive-a", "fehlt/a"}, false, ""},
      {"second drive cannot be made",
       {"--drive-a", "sicherung", "--drive-b", std::string(300, 'x')},
       false,
       ""},
      {"passwords differ", {"--drive-a", "sicherung"}, true, "eins\nzwei\n"},
      {"password too long", {"--password-stdin"}, false, "neunZeich\n"},
      {"no password given", {"--password-stdin"}, false, ""},
      {"--password without terminal", {"--password"}, false, "neu\nneu\n"},
  };
  const fs::path existing = dir.path() / "alt";
  fs::create_directory(existing);
  dir.write("alt/NOTIZ", "Notizen\r\n");
  const auto before = tree(existing);
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    // Each refusal runs on a path whose parent is missing as well, and on a folder with a file but
    // no settings. The first shows that created parents are removed again, the second that
    // cleaning up does not touch what was there.
    for (const fs::path& data : {dir.path() / "neu" / "tief", existing}) {
      CommandArgs args = {"--data", data.string()};
      args.insert(args.end(), r.options.begin(), r.options.end());
      const test::SetupRun run = test::runSetup(args, r.typed, r.terminal);
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "neu"));
    EXPECT_EQ(tree(existing), before);
  }
  // A data directory that cannot be made: what to do, status 1, and the
  // folder made on the way to it goes again.
  const test::SetupRun failed =
      test::runSetup({"--data", (dir.path() / "neu" / std::string(300, 'x')).string()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("mit --data ein anderes Verzeichnis: Verarbeitungsfehler"),
            std::string::npos)
      << failed.err;
  EXPECT_FALSE(fs::exists(dir.path() / "neu"));
  // Through a link the directory is the one the system finds there.
  fs::create_directories(dir.path() / "echt" / "innen");
  // The system follows the link before it applies "..", so link/../daten is echt/daten. Shortening
  // the path as text would give daten beside the link instead, which the last check rules out.
  fs::create_directory_symlink(dir.path() / "echt" / "innen", dir.path() / "link");
  ASSERT_EQ(test::runSetup({"--data", (dir.path() / "link" / ".." / "daten").string()}).status, 0);
  EXPECT_TRUE(fs::exists(dir.path() / "echt" / "daten" / "vendrax.cfg"));
  EXPECT_FALSE(fs::exists(dir.path() / "daten"));

  // Accepted, the same setup makes what it names, and no lock file stays.
  const fs::path fresh = dir.path() / "neu" / "tief";
  // Watches "neu" and not only "tief" below it, so a parent made too early is noticed as well.
  NothingMadeAtThePrompt input("geheim\ngeheim\n", dir.path() / "neu");
  std::ostringstream out, err;
  ASSERT_EQ(runSetupCommand({"--data", fresh.string(), "--drive-a", "sicherung"}, out, err, input),
            0)
      << err.str();
  EXPECT_EQ(input.prompts.size(), 2u);
  std::vector<std::string> made;
  for (const auto& [name, bytes] : tree(dir.path() / "neu")) made.push_back(name);
  // The complete list is compared, so a leftover lock or temporary file would show up as an extra
  // name.
  EXPECT_EQ(made, (std::vector<std::string>{"tief", "tief/sicherung", "tief/vendrax.cfg"}));
  // passwordIs reads from the data directory currently set, so it has to be pointed at the new one
  // first.
  setDataDirectory(fresh);
  EXPECT_TRUE(passwordIs("geheim"));
}

// Taking the directory finishes a replacement that a killed restore left,
// and setup says so.
TEST_F(SetupCommand, SaysThatItFinishedAnInterruptedRestore) {
  dir.write("Notiz", "alt");
  dir.write(".vendrax-abc123", "neu");
  struct stat st {};
  // The journal line needs the real inode number of the replacement file, which is known only once
  // the file has been written.
  ASSERT_EQ(::stat((dir.path() / ".vendrax-abc123").c_str(), &st), 0);
  // An entry holds the replacement file, its inode number and the name it is to take, separated by
  // tabs, and "end" closes the list. Here .vendrax-abc123 is to become Notiz, so Notiz must read
  // "neu" afterwards.
  dir.write(std::string(fileSetJournalName),
            "vendrax-journal 1\n.vendrax-abc123\t" + std::to_string(st.st_ino) + "\tNotiz\nend\n");
  const test::SetupRun run = test::runSetup({"--data", d(), "--no-password"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("vendrax setup: Eine unterbrochene Wiederherstellung wurde abgeschlossen"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(dir.read("Notiz"), "neu");
}

TEST_F(SetupCommand, SetsAndRemovesTheWorkingDate) {
  setUpBefore();
  ASSERT_EQ(test::runSetup({"--data", d(), "--date", "31.12.1993"}).status, 0);
  // The line breaks on both sides make sure that the date fills a whole line of its own.
  EXPECT_NE(dir.read("vendrax.cfg").find("\ndate = 31.12.1993\n"), std::string::npos);
  EXPECT_EQ(loadSettings().date, "31.12.1993");
  // Setting one value must keep the others; the owner comes from the earlier setup.
  EXPECT_EQ(loadSettings().ownerName, "Firma");
  // A day that the calendar does not have, another notation, and an empty value, which does not
  // count as removing the date: that takes --no-date.
  for (const char* bad : {"31.02.1993", "1993-12-31", ""}) {
    EXPECT_EQ(test::runSetup({"--data", d(), "--date", bad}).status, 2) << bad;
  }
  EXPECT_EQ(test::runSetup({"--data", d(), "--date", "01.01.1993", "--no-date"}).status, 2);
  EXPECT_EQ(loadSettings().date, "31.12.1993");
  ASSERT_EQ(test::runSetup({"--data", d(), "--no-date"}).status, 0);
  EXPECT_EQ(loadSettings().date, "");
  EXPECT_TRUE(passwordIs("alt"));
}

TEST_F(SetupCommand, ACharacterWithoutACodePage437FormIsNamed) {
  const test::SetupRun run = test::runSetup({"--data", d(), "--owner", "Preis in €"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("„€“ (U+20AC)"), std::string::npos) << run.err;
  // Code page 437 shows this sign for byte 0x0A, which in a text is a line feed, so it is refused
  // and named like a character that has no place there at all.
  const test::SetupRun line = test::runSetup({"--data", d(), "--owner", "Firma◙x"});
  EXPECT_EQ(line.status, 2);
  EXPECT_NE(line.err.find("„◙“ (U+25D9)"), std::string::npos) << line.err;
  EXPECT_FALSE(fs::exists(dir.path() / "vendrax.cfg"));
}

}  // namespace
}  // namespace vendrax
