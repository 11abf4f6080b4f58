#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"
#include "support/data_dir_test.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class DosFilesTest : public test::DataDirTest {
 protected:
  int errorCodeOf(auto&& operation) {
    try {
      operation();
    } catch (const ProcessingError& e) {
      return e.code();
    }
    ADD_FAILURE() << "no ProcessingError";
    return 0;
  }
};

TEST(DosNameTest, TellsWhichRealNamesCanBeDosNames) {
  for (const char* name : {"MANDANT.DAT", "mandant.dat", "Notiz", "A", "12345678.123", "K112.kar",
                           "A-B_C~1.$$$", "X.Y"}) {
    EXPECT_TRUE(isDosName(name)) << name;
  }
  for (const char* name : {"", ".hidden", ".", "..", "NAME.", "TOOLONGNAME.DAT", "A.DATA", "A.B.C",
                           "has space.dat", "a+b.dat", "A*.DAT", "\xC3\xBC.dat"}) {
    EXPECT_FALSE(isDosName(name)) << name;
  }
}

TEST(DosNameTest, MatchesMasksAsDosDoes) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "MANDANT.DAT", true},
      {"*.*", "NOTIZ", true},
      {"*", "NOTIZ", true},
      {"*", "MANDANT.DAT", false},  // no point: the extension must be empty
      {"*.", "NOTIZ", true},
      {"*.", "A.B", false},
      {"mandant.dat", "MANDANT.DAT", true},
      {"MANDANT.DAT", "mandant.dat", true},
      {"mandant.dat", "MANDANT.DA", false},
      {"*.kkm", "KK010101.KKM", true},
      {"*.KKM", "kk010101.kkm", true},
      {"?arbne.dat", "1ARBNE.DAT", true},
      {"?arbne.dat", "12ARBNE.DAT", false},  // "?" stands for one position
      {"A?.TXT", "A.TXT", true},             // "?" also matches the padding
      {"A*B.TXT", "AXYZ.TXT", true},         // what follows "*" in a part is ignored
      {"*.d?t", "X.DAT", true},
      {"*.d?t", "X.DOC", false},
      {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},  // a long part is cut to 8
      {"*.*", ".hidden", false},
      {"*.*", "Long File Name.txt", false},
      {"a b.dat", "AB.DAT", false},
      {".dat", "X.DAT", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosMaskMatches(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
  }
}

TEST(DataDirectoryTest, IsTheCurrentDirectoryUntilSet) {
  EXPECT_EQ(dataDirectory(), fs::path("."));
  test::TempDir dir;
  setDataDirectory(dir.path());
  EXPECT_EQ(dataDirectory(), dir.path());
  setDataDirectory(".");
}

TEST_F(DosFilesTest, ShowsAPathFromTheDataDirectoryWhenItLiesInside) {
  const fs::path outside = dir.path().parent_path() / "anderswo" / "a.pdf";
  const struct {
    fs::path path;
    std::string shown;
  } cases[] = {
      {dir.path() / "pdf" / "a.pdf", "pdf/a.pdf"},
      {dir.path() / "." / "pdf" / ".." / "b.pdf", "b.pdf"},
      {outside, outside.string()},
      {dir.path() / ".." / "x", (dir.path() / ".." / "x").string()},
  };
  for (const auto& c : cases) EXPECT_EQ(shownPath(c.path), c.shown) << c.path;
}

TEST_F(DosFilesTest, FindsOrdinaryFilesWithDosNamesOnly) {
  dir.write("MANDANT.DAT", "x");
  dir.write("Kasse.Dat", "x");
  dir.write("notiz", "x");
  dir.write(".hidden.dat", "x");
  dir.write("Long File Name.dat", "x");
  fs::create_directory(dir.path() / "SUB.DAT");

  std::vector<std::string> names;
  for (const auto& e : findDosFiles("*.dat")) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KASSE.DAT", "MANDANT.DAT"}));

  names.clear();
  for (const auto& e : findDosFiles("*.*", dosattr::directory)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KASSE.DAT", "MANDANT.DAT", "NOTIZ", "SUB.DAT"}));

  const auto notiz = findDosFiles("NOTIZ");
  ASSERT_EQ(notiz.size(), 1u);
  EXPECT_EQ(notiz[0].path, dir.path() / "notiz");
  EXPECT_EQ(notiz[0].attributes, dosattr::archive);
}

TEST_F(DosFilesTest, ReportsReadOnlyFiles) {
  dir.write("RO.DAT", "x");
  fs::permissions(dir.path() / "RO.DAT", fs::perms::owner_read);
  const auto found = findDosFiles("ro.dat");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].attributes, dosattr::archive | dosattr::readOnly);
}

TEST_F(DosFilesTest, SearchesDirectoriesGivenBeforeTheMaskWithoutRegardToCase) {
  fs::create_directory(dir.path() / "Daten");
  std::ofstream(dir.path() / "Daten" / "A.TXT") << "x";
  std::ofstream(dir.path() / "Daten" / "b.txt") << "x";

  EXPECT_EQ(findDosFiles("DATEN\\*.TXT").size(), 2u);
  EXPECT_EQ(findDosFiles("daten/a.txt").size(), 1u);
  EXPECT_EQ(findDosFiles((dir.path() / "Daten" / "*.txt").string()).size(), 2u);
  EXPECT_TRUE(findDosFiles("MISSING\\*.TXT").empty());
  EXPECT_EQ(findDosFile("daten\\B.TXT"), dir.path() / "Daten" / "b.txt");
}

TEST_F(DosFilesTest, ResolvesAnExistingFileWhateverItsCase) {
  dir.write("MANDANT.DAT", "x");
  dir.write("1ArbNe.dat", "x");
  fs::create_directory(dir.path() / "kasse.dat");  // a directory is no file

  EXPECT_EQ(resolveDosFile("mandant.dat"), dir.path() / "MANDANT.DAT");
  EXPECT_EQ(resolveDosFile("1arbne.dat"), dir.path() / "1ArbNe.dat");
  EXPECT_FALSE(findDosFile("kasse.dat"));
  EXPECT_EQ(resolveDosFile("Ja9317.dat"), dir.path() / "Ja9317.dat");  // new: as spelled
}

TEST_F(DosFilesTest, PrefersTheExactSpellingAmongSeveralCases) {
  dir.write("notiz", "lower");
  dir.write("NOTIZ", "upper");
  dir.write("Notiz", "mixed");
  EXPECT_EQ(resolveDosFile("Notiz"), dir.path() / "Notiz");
  EXPECT_EQ(resolveDosFile("NOTIZ"), dir.path() / "NOTIZ");
  EXPECT_EQ(resolveDosFile("nOTIZ"), dir.path() / "NOTIZ");  // else the first in byte order
}

// Every answer of the lookups, as text, for one query.
std::string lookups(const std::string& query) {
  std::string out;
  const auto found = findDosFile(query);
  out += found ? found->filename().string() : "-";
  out += " " + resolveDosFile(query).filename().string() + " [";
  std::vector<std::string> names;
  for (const auto& e : findDosFiles(query, dosattr::directory)) {
    names.push_back(e.name + ":" + std::to_string(e.attributes) + ":" + e.path.filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) out += n + " ";
  return out + "]";
}

TEST_F(DosFilesTest, AScopeResolvesEveryNameAsALookupWithoutItDoes) {
  for (const char* name :
       {"MANDANT.DAT", "mandant.dat", "Notiz", "NOTIZ", "1ArbNe.dat", "KK010101.KKM",
        "kk020101.kkm", "ABCDEFGH.DAT", ".KK030101.KKM", "Long Name.kkm"}) {
    dir.write(name, "x");
  }
  fs::create_directory(dir.path() / "Daten");
  fs::create_directory(dir.path() / "kasse.dat");
  dir.write("Daten/B.TXT", "x");
  fs::create_symlink("MANDANT.DAT", dir.path() / "LINK.DAT");
  fs::create_symlink("gone", dir.path() / "Dangling.dat");
  const std::vector<std::string> queries = {
      "mandant.dat",  "MANDANT.DAT",  "Mandant.Dat", "notiz",    "nOTIZ",
      "1arbne.dat",   "2arbne.dat",   "kasse.dat",   "link.dat", "dangling.dat",
      "*.kkm",        "KK??0101.KKM", "*.*",         "*",        "abcdefghij.datx",
      "daten\\b.txt", "DATEN/*.TXT",  "a.b.c",       "",         "nowhere\\x.dat"};
  std::vector<std::string> without;
  for (const auto& q : queries) without.push_back(lookups(q));
  for (bool watched : {true, false}) {
    allowDirectoryWatches(watched);
    const DirectoryIndexScope scope;
    for (int pass = 1; pass <= 2; ++pass) {  // listed, then from the index
      for (std::size_t i = 0; i < queries.size(); ++i) {
        EXPECT_EQ(lookups(queries[i]), without[i])
            << queries[i] << " pass " << pass << (watched ? "" : " unwatched");
      }
    }
  }
  allowDirectoryWatches(true);
  EXPECT_EQ(without[2],
            "MANDANT.DAT MANDANT.DAT [MANDANT.DAT:32:MANDANT.DAT MANDANT.DAT:32:mandant.dat ]");
  EXPECT_EQ(without[6], "- 2arbne.dat []");
}

TEST_F(DosFilesTest, AScopeListsABigDirectoryOnceForAllItsLookups) {
  // 20,000 names as a copied DOS directory holds them, in upper case.
  for (int i = 0; i < 20000; ++i) {
    std::ofstream(dir.path() / ("JA" + std::to_string(100000 + i) + ".DAT"));
  }
  for (bool watched : {true, false}) {
    allowDirectoryWatches(watched);
    const long before = directoryListings();
    {
      const DirectoryIndexScope scope;
      for (int i = 0; i < 20000; i += 40) {
        const std::string lower = "ja" + std::to_string(100000 + i) + ".dat";
        ASSERT_EQ(findDosFile(lower), dir.path() / ("JA" + std::to_string(100000 + i) + ".DAT"));
        ASSERT_EQ(findDosFiles(lower).size(), 1u);
        ASSERT_FALSE(findDosFile("jb" + std::to_string(100000 + i) + ".dat"));
      }
      // The program's own creations and removals, and another program's file.
      createNewFile("Neu.dat", "n");
      EXPECT_EQ(findDosFile("NEU.DAT"), dir.path() / "Neu.dat");
      removeDosFile(findDosFiles("neu.dat").at(0));
      EXPECT_FALSE(findDosFile("NEU.DAT"));
      std::ofstream(dir.path() / "FREMD.DAT") << "f";
      EXPECT_EQ(findDosFile("fremd.dat"), dir.path() / "FREMD.DAT");
      fs::remove(dir.path() / "FREMD.DAT");
      EXPECT_FALSE(findDosFile("fremd.dat"));
      EXPECT_EQ(findDosFiles("JA10000?.DAT").size(), 10u);
    }
    // 1500 lookups by name and a mask: a listing each would be 1501. The
    // index lists once; unwatched, again after each change of the directory.
    EXPECT_EQ(directoryListings() - before, watched ? 1 : 5) << watched;
    {
      const DirectoryIndexScope scope;
      EXPECT_TRUE(findDosFile("ja119999.dat"));
    }
    EXPECT_EQ(directoryListings() - before, watched ? 1 : 6) << watched;
  }
  allowDirectoryWatches(true);
}

TEST_F(DosFilesTest, AWatchedIndexTakesInRenamesAndOrdersTheSpellingsOfLaterFiles) {
  const DirectoryIndexScope scope;
  EXPECT_FALSE(findDosFile("nothere.dat"));  // listed
  // A restore or a shell moves a finished file into place.
  dir.write(".restore-tmp", "r");
  fs::rename(dir.path() / ".restore-tmp", dir.path() / "MANDANT.DAT");
  EXPECT_EQ(resolveDosFile("mandant.dat"), dir.path() / "MANDANT.DAT");
  // Spellings made after the listing: still the first in byte order wins.
  for (const char* name : {"nb.dat", "Nb.Dat", "NB.DAT"}) dir.write(name, "x");
  EXPECT_EQ(resolveDosFile("nB.dat"), dir.path() / "NB.DAT");
}

// A report of one watched directory changes its own index only: a name
// that goes in one folder is still found in another that has it too.
TEST_F(DosFilesTest, AWatchedIndexTakesOnlyTheReportsOfItsOwnDirectory) {
  fs::create_directory(dir.path() / "sub");
  dir.write("kasse.dat", "a");
  dir.write("sub/kasse.dat", "b");
  const DirectoryIndexScope scope;
  EXPECT_FALSE(findDosFile("nothere.dat"));  // both listed and watched
  EXPECT_FALSE(findDosFile("sub/nothere.dat"));
  fs::remove(dir.path() / "sub" / "kasse.dat");
  EXPECT_EQ(resolveDosFile("KASSE.DAT"), dir.path() / "kasse.dat");
  EXPECT_EQ(findDosFiles("*.DAT").size(), 1u);
}

// Another program's file made just after a listing, in a case the program
// does not spell: the index must find it (and resolve to it, so that no
// second file is written beside it).
void expectOthersFilesFound(const fs::path& dir, const std::string& what) {
  for (int i = 0; i < 40; ++i) {
    const DirectoryIndexScope scope;
    createNewFile("own" + std::to_string(i) + ".dat", "x");
    EXPECT_FALSE(findDosFile("nothere.dat"));  // lists
    const std::string other = "OTHER" + std::to_string(i) + ".DAT";
    std::ofstream(dir / other) << "o";
    ASSERT_EQ(resolveDosFile("other" + std::to_string(i) + ".dat"), dir / other) << what << i;
  }
}

TEST_F(DosFilesTest, AChangeInTheTickOfTheListingIsNotMissedWithoutChangeReports) {
  // File systems that stamp a directory with the clock's coarse ticks give
  // a change right after a listing the stamp the listing saw.
  allowDirectoryWatches(false);
  expectOthersFilesFound(dir.path(), "unwatched ");
  allowDirectoryWatches(true);
}

// The descriptor of the kernel's change reports, found among the open ones.
int changeReportDescriptor() {
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec).string() == "anon_inode:inotify") {
      return std::stoi(e.path().filename().string());
    }
  }
  return -1;
}

TEST_F(DosFilesTest, AnIndexOutlivesItsScopeOnlyWhileTheChangeReportsCanBeTrusted) {
  const auto listedThenChanged = [&](const std::string& name, auto&& change) {
    {
      const DirectoryIndexScope scope;
      EXPECT_FALSE(findDosFile("nothere.dat"));  // listed and watched
    }
    change();
    std::ofstream(dir.path() / name) << "o";
    const DirectoryIndexScope scope;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(findDosFile(lower), dir.path() / name) << name;
  };
  // Reports lost in a queue that overflowed: the next action lists again.
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  int limit = 0;
  if (limitFile >> limit && limit > 0 && limit <= 65536) {
    listedThenChanged("LAST.DAT", [&] {
      for (int i = 0; i <= limit; ++i) std::ofstream(dir.path() / ("F" + std::to_string(i)));
    });
  }
  // A descriptor that cannot be read any more: the index goes without it.
  listedThenChanged("BROKEN.DAT", [&] {
    const int fd = changeReportDescriptor();
    ASSERT_GE(fd, 0);
    const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(::dup2(empty, fd), 0);  // reads nothing from now on
    ::close(empty);
  });
  listedThenChanged("AFTER.DAT", [] {});  // watched again with a new descriptor
  EXPECT_GE(changeReportDescriptor(), 0);
}

TEST_F(DosFilesTest, ReadsRecordsAndBlanksBeyondTheEnd) {
  dir.write("R.DAT", "AAAABBBBCC");
  EXPECT_EQ(readRecord("r.dat", 1, 4), "AAAA");
  EXPECT_EQ(readRecord("r.dat", 2, 4), "BBBB");
  EXPECT_EQ(readRecord("r.dat", 3, 4), "CC  ");
  EXPECT_EQ(readRecord("r.dat", 9, 4), "    ");
}

TEST_F(DosFilesTest, ReadFailuresRaiseTheSystemError) {
  EXPECT_EQ(errorCodeOf([] { readRecord("missing.dat", 1, 4); }), errorcode::fileNotFound);
  dir.write("R.DAT", "AAAA");
  EXPECT_EQ(errorCodeOf([] { readRecord("r.dat", 0, 4); }), errorcode::illegalCall);
  fs::create_directory(dir.path() / "sub");
  EXPECT_EQ(errorCodeOf([] { readRecord("sub", 1, 4); }), errorcode::pathFileAccessError);
}

TEST_F(DosFilesTest, WritesRecordsInPlaceWithoutShortening) {
  dir.write("W.DAT", "AAAABBBBCCCC");
  writeRecord("w.dat", 2, "xxxx");
  EXPECT_EQ(dir.read("W.DAT"), "AAAAxxxxCCCC");
  writeRecord("W.dat", 1, "yy");  // a short record changes only its own bytes
  EXPECT_EQ(dir.read("W.DAT"), "yyAAxxxxCCCC");
  EXPECT_EQ(realNames(), std::vector<std::string>{"W.DAT"});
}

TEST_F(DosFilesTest, WritingPastTheEndFillsTheGapWithBlanks) {
  dir.write("W.DAT", "AAAAB");
  writeRecord("w.dat", 3, "CCCC");
  EXPECT_EQ(dir.read("W.DAT"), "AAAAB   CCCC");
  writeRecord("new.dat", 2, "ZZ");  // a missing file is created as spelled
  EXPECT_EQ(dir.read("new.dat"), "  ZZ");
}

TEST_F(DosFilesTest, CreatesRecordFilesButNeverOverwrites) {
  createRecordFile("kasse.dat", 3, "@  ");
  EXPECT_EQ(dir.read("kasse.dat"), "@  @  @  ");

  dir.write("MANDANT.DAT", "old");
  EXPECT_EQ(errorCodeOf([] { createRecordFile("mandant.dat", 2, "new"); }),
            errorcode::pathFileAccessError);
  EXPECT_EQ(dir.read("MANDANT.DAT"), "old");
  EXPECT_EQ(realNames(), (std::vector<std::string>{"MANDANT.DAT", "kasse.dat"}));
}

TEST_F(DosFilesTest, ReadsWholeFiles) {
  EXPECT_FALSE(readWholeFile("x.dat"));
  dir.write("X.DAT", std::string(70000, 'q'));
  EXPECT_EQ(readWholeFile("x.dat"), std::string(70000, 'q'));
  EXPECT_EQ(readWholeFile("x.dat", 70000), std::string(70000, 'q'));
  EXPECT_EQ(errorCodeOf([] { readWholeFile("x.dat", 69999); }), errorcode::pathFileAccessError);
}

TEST_F(DosFilesTest, AHugeFileIsRefusedWithoutReadingIt) {
  // 2 GiB without disk blocks: reading it all would take gigabytes.
  { std::ofstream(dir.path() / "big.cfg"); }
  fs::resize_file(dir.path() / "big.cfg", std::uintmax_t{2} << 30);
  try {
    readWholeFile("big.cfg", 65536);
    ADD_FAILURE() << "read a 2 GiB file";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.file(), (dir.path() / "big.cfg").string());
    EXPECT_NE(std::string(e.what()).find("Datei größer als 65536 Bytes"), std::string::npos);
  }
}

// Every operation on a name that is not a regular file: refused with the
// processing error naming it, and the entry left as it was.
TEST_F(DosFilesTest, RefusesEverythingThatIsNotARegularFile) {
  test::TempDir other;
  other.write("out.dat", "outside");
  const fs::path outside = other.path() / "out.dat";
  struct Entry {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Entry entries[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("missing.dat", p); }},
      {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
      {"link out of the directory", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  const std::function<void()> operations[] = {
      [] { readRecord("kasse.dat", 1, 10); },
      [] { writeRecord("kasse.dat", 1, "record"); },
      [] { readWholeFile("kasse.dat"); },
      [] { createNewFile("kasse.dat", "new"); },
      [] { replaceFileAtomically("kasse.dat", "new"); },
      [] { replaceFileAtomically("kasse.dat", "new", true); },
      [] { writeScratchFile("kasse.dat", "new"); },
  };
  const fs::path file = dir.path() / "kasse.dat";
  for (const Entry& entry : entries) {
    fs::remove_all(file);
    entry.make(file);
    const auto type = fs::symlink_status(file).type();
    for (std::size_t op = 0; op < std::size(operations); ++op) {
      SCOPED_TRACE(std::string(entry.what) + ", operation " + std::to_string(op));
      try {
        operations[op]();
        ADD_FAILURE() << "not refused";
      } catch (const ProcessingError& e) {
        EXPECT_EQ(e.code(), errorcode::pathFileAccessError);
        EXPECT_EQ(e.file(), file.string());
      }
      EXPECT_EQ(fs::symlink_status(file).type(), type);
      EXPECT_EQ(realNames(), std::vector<std::string>{"kasse.dat"});
    }
  }
  EXPECT_EQ(other.read("out.dat"), "outside");
}

// What countFiles would not count is no file to readRegularFile: it reads
// regular files in any spelling and refuses only what a read must refuse.
TEST_F(DosFilesTest, ReadsARegularFileOnlyWhereCountFilesCountsOne) {
  dir.write("JA9311.DAT", "stored");
  EXPECT_EQ(readRegularFile("Ja9311.dat"), "stored");
  EXPECT_FALSE(readRegularFile("Ja9312.dat"));
  fs::create_directory(dir.path() / "Ja9313.dat");
  EXPECT_FALSE(readRegularFile("ja9313.dat"));
  EXPECT_EQ(errorCodeOf([] { readWholeFile("ja9313.dat"); }), errorcode::pathFileAccessError);
  ASSERT_EQ(::mkfifo((dir.path() / "Ja9314.dat").c_str(), 0644), 0);
  EXPECT_FALSE(readRegularFile("Ja9314.dat"));  // no wait for a writer
  fs::create_symlink("/dev/zero", dir.path() / "Ja9315.dat");
  EXPECT_FALSE(readRegularFile("Ja9315.dat"));
  test::TempDir other;
  other.write("out.dat", "outside");
  fs::create_symlink(other.path() / "out.dat", dir.path() / "Ja9316.dat");
  EXPECT_EQ(errorCodeOf([] { readRegularFile("Ja9316.dat"); }), errorcode::pathFileAccessError);
  // Another spelling that is a link to a file in the directory is read.
  dir.write("store.bin", "linked");
  fs::create_symlink("store.bin", dir.path() / "JA9317.DAT");
  for (bool inScope : {false, true}) {
    std::optional<DirectoryIndexScope> scope;
    if (inScope) scope.emplace();
    EXPECT_EQ(readRegularFile("Ja9317.dat"), "linked");
  }
}

// A FIFO is looked at, never opened: a writer waiting for its reader keeps
// waiting through every read of the name.
TEST_F(DosFilesTest, AFifoIsNeverOpened) {
  const fs::path fifo = dir.path() / "Ja9314.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::atomic<bool> released{false};
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    released = true;
    if (fd >= 0) ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(readRegularFile("Ja9314.dat"));
  EXPECT_EQ(errorCodeOf([] { readWholeFile("Ja9314.dat"); }), errorcode::pathFileAccessError);
  EXPECT_EQ(errorCodeOf([] { readRecord("Ja9314.dat", 1, 5); }), errorcode::pathFileAccessError);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(released);
  // The reader that lets the writer go.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (reader >= 0) ::close(reader);
}

// The quick ways (a read that opens the name as spelled, a scratch file made
// new when the index knows no spelling of it) reach the file the general
// lookup finds, inside a scope and outside.
TEST_F(DosFilesTest, QuickReadsAndScratchWritesReachTheFileTheLookupFinds) {
  dir.write("notiz", "lower");
  dir.write("NOTIZ", "upper");
  for (bool inScope : {false, true}) {
    SCOPED_TRACE(inScope ? "in a scope" : "without a scope");
    dir.write("KK010105.KKM", " 1 \r\n");
    std::optional<DirectoryIndexScope> scope;
    if (inScope) scope.emplace();
    EXPECT_EQ(readWholeFile("kk010105.kkm"), " 1 \r\n");
    EXPECT_EQ(readRecord("Notiz", 1, 5), "upper");  // the first in byte order
    EXPECT_EQ(readRecord("notiz", 1, 5), "lower");
    writeScratchFile("kk010105.kkm", " 2 \r\n");
    writeScratchFile("KK020105.kkm", " 3 \r\n");
    EXPECT_EQ(dir.read("KK010105.KKM"), " 2 \r\n");
    EXPECT_EQ(readWholeFile("kk020105.KKM"), " 3 \r\n");
    EXPECT_EQ(realNames(),
              (std::vector<std::string>{"KK010105.KKM", "KK020105.kkm", "NOTIZ", "notiz"}));
    fs::remove(dir.path() / "KK020105.kkm");
  }
}

TEST_F(DosFilesTest, ALinkToARegularFileInTheDirectoryIsFollowed) {
  fs::create_directory(dir.path() / "alt");
  dir.write("alt/kasse.dat", "0123456789");
  fs::create_symlink("alt/kasse.dat", dir.path() / "KASSE.DAT");
  EXPECT_EQ(readRecord("kasse.dat", 2, 5), "56789");
  writeRecord("kasse.dat", 1, "abcde");
  EXPECT_EQ(dir.read("alt/kasse.dat"), "abcde56789");
  replaceFileAtomically("kasse.dat", "replaced");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "KASSE.DAT"));
  EXPECT_EQ(dir.read("alt/kasse.dat"), "replaced");
}

TEST_F(DosFilesTest, ReplacesAFileAndKeepsItsName) {
  dir.write("JA9317.DAT", "old");
  fs::permissions(dir.path() / "JA9317.DAT",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  replaceFileAtomically("Ja9317.dat", "new contents");
  EXPECT_EQ(dir.read("JA9317.DAT"), "new contents");
  EXPECT_EQ(realNames(), std::vector<std::string>{"JA9317.DAT"});
  EXPECT_EQ(fs::status(dir.path() / "JA9317.DAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The user nobody, and the exit status of a child that could not become it.
constexpr uid_t nobody = 65534;
constexpr int couldNotDropPrivileges = 77;

// Runs check in a child process as nobody and returns the child's exit
// status: the check's own, or couldNotDropPrivileges. Root writes every
// file, so a write protection is only seen by an ordinary user.
int runAsNobody(int (*check)()) {
  const pid_t pid = ::fork();
  if (pid < 0) return couldNotDropPrivileges;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0) {
      ::_exit(couldNotDropPrivileges);
    }
    ::_exit(check());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 0 when the replacement of the write-protected JA9317.DAT is refused with
// "permission denied"; 77 when the precondition does not hold (the
// directory not writable, or the file writable after all).
int replacingIsRefused() {
  const fs::path file = dataDirectory() / "JA9317.DAT";
  if (::access(dataDirectory().c_str(), W_OK) != 0 || ::access(file.c_str(), W_OK) == 0) {
    return couldNotDropPrivileges;
  }
  try {
    replaceFileAtomically("ja9317.dat", "new");
  } catch (const ProcessingError& e) {
    if (e.code() == errorcode::permissionDenied) return 0;
    std::fprintf(stderr, "error %d: %s\n", e.code(), e.what());
    return 2;
  }
  std::fprintf(stderr, "the file was replaced\n");
  return 1;
}

TEST_F(DosFilesTest, AnOwnerOnlyFileIsStoredOwnerOnlyWhateverItsOldRights) {
  dir.write("vendrax.cfg", "old");
  fs::permissions(dir.path() / "vendrax.cfg", fs::perms(0666));
  replaceFileAtomically("vendrax.cfg", "new", true);
  EXPECT_EQ(fs::status(dir.path() / "vendrax.cfg").permissions(), fs::perms(0600));
  replaceFileAtomically("fresh.cfg", "new", true);
  EXPECT_EQ(fs::status(dir.path() / "fresh.cfg").permissions(), fs::perms(0600));
}

TEST_F(DosFilesTest, AFailedDirectorySyncAfterTheRenameIsAWarning) {
  dir.write("JA9317.DAT", "old");
  setFileFaultHook(
      [](FileStep step, const fs::path&) { return step == FileStep::directorySync ? EIO : 0; });
  replaceFileAtomically("ja9317.dat", "new");
  EXPECT_EQ(dir.read("JA9317.DAT"), "new");
  const std::string log = dir.read("vendrax.log");
  EXPECT_NE(log.find("Warnung: " + (dir.path() / "JA9317.DAT").string() + " ist gespeichert"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(std::strerror(EIO)), std::string::npos) << log;
}

TEST_F(DosFilesTest, AWriteProtectedFileIsNotReplaced) {
  dir.write("JA9317.DAT", "old");
  const fs::path file = dir.path() / "JA9317.DAT";
  fs::permissions(file, fs::perms::owner_read);
  int status;
  if (::geteuid() == 0) {
    // As nobody, in a directory nobody may write to: only the file's own
    // protection stands in the way.
    ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    status = runAsNobody(replacingIsRefused);
  } else {
    status = replacingIsRefused();
  }
  if (status == couldNotDropPrivileges)
    GTEST_SKIP() << "cannot run as a user who obeys file rights";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("JA9317.DAT"), "old");
}

FileStep failingStep;
int failAt(FileStep step, const fs::path&) {
  return step == failingStep ? ENOSPC : 0;
}

TEST_F(DosFilesTest, AFailedReplaceLeavesTheOldFileAndNoTemporaryFile) {
  dir.write("JA9317.DAT", "old");
  for (FileStep step : {FileStep::write, FileStep::sync, FileStep::rename}) {
    failingStep = step;
    setFileFaultHook(failAt);
    EXPECT_EQ(errorCodeOf([] { replaceFileAtomically("ja9317.dat", "new"); }), errorcode::diskFull);
    EXPECT_EQ(dir.read("JA9317.DAT"), "old");
    EXPECT_EQ(realNames(), std::vector<std::string>{"JA9317.DAT"});
  }
}

TEST_F(DosFilesTest, AFailedWriteRaisesTheSystemError) {
  // A file-size limit makes the kernel refuse the write (EFBIG), as a full
  // disk would.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int code = errorCodeOf([] { writeRecord("big.dat", 2, std::string(100, 'x')); });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(code, errorcode::diskFull);
}

}  // namespace
}  // namespace vendrax
