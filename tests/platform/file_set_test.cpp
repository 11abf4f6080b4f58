#include "platform/file_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <sys/stat.h>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/data_dir_lock.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class FileSetTest : public test::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    for (const auto& [name, bytes] : oldSet) dir.write(name, bytes);
  }
  void TearDown() override {
    unlockDataDirectory();
    DataDirTest::TearDown();
  }

  // Replaces the old set by the new one in a child, which the hook may end
  // on the way; returns once the child is gone. With removeOthers the
  // child also removes the other data files (writeStale's).
  int replaceInChild(FileFaultHook hook, bool removeOthers = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      setFileFaultHook(hook);
      try {
        FileSet set;
        for (const auto& [name, bytes] : newSet) set.add(name, bytes, 1000, 0, false);
        if (removeOthers) set.removeOthers({"VENDRAX.LOG"});
        set.commit();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
  }

  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> files;
    for (const auto& name : realNames()) {
      if (name != "vendrax.log") files[name] = dir.read(name);
    }
    return files;
  }

  // Data files of the old state only, which the new one lacks: one of them
  // a second spelling of a new file's name.
  const std::map<std::string, std::string> staleSet = {{"Ja93112.dat", "alt 5"},
                                                       {"Mandant.dat", "alt 6"}};
  void writeStale() {
    for (const auto& [name, bytes] : staleSet) dir.write(name, bytes);
  }
  std::map<std::string, std::string> oldWithStale() const {
    auto files = oldSet;
    files.insert(staleSet.begin(), staleSet.end());
    return files;
  }

  // KASSE.DAT exists as "kasse.dat" and is found whatever the case.
  const std::map<std::string, std::string> oldSet = {
      {"MANDANT.DAT", "alt 1"}, {"kasse.dat", "alt 2"}, {"Notiz", "alt 3"}};
  const std::vector<std::pair<std::string, std::string>> newSet = {
      {"mandant.dat", "neu 1"}, {"KASSE.DAT", "neu 2"}, {"Notiz", "neu 3"}, {"K101.KAR", "neu 4"}};
  const std::map<std::string, std::string> newContents = {{"MANDANT.DAT", "neu 1"},
                                                          {"kasse.dat", "neu 2"},
                                                          {"Notiz", "neu 3"},
                                                          {"K101.KAR", "neu 4"},
                                                          {".vendrax.lock", ""}};
};

int renamesBeforeKill;
// Ends the process at the rename of a data file after renamesBeforeKill of
// them (the journal is in place by then).
int killAtRename(FileStep step, const fs::path& file) {
  if (step == FileStep::rename && file.filename() != fileSetJournalName &&
      renamesBeforeKill-- == 0) {
    ::_exit(9);
  }
  return 0;
}

int removalsBeforeKill;
// Ends the process at the removal of a file after removalsBeforeKill of
// them (every rename is done by then).
int killAtRemoval(FileStep step, const fs::path&) {
  if (step == FileStep::remove && removalsBeforeKill-- == 0) ::_exit(9);
  return 0;
}

// The rights each file of a set gets, under a usual and a strict umask: a
// new file the usual ones less the umask, an owner-only file 0600, a
// replaced file those it had.
TEST_F(FileSetTest, RightsOfNewOwnerOnlyAndReplacedFiles) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    const mode_t before = ::umask(mask);
    ASSERT_EQ(::chmod((dir.path() / "MANDANT.DAT").c_str(), 0640), 0);
    {
      FileSet set;
      set.add("MANDANT.DAT", "neu", 0, 0, false);
      set.add("NEU.DAT", "neu", 0, 0, false);
      set.add("GEHEIM.DAT", "neu", 0, 0, true);
      set.commit();
    }
    ::umask(before);
    const auto mode = [&](const char* name) {
      struct stat st {};
      EXPECT_EQ(::stat((dir.path() / name).c_str(), &st), 0) << name;
      return st.st_mode & 07777;
    };
    EXPECT_EQ(mode("MANDANT.DAT"), 0640u) << mask;
    EXPECT_EQ(mode("NEU.DAT"), 0666u & ~mask) << mask;
    EXPECT_EQ(mode("GEHEIM.DAT"), 0600u) << mask;
    fs::remove(dir.path() / "NEU.DAT");
    fs::remove(dir.path() / "GEHEIM.DAT");
  }
}

int stepsBeforeKill;
// Ends the process at the write step after stepsBeforeKill of them.
int killAtStep(FileStep, const fs::path&) {
  if (stepsBeforeKill-- == 0) ::_exit(9);
  return 0;
}

// A kill at every step of the set in turn, until the set is done without
// one: before its journal is stored the next lock finds the old files and
// no temporary file; once it is stored, the lock finishes the set.
TEST_F(FileSetTest, AKillAtEveryStepLeavesTheOldSetOrIsFinishedByTheNextLock) {
  int oldSeen = 0, finishedSeen = 0;
  for (int done = 0;; ++done) {
    for (const auto& name : realNames()) fs::remove(dir.path() / name);
    SetUp();
    stepsBeforeKill = done;
    const int status = replaceInChild(killAtStep);
    const bool journal = fs::exists(dir.path() / std::string(fileSetJournalName));
    // Without removals the journal stays readable by a program that knows
    // only renames.
    if (journal) {
      EXPECT_EQ(dir.read(std::string(fileSetJournalName)).rfind("vendrax-journal 1\n", 0), 0u)
          << done;
      // A document written into the folder meanwhile leaves the set's
      // temporary files to the lock that finishes it.
      EXPECT_EQ(removeStaleTemporaryFiles(dir.path()), 0) << done;
    }
    const InterruptedFileSet found = lockDataDirectory();
    auto files = contents();
    files[".vendrax.lock"] = "";
    if (journal) {
      ++finishedSeen;
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::finished) << done;
      EXPECT_EQ(found.files, 4u) << done;
      EXPECT_NE(found.notice().find("abgeschlossen: alle 4 Dateien"), std::string::npos) << done;
      EXPECT_EQ(files, newContents) << done;
    } else {
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::none) << done;
      files.erase(".vendrax.lock");
      if (files == oldSet) {
        ++oldSeen;
      } else {
        files[".vendrax.lock"] = "";
        EXPECT_EQ(files, newContents) << done;
      }
    }
    for (const auto& name : realNames()) EXPECT_FALSE(isTemporaryFileName(name)) << done << name;
    unlockDataDirectory();
    EXPECT_EQ(lockDataDirectory().outcome, InterruptedFileSet::Outcome::none);
    unlockDataDirectory();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << done << ": status " << status;
  }
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(finishedSeen, 0);
}

int stepsBeforeFailure;
// Fails the write step after stepsBeforeFailure of them, once.
int failAtStep(FileStep, const fs::path&) {
  return stepsBeforeFailure-- == 0 ? EIO : 0;
}

// A failure at every step in turn: before the journal is stored the set
// replaces nothing and leaves no temporary file; once it is stored the
// failure leaves the set to the next lock, which finishes it; a failure to
// flush the directory after the last step is no failure of the set.
TEST_F(FileSetTest, AFailureAtEveryStepReplacesNothingOrIsFinishedByTheNextLock) {
  int nothingSeen = 0, leftSeen = 0;
  for (int done = 0;; ++done) {
    for (const auto& name : realNames()) fs::remove(dir.path() / name);
    SetUp();
    stepsBeforeFailure = done;
    setFileFaultHook(failAtStep);
    bool failed = false;
    try {
      FileSet set;
      for (const auto& [name, bytes] : newSet) set.add(name, bytes, 1000, 0, false);
      set.commit();
    } catch (const ProcessingError&) {
      failed = true;
    }
    setFileFaultHook(nullptr);
    const bool journal = fs::exists(dir.path() / std::string(fileSetJournalName));
    if (failed && !journal) {
      ++nothingSeen;
      EXPECT_EQ(contents(), oldSet) << done;
      for (const auto& name : realNames()) EXPECT_FALSE(isTemporaryFileName(name)) << done << name;
    }
    const InterruptedFileSet found = lockDataDirectory();
    unlockDataDirectory();
    auto files = contents();
    if (failed && journal) {
      ++leftSeen;
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::finished) << done;
      files[".vendrax.lock"] = "";
      EXPECT_EQ(files, newContents) << done;
    } else if (!failed) {
      EXPECT_FALSE(journal) << done;
      files[".vendrax.lock"] = "";
      EXPECT_EQ(files, newContents) << done;
    }
    if (stepsBeforeFailure >= 0) break;  // the set ended without the failure
  }
  EXPECT_GT(nothingSeen, 0);
  EXPECT_GT(leftSeen, 0);
}

// A temporary file lost before any rename takes the set back; lost after
// some renames, the rest is finished and the lost one named.
TEST_F(FileSetTest, ALostNewFileTakesTheSetBackOrIsNamed) {
  for (int done : {0, 2}) {
    SetUp();
    renamesBeforeKill = done;
    replaceInChild(killAtRename);
    // The temporary file of the next rename (the journal's order) goes.
    std::vector<std::string> temps;
    for (const auto& name : realNames()) {
      if (isTemporaryFileName(name)) temps.push_back(name);
    }
    ASSERT_EQ(temps.size(), 4u - static_cast<unsigned>(done));
    const std::string journal = dir.read(std::string(fileSetJournalName));
    std::string lost;
    for (const auto& t : temps) {
      if (lost.empty() || journal.find(t) < journal.find(lost)) lost = t;
    }
    fs::remove(dir.path() / lost);
    const InterruptedFileSet found = lockDataDirectory();
    unlockDataDirectory();
    auto files = contents();
    if (done == 0) {
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::rolledBack);
      EXPECT_EQ(files, oldSet);
      EXPECT_NE(found.notice().find("zurückgenommen"), std::string::npos);
    } else {
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::incomplete);
      EXPECT_EQ(found.missing, std::vector<std::string>{"Notiz"});
      EXPECT_EQ(files["Notiz"], "alt 3");
      EXPECT_EQ(files["K101.KAR"], "neu 4");
      EXPECT_NE(found.notice().find("Notiz"), std::string::npos);
    }
    for (const auto& name : realNames()) fs::remove(dir.path() / name);
  }
}

// Files the new state lacks are removed with the set: a kill at a rename
// or between the removals is finished by the next lock, with the journal
// (version 2) naming the removals; a new file lost before anything was
// renamed or removed takes the set back, the files to remove included.
TEST_F(FileSetTest, RemovalsAreFinishedOrTakenBackWithTheSet) {
  const struct {
    FileFaultHook hook;
    int before;
    bool loseNext;  // the next temporary file to rename is lost
  } cases[] = {
      {killAtRename, 0, false},  {killAtRename, 3, false}, {killAtRemoval, 0, false},
      {killAtRemoval, 1, false}, {killAtRename, 0, true},  {killAtRename, 2, true},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.before) + (c.loseNext ? " lost" : "");
    for (const auto& name : realNames()) fs::remove(dir.path() / name);
    SetUp();
    writeStale();
    // A second spelling in capitals of the name a new file keeps as spelt.
    dir.write("NOTIZ", "alt 7");
    renamesBeforeKill = c.before;
    removalsBeforeKill = c.before;
    replaceInChild(c.hook, true);
    const std::string journal = dir.read(std::string(fileSetJournalName));
    EXPECT_EQ(journal.rfind("vendrax-journal 2\n", 0), 0u) << what;
    EXPECT_NE(journal.find("remove\t"), std::string::npos) << what;
    if (c.loseNext) {
      std::string lost;
      for (const auto& name : realNames()) {
        if (isTemporaryFileName(name) && (lost.empty() || journal.find(name) < journal.find(lost)))
          lost = name;
      }
      fs::remove(dir.path() / lost);
    }
    const InterruptedFileSet found = lockDataDirectory();
    unlockDataDirectory();
    EXPECT_EQ(found.removed, 3u) << what;
    auto files = contents();
    if (c.loseNext && c.before == 0) {
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::rolledBack) << what;
      auto old = oldWithStale();
      old["NOTIZ"] = "alt 7";
      EXPECT_EQ(files, old) << what;
    } else if (c.loseNext) {
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::incomplete) << what;
      EXPECT_EQ(files["Notiz"], "alt 3") << what;
      EXPECT_EQ(files.count("Ja93112.dat"), 0u) << what;
      EXPECT_EQ(files.count("Mandant.dat"), 0u) << what;
    } else {
      EXPECT_EQ(found.outcome, InterruptedFileSet::Outcome::finished) << what;
      EXPECT_NE(found.notice().find("alle 4 Dateien aus dem Archiv sind jetzt im "
                                    "Datenverzeichnis; 3 Dateien, die das Archiv nicht enthält, "
                                    "sind entfernt."),
                std::string::npos)
          << found.notice();
      files[".vendrax.lock"] = "";
      EXPECT_EQ(files, newContents) << what;
    }
    for (const auto& name : realNames()) {
      EXPECT_FALSE(isTemporaryFileName(name) || name == fileSetJournalName) << what << name;
    }
  }
}

// What a backup leaves out (a folder, a link, a dot name, the names kept)
// is never removed; a file that the next lock could not remove (a second
// name elsewhere) stops the set before anything changes.
TEST_F(FileSetTest, RemovesOnlyWhatABackupTakes) {
  test::TempDir outside;
  writeStale();
  dir.write("vendrax.log", "Protokoll");
  dir.write("VENDRAX.CFG", "owner = x");
  dir.write(".notiz", "Punkt");
  fs::create_directory(dir.path() / "DRUCK");
  fs::create_symlink(outside.path(), dir.path() / "LINK.DAT");
  {
    FileSet set;
    set.add("NOTIZ", "neu", 1000, 0, false);
    EXPECT_EQ(set.removeOthers({"VENDRAX.LOG", "VENDRAX.CFG"}),
              (std::vector<std::string>{"Ja93112.dat", "MANDANT.DAT", "Mandant.dat", "kasse.dat"}));
    set.commit();
  }
  EXPECT_EQ(realNames(), (std::vector<std::string>{".notiz", "DRUCK", "LINK.DAT", "Notiz",
                                                   "VENDRAX.CFG", "vendrax.log"}));
  {
    // A set of removals only; the log stays unasked.
    FileSet set;
    EXPECT_EQ(set.removeOthers({"VENDRAX.CFG"}), std::vector<std::string>{"Notiz"});
    set.commit();
  }
  EXPECT_FALSE(fs::exists(dir.path() / "Notiz"));
  dir.write("Notiz", "neu");

  dir.write("ZWEI.DAT", "zwei Namen");
  fs::create_hard_link(dir.path() / "ZWEI.DAT", outside.path() / "zwei");
  FileSet set;
  set.add("NOTIZ", "neuer", 1000, 0, false);
  try {
    set.removeOthers({});
    ADD_FAILURE() << "a file with a second name";
  } catch (const ProcessingError& e) {
    EXPECT_NE(e.advice().find("ZWEI.DAT fehlt im Archiv und hat noch einen zweiten Namen"),
              std::string::npos)
        << e.advice();
  }
  EXPECT_EQ(dir.read("Notiz"), "neu");
  EXPECT_EQ(dir.read("ZWEI.DAT"), "zwei Namen");
}

fs::path laterFile;
// Puts another file under laterFile's name at the first rename, once the
// set has chosen its removals.
int replaceAtRename(FileStep step, const fs::path&) {
  if (step == FileStep::rename && !laterFile.empty()) {
    std::ofstream(laterFile.string() + "~") << "später";
    fs::rename(laterFile.string() + "~", laterFile);
    laterFile.clear();
  }
  return 0;
}

// A file that took a removal's name after the set chose it stays.
TEST_F(FileSetTest, AFileThatTookTheNameOfARemovalStays) {
  writeStale();
  laterFile = dir.path() / "Mandant.dat";
  setFileFaultHook(replaceAtRename);
  {
    FileSet set;
    for (const auto& [name, bytes] : newSet) set.add(name, bytes, 1000, 0, false);
    EXPECT_EQ(set.removeOthers({}).size(), 2u);
    set.commit();
  }
  setFileFaultHook(nullptr);
  EXPECT_EQ(dir.read("Mandant.dat"), "später");
  EXPECT_FALSE(fs::exists(dir.path() / "Ja93112.dat"));
  EXPECT_EQ(dir.read("Notiz"), "neu 3");
}

FileStep failingStep;
fs::path failingFile;
int failAt(FileStep step, const fs::path& file) {
  return step == failingStep && (failingFile.empty() || file.filename() == failingFile) ? ENOSPC
                                                                                        : 0;
}

// A full disk (or any failure) before the journal is stored replaces
// nothing and leaves no temporary file.
TEST_F(FileSetTest, AFailureBeforeTheJournalReplacesNothing) {
  const struct {
    FileStep step;
    const char* file;
  } cases[] = {
      {FileStep::write, "Notiz"},
      {FileStep::write, "K101.KAR"},
      {FileStep::sync, "kasse.dat"},
      {FileStep::sync, ".vendrax-journal"},
      {FileStep::rename, ".vendrax-journal"},
  };
  for (const auto& c : cases) {
    failingStep = c.step;
    failingFile = c.file;
    setFileFaultHook(failAt);
    try {
      FileSet set;
      for (const auto& [name, bytes] : newSet) set.add(name, bytes, 1000, 0, false);
      set.commit();
      ADD_FAILURE() << c.file;
    } catch (const ProcessingError& e) {
      EXPECT_EQ(e.code(), errorcode::diskFull) << c.file;
    }
    setFileFaultHook(nullptr);
    EXPECT_EQ(contents(), oldSet) << c.file;
  }
}

// A new file whose temporary file went before the commit (taken by hand,
// say) fails the commit rather than leaving the old file and reporting
// success.
TEST_F(FileSetTest, ANewFileGoneBeforeTheCommitFailsIt) {
  FileSet set;
  for (const auto& [name, bytes] : newSet) set.add(name, bytes, 1000, 0, false);
  for (const auto& name : realNames()) {
    if (isTemporaryFileName(name)) fs::remove(dir.path() / name);
  }
  EXPECT_THROW(set.commit(), ProcessingError);
}

TEST_F(FileSetTest, KeepsTheRightsAndSetsTheTimes) {
  fs::permissions(dir.path() / "Notiz",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  FileSet set;
  set.add("NOTIZ", "neu", 732198896, 0, false);
  set.add("VENDRAX.CFG", "owner = x", 732198896, 0, true);
  EXPECT_THROW(set.add("notiz", "zweimal", 0, 0, false), ProcessingError);
  set.commit();
  EXPECT_EQ(dir.read("Notiz"), "neu");
  EXPECT_EQ(fs::status(dir.path() / "Notiz").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir.path() / "VENDRAX.CFG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  struct stat st;
  ASSERT_EQ(::stat((dir.path() / "Notiz").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 732198896);
}

// A journal that is not one of the program's is refused, not acted on.
// The owner of the directory may have left the journal and its files (a
// file system without owners shows that owner for every file).
TEST_F(FileSetTest, AJournalOfTheDirectorysOwnerIsFinished) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
  renamesBeforeKill = 0;
  replaceInChild(killAtRename);
  for (const auto& name : realNames()) {
    ASSERT_EQ(::chown((dir.path() / name).c_str(), 65534, 65534), 0) << name;
  }
  ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
  EXPECT_EQ(lockDataDirectory().outcome, InterruptedFileSet::Outcome::finished);
  unlockDataDirectory();
  auto files = contents();
  files[".vendrax.lock"] = "";
  EXPECT_EQ(files, newContents);
}

TEST_F(FileSetTest, ADamagedJournalIsRefused) {
  for (const std::string text : {"", "vendrax-journal 1\n", "vendrax-journal 1\nend\nmore\n",
                                 "vendrax-journal 1\n../x\t1\tA\nend\n",
                                 "vendrax-journal 1\n.vendrax-abcdef\t1\t../../etc/passwd\nend\n",
                                 "vendrax-journal 1\n.vendrax-abcdef\t\tNotiz\nend\n"}) {
    dir.write(std::string(fileSetJournalName), text);
    EXPECT_THROW(lockDataDirectory(), ProcessingError) << text;
    unlockDataDirectory();
    EXPECT_EQ(dir.read("Notiz"), "alt 3");
  }
}

// A journal that would rename anything but the set's own new files over
// the set's own names (another user's, a link, a file with a second name
// elsewhere, a dot name, a name twice) is refused with advice, and nothing
// is renamed, in the directory or outside it.
TEST_F(FileSetTest, AJournalNamingAnythingButItsOwnNewFilesRenamesNothing) {
  test::TempDir outside;
  const fs::path secret = outside.path() / "secret";
  const fs::path journalPath = dir.path() / std::string(fileSetJournalName);
  const auto outsideFile = [](const fs::path& file, const char* text) {
    std::ofstream(file) << text;
  };
  // Rewrites the first line of the journal's entries with the temporary
  // file given a new body and inode.
  const auto firstEntry = [&](std::string& temp) {
    const std::string text = dir.read(std::string(fileSetJournalName));
    const auto start = text.find('\n') + 1;
    temp = text.substr(start, text.find('\t', start) - start);
    return text;
  };
  const auto withInodeOf = [&](const std::string& temp, const fs::path& file) {
    struct stat st;
    EXPECT_EQ(::lstat(file.c_str(), &st), 0);
    std::string text = dir.read(std::string(fileSetJournalName));
    const auto at = text.find(temp + "\t") + temp.size() + 1;
    text.replace(at, text.find('\t', at) - at, std::to_string(st.st_ino));
    dir.write(std::string(fileSetJournalName), text);
  };
  const struct {
    const char* what;
    std::function<bool()> tamper;  // false: not possible here
  } cases[] = {
      {"a dot name as target",
       [&] {
         std::string temp, text = firstEntry(temp);
         const auto tab = text.rfind('\t', text.find('\n', text.find(temp)));
         text.replace(tab + 1, text.find('\n', tab) - tab - 1, ".vendrax.lock");
         dir.write(std::string(fileSetJournalName), text);
         return true;
       }},
      {"one target twice",
       [&] {
         std::string text = dir.read(std::string(fileSetJournalName));
         text.replace(text.find("K101.KAR"), 8, "Notiz");
         dir.write(std::string(fileSetJournalName), text);
         return true;
       }},
      {"a link in place of a new file",
       [&] {
         std::string temp;
         firstEntry(temp);
         fs::remove(dir.path() / temp);
         fs::create_symlink(secret, dir.path() / temp);
         withInodeOf(temp, dir.path() / temp);
         return true;
       }},
      {"a second name of an outside file",
       [&] {
         std::string temp;
         firstEntry(temp);
         fs::remove(dir.path() / temp);
         std::error_code ec;
         fs::create_hard_link(secret, dir.path() / temp, ec);
         if (ec) return false;
         withInodeOf(temp, dir.path() / temp);
         return true;
       }},
      {"another file under the temporary name",
       [&] {
         std::string temp;
         firstEntry(temp);
         // Written beside it first, so that it cannot get the same inode.
         outsideFile(dir.path() / "fremd", "fremd");
         fs::rename(dir.path() / "fremd", dir.path() / temp);
         return true;
       }},
      {"the journal a link",
       [&] {
         fs::rename(journalPath, outside.path() / "journal");
         fs::create_symlink(outside.path() / "journal", journalPath);
         return true;
       }},
      {"the journal another user's",
       [&] { return ::geteuid() == 0 && ::chown(journalPath.c_str(), 65534, 65534) == 0; }},
  };
  for (const auto& c : cases) {
    for (const auto& name : realNames()) fs::remove(dir.path() / name);
    SetUp();
    outsideFile(secret, "geheim");
    renamesBeforeKill = 0;
    replaceInChild(killAtRename);
    if (!c.tamper()) continue;
    try {
      lockDataDirectory();
      ADD_FAILURE() << c.what;
    } catch (const ProcessingError& e) {
      EXPECT_NE(e.advice().find("nichts umbenannt"), std::string::npos) << c.what;
    }
    unlockDataDirectory();
    for (const auto& [name, bytes] : oldSet) {
      EXPECT_EQ(dir.read(name), bytes) << c.what;
      EXPECT_FALSE(fs::is_symlink(dir.path() / name)) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "K101.KAR")) << c.what;
    for (const auto& name : realNames()) {
      if (isTemporaryFileName(name) || name == fileSetJournalName) continue;
      EXPECT_NE(dir.read(name).rfind("neu", 0), 0u) << c.what << ": " << name;
    }
    EXPECT_TRUE(fs::exists(outside.path() / "secret")) << c.what;
    std::ifstream in(secret);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "geheim") << c.what;
  }
}

// A removal entry for anything but the file the set chose (no DOS name,
// the lock file, the log, a link, a second name, another file, another
// user's, a rename's target before or after its rename, a name twice, a
// version 1 journal) is refused with advice, and nothing is renamed or
// removed.
TEST_F(FileSetTest, AJournalRemovingAnythingButTheChosenFileChangesNothing) {
  test::TempDir outside;
  const fs::path secret = outside.path() / "secret";
  const std::string journalName(fileSetJournalName);
  // The journal with the removal line of Ja93112.dat changed by edit.
  const auto editRemoval = [&](const std::function<std::string(const std::string&)>& edit) {
    std::string text = dir.read(journalName);
    const auto at = text.find("remove\t");
    const auto line = text.find("\tJa93112.dat\n", at);
    const auto end = line + std::string("\tJa93112.dat\n").size();
    text.replace(at, end - at, edit(text.substr(at, end - at)));
    dir.write(journalName, text);
  };
  const auto withTarget = [&](const std::string& target) {
    editRemoval([&](const std::string& line) {
      return line.substr(0, line.rfind('\t', line.size() - 2) + 1) + target + "\n";
    });
  };
  const auto withInodeOf = [&](const fs::path& file) {
    struct stat st;
    EXPECT_EQ(::lstat(file.c_str(), &st), 0);
    editRemoval([&](const std::string&) {
      return "remove\t" + std::to_string(st.st_ino) + "\tJa93112.dat\n";
    });
  };
  const struct {
    const char* what;
    std::function<bool()> tamper;       // false: not possible here
    FileFaultHook kill = killAtRename;  // killAtRemoval: every rename is done
  } cases[] = {
      {"a path", [&] { return withTarget("../x"), true; }},
      {"the lock file", [&] { return withTarget(".vendrax.lock"), true; }},
      {"a rename's target", [&] { return withTarget("Notiz"), true; }},
      {"a rename's target, renamed already",
       [&] {
         withInodeOf(dir.path() / "Notiz");
         withTarget("Notiz");
         return true;
       },
       killAtRemoval},
      {"the log",
       [&] {
         dir.write("vendrax.log", "Protokoll");
         withInodeOf(dir.path() / "vendrax.log");
         withTarget("vendrax.log");
         return true;
       }},
      {"a name twice",
       [&] {
         editRemoval([](const std::string& line) { return line + line; });
         return true;
       }},
      {"a version 1 journal",
       [&] {
         std::string text = dir.read(journalName);
         text.replace(0, text.find('\n'), "vendrax-journal 1");
         dir.write(journalName, text);
         return true;
       }},
      {"a link",
       [&] {
         fs::remove(dir.path() / "Ja93112.dat");
         fs::create_symlink(secret, dir.path() / "Ja93112.dat");
         withInodeOf(dir.path() / "Ja93112.dat");
         return true;
       }},
      {"a second name of the file",
       [&] {
         std::error_code ec;
         fs::create_hard_link(dir.path() / "Ja93112.dat", outside.path() / "zweiter", ec);
         return !ec;
       }},
      {"another file under the name",
       [&] {
         // Written beside it first, so that it cannot get the same inode.
         std::ofstream(dir.path() / "fremd") << "fremd";
         fs::rename(dir.path() / "fremd", dir.path() / "Ja93112.dat");
         return true;
       }},
      {"another user's file",
       [&] {
         return ::geteuid() == 0 &&
                ::chown((dir.path() / "Ja93112.dat").c_str(), 65534, 65534) == 0;
       }},
  };
  for (const auto& c : cases) {
    for (const auto& name : realNames()) fs::remove(dir.path() / name);
    for (const auto& e : fs::directory_iterator(outside.path())) fs::remove(e.path());
    SetUp();
    writeStale();
    std::ofstream(secret) << "geheim";
    renamesBeforeKill = 0;
    removalsBeforeKill = 0;
    replaceInChild(c.kill, true);
    if (!c.tamper()) continue;
    const auto before = realNames();
    const auto beforeContents = contents();
    try {
      lockDataDirectory();
      ADD_FAILURE() << c.what;
    } catch (const ProcessingError& e) {
      EXPECT_NE(e.advice().find("nichts umbenannt und nichts entfernt"), std::string::npos)
          << c.what;
    }
    unlockDataDirectory();
    EXPECT_EQ(realNames(), before) << c.what;
    EXPECT_EQ(contents(), beforeContents) << c.what;
    std::ifstream in(secret);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "geheim") << c.what;
  }
}

}  // namespace
}  // namespace vendrax
