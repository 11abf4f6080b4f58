#include "services/backup_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/unique_fd.h"
#include "services/archive_library.h"
#include "support/data_dir_test.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// 1993-03-15 12:34:56 UTC.
constexpr std::time_t backupTime = 732198896;

// Every regular file of a folder with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_symlink() && e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes 0 to 255 and a CR LF, so that any conversion would show.
std::string allBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s + "\r\n";
}

class BackupArchive : public test::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
    DataDirTest::TearDown();
  }

  // A data directory as the program leaves it: data files in both cases,
  // notes, an index card, settings, the log, and what a backup must leave
  // out (the print folder, the lock, a temporary file, a long name, a link).
  void fillDataDirectory() {
    dir.write("mandant.dat", allBytes());
    dir.write("KASSE.DAT", std::string(299, '@'));
    dir.write("Ja9315.dat", std::string(12000, ' '));
    dir.write("Notiz", "Termin\r\n");
    dir.write("K15.kar", "Karte\r\n");
    dir.write("vendrax.cfg", "owner = Muster\n");
    dir.write("vendrax.log", "Fehlercode 61\n");
    dir.write("EMPTY.DAT", "");
    fs::create_directory(dir.path() / "Druck");
    dir.write("Druck/LISTE.TXT", "Liste");
    dir.write(".vendrax.lock", "");
    dir.write(".vendrax-abc123", "half");
    dir.write("langer-name.txt", "x");
    fs::create_symlink(dir.path() / "mandant.dat", dir.path() / "LINK.DAT");
    // An old time in whole seconds, which is what a tar header holds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {backupTime - 86400 * 400, 0}};
    ::utimensat(AT_FDCWD, (dir.path() / "mandant.dat").c_str(), times, 0);
  }

  const std::map<std::string, std::string> expectedFiles() const {
    auto files = filesIn(dir.path());
    for (const char* left : {".vendrax.lock", ".vendrax-abc123", "langer-name.txt", "LINK.DAT"}) {
      files.erase(left);
    }
    return files;
  }

  test::TempDir target;
};

TEST_F(BackupArchive, HoldsExactlyTheDosNamedFilesAsTarReadsThem) {
  fillDataDirectory();
  const fs::path archive = writeBackupArchive(target.path(), backupTime).archive;
  EXPECT_EQ(archive, target.path() / "vendrax-19930315-123456.tar.gz");
  EXPECT_EQ(namesIn(target.path()), std::vector<std::string>{archive.filename().string()});
  struct stat st {};
  ASSERT_EQ(::stat(archive.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  test::TempDir out;
  const std::string command =
      "tar -xzf '" + archive.string() + "' -C '" + out.path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(namesIn(out.path()),
            (std::vector<std::string>{"EMPTY.DAT", "Ja9315.dat", "K15.kar", "KASSE.DAT", "Notiz",
                                      "mandant.dat", "vendrax.cfg", "vendrax.log"}));
  EXPECT_EQ(filesIn(out.path()), expectedFiles());
  EXPECT_EQ(fs::last_write_time(out.path() / "mandant.dat"),
            fs::last_write_time(dir.path() / "mandant.dat"));
}

// Drive not ready (71) for a target that is not set up, missing or a file.
TEST_F(BackupArchive, UnusableTargetsAreDriveNotReady) {
  dir.write("mandant.dat", "x");
  target.write("datei", "x");
  for (const fs::path& t : {fs::path(), target.path() / "fehlt", target.path() / "datei"}) {
    try {
      writeBackupArchive(t, backupTime);
      ADD_FAILURE() << t;
    } catch (const ProcessingError& e) {
      EXPECT_EQ(e.code(), errorcode::diskNotReady) << t << ": " << e.what();
      EXPECT_FALSE(e.advice().empty()) << t;
    }
  }
  // A missing folder is not made.
  EXPECT_EQ(namesIn(target.path()), std::vector<std::string>{"datei"});
}

// A link to a folder (a stick's mount point, say) is followed.
TEST_F(BackupArchive, ADriveFolderThatIsALinkIsFollowed) {
  dir.write("mandant.dat", "x");
  fs::create_directory(target.path() / "stick");
  fs::create_directory_symlink(target.path() / "stick", target.path() / "link");
  const WrittenBackup written = writeBackupArchive(target.path() / "link", backupTime);
  EXPECT_EQ(written.archive, target.path() / "link" / "vendrax-19930315-123456.tar.gz");
  EXPECT_EQ(namesIn(target.path() / "stick"),
            std::vector<std::string>{"vendrax-19930315-123456.tar.gz"});
}

// A folder nobody may write to, root included (immutable flag); false when
// this file system cannot make one.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& dir) : dir_(dir) {
    if (::geteuid() != 0) {
      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
      ok_ = true;
      return;
    }
    ok_ = setFlags(FS_IMMUTABLE_FL);
  }
  ~ReadOnlyFolder() {
    if (::geteuid() == 0) {
      if (ok_) setFlags(0);
    } else {
      fs::permissions(dir_, fs::perms::owner_all);
    }
  }
  bool ok() const { return ok_; }

 private:
  bool setFlags(int flags) {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  fs::path dir_;
  bool ok_ = false;
};

TEST_F(BackupArchive, ReadOnlyTargetIsPermissionDenied) {
  dir.write("mandant.dat", "x");
  ReadOnlyFolder readOnly(target.path());
  if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder on this file system";
  try {
    writeBackupArchive(target.path(), backupTime);
    ADD_FAILURE() << "written into a read-only folder";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::permissionDenied) << e.what();
    EXPECT_EQ(e.advice().rfind("In den Sicherungsordner " + target.path().string() +
                                   " kann nicht geschrieben werden: ",
                               0),
              0u)
        << e.advice();
  }
  EXPECT_TRUE(namesIn(target.path()).empty());
}

FileStep failingStep;
int failingErrno;
int failAt(FileStep step, const fs::path&) {
  return step == failingStep ? failingErrno : 0;
}

// A failure at any step of writing leaves neither an archive nor its
// temporary file, and shows the number of its cause.
TEST_F(BackupArchive, FailuresWhileWritingLeaveNothingBehind) {
  fillDataDirectory();
  const struct {
    FileStep step;
    int err;
    int code;
  } cases[] = {
      {FileStep::write, ENOSPC, errorcode::diskFull},
      {FileStep::sync, EIO, errorcode::deviceIoError},
      {FileStep::rename, EACCES, errorcode::permissionDenied},
  };
  for (const auto& c : cases) {
    failingStep = c.step;
    failingErrno = c.err;
    setFileFaultHook(failAt);
    try {
      writeBackupArchive(target.path(), backupTime);
      ADD_FAILURE() << "no failure at step " << static_cast<int>(c.step);
    } catch (const ProcessingError& e) {
      EXPECT_EQ(e.code(), c.code) << e.what();
    }
    setFileFaultHook(nullptr);
    EXPECT_TRUE(namesIn(target.path()).empty()) << static_cast<int>(c.step);
  }
}

TEST_F(BackupArchive, BackupsOfOneSecondGetNamesOfTheirOwn) {
  dir.write("mandant.dat", "erste");
  const WrittenBackup first = writeBackupArchive(target.path(), backupTime);
  dir.write("mandant.dat", "zweite");
  const WrittenBackup second = writeBackupArchive(target.path(), backupTime);
  const WrittenBackup third = writeBackupArchive(target.path(), backupTime);
  EXPECT_EQ(first.archive.filename(), "vendrax-19930315-123456.tar.gz");
  EXPECT_EQ(second.archive.filename(), "vendrax-19930315-123456-2.tar.gz");
  EXPECT_EQ(third.archive.filename(), "vendrax-19930315-123456-3.tar.gz");
  EXPECT_EQ(first.files, 1u);
  // The first is still the first.
  test::TempDir restored;
  setDataDirectory(restored.path());
  restoreBackupArchive(first.archive, RestoredSettings::take);
  EXPECT_EQ(restored.read("mandant.dat"), "erste");
}

// What the restore would refuse is not written: data files above the one
// limit together fail with the name of the largest.
TEST_F(BackupArchive, DataAboveWhatARestoreTakesIsRefusedByName) {
  dir.write("mandant.dat", "x");
  dir.write("GROSS.DAT", "");
  // Sparse: no disk space, and nothing is read before the refusal.
  fs::resize_file(dir.path() / "GROSS.DAT", maxArchiveDataBytes);
  try {
    writeBackupArchive(target.path(), backupTime);
    ADD_FAILURE() << "an archive the restore would refuse";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::pathFileAccessError) << e.what();
    // The large file, not the small one sorted after it.
    EXPECT_EQ(e.file(), (dir.path() / "GROSS.DAT").string());
    EXPECT_NE(e.advice().find("Die Datei GROSS.DAT ist zu groß für die Sicherung"),
              std::string::npos)
        << e.advice();
  }
  EXPECT_TRUE(namesIn(target.path()).empty());
  // The restore takes the same limit: a byte more (an archive made by tar,
  // the large file last) is refused for its size, exactly at it is read
  // whole. (A folder in the way of GROSS.DAT stops that restore once its
  // data is read, before it is written.)
  const std::string over = (target.path() / "over.tar.gz").string();
  const std::string command =
      "tar -czf '" + over + "' -C '" + dir.path().string() + "' mandant.dat GROSS.DAT";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove(dir.path() / "mandant.dat");
  const fs::path atLimit = writeBackupArchive(target.path(), backupTime).archive;
  test::TempDir restored;
  fs::create_directory(restored.path() / "GROSS.DAT");
  setDataDirectory(restored.path());
  for (const auto& [archive, refusal] :
       {std::pair{fs::path(over), "Bytes Daten"}, {atLimit, "keine gewöhnliche Datei"}}) {
    try {
      restoreBackupArchive(archive, RestoredSettings::take);
      ADD_FAILURE() << archive;
    } catch (const ProcessingError& e) {
      EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(namesIn(restored.path()), std::vector<std::string>{"GROSS.DAT"});
}

// A backup ended while writing leaves its temporary file; the next one
// removes it, but not a file another backup is writing (it holds a lock),
// nor another user's, nor anything that is not such a file.
TEST_F(BackupArchive, TheNextBackupRemovesStaleTemporaryFiles) {
  dir.write("mandant.dat", "x");
  target.write(".vendrax-abc123", "half");
  target.write(".vendrax-def456", "being written");
  target.write(".vendrax-toolong1", "other");
  target.write("vendrax-notiz", "other");
  const UniqueFd writing(::open((target.path() / ".vendrax-def456").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(writing.get(), LOCK_EX | LOCK_NB), 0);
  // Another user's, in a shared folder: only root can make one here.
  target.write(".vendrax-other1", "not ours");
  const bool otherUser = ::chown((target.path() / ".vendrax-other1").c_str(), 65534, 65534) == 0;
  if (!otherUser) fs::remove(target.path() / ".vendrax-other1");
  const WrittenBackup written = writeBackupArchive(target.path(), backupTime);
  std::vector<std::string> left = {".vendrax-def456", ".vendrax-toolong1",
                                   written.archive.filename().string(), "vendrax-notiz"};
  if (otherUser) left.insert(left.begin() + 1, ".vendrax-other1");
  EXPECT_EQ(namesIn(target.path()), left);
}

// The writer's end of a pipe to the test: a backup in a child process says
// when it writes its first bytes, then waits to be killed.
int writingSignal = -1;
int signalAndWait(FileStep step, const fs::path&) {
  if (step == FileStep::write) {
    [[maybe_unused]] const ssize_t n = ::write(writingSignal, "w", 1);
    for (;;) ::pause();
  }
  return 0;
}

// A backup killed while writing: a backup meanwhile leaves its temporary
// file alone (it is being written), the next one after the kill removes it.
TEST_F(BackupArchive, ABackupKilledWhileWritingLeavesNothingForLong) {
  dir.write("mandant.dat", allBytes());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writingSignal = fds[1];
    setFileFaultHook(signalAndWait);
    try {
      writeBackupArchive(target.path(), backupTime);
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(fds[1]);
  char c = 0;
  ASSERT_EQ(::read(fds[0], &c, 1), 1);
  ::close(fds[0]);
  const auto temporaries = [&] {
    std::vector<std::string> names;
    for (const std::string& name : namesIn(target.path())) {
      if (name.rfind(".vendrax-", 0) == 0) names.push_back(name);
    }
    return names;
  };
  const auto writing = temporaries();
  ASSERT_EQ(writing.size(), 1u);

  const WrittenBackup meanwhile = writeBackupArchive(target.path(), backupTime);
  EXPECT_EQ(temporaries(), writing);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));

  const WrittenBackup next = writeBackupArchive(target.path(), backupTime);
  EXPECT_EQ(meanwhile.archive.filename(), "vendrax-19930315-123456.tar.gz");
  EXPECT_EQ(next.archive.filename(), "vendrax-19930315-123456-2.tar.gz");
  EXPECT_EQ(namesIn(target.path()), (std::vector<std::string>{"vendrax-19930315-123456-2.tar.gz",
                                                              "vendrax-19930315-123456.tar.gz"}));
}

// Backups at once into one folder (programs on two data directories, one
// stick): each one's clean-up must not take another's new temporary file
// for a stale one, and none replaces another's archive.
TEST_F(BackupArchive, BackupsAtOnceIntoOneFolderAllSucceed) {
  dir.write("mandant.dat", allBytes());
  constexpr int writers = 8;
  constexpr int backupsEach = 40;
  std::vector<pid_t> children;
  for (int k = 0; k < writers; ++k) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < backupsEach; ++i) {
        try {
          writeBackupArchive(target.path(), backupTime);
        } catch (const ProcessingError& e) {
          ++failures;
          std::fprintf(stderr, "%s\n", e.what());
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a backup failed";
  }
  const auto names = namesIn(target.path());
  EXPECT_EQ(names.size(), std::size_t{writers * backupsEach});
  for (const std::string& name : names) EXPECT_EQ(name.rfind("vendrax-19930315-123456", 0), 0u);
}

TEST_F(BackupArchive, RestoresIntoAnEmptyDirectoryIdentically) {
  fillDataDirectory();
  const fs::path archive = writeBackupArchive(target.path(), backupTime).archive;
  const auto expected = expectedFiles();

  test::TempDir restored;
  setDataDirectory(restored.path());
  const RestoreReport report = restoreBackupArchive(archive, RestoredSettings::take);
  // The archive's log is never taken: it is the only entry passed over.
  auto withoutLog = expected;
  withoutLog.erase("vendrax.log");
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].name, "vendrax.log");
  EXPECT_EQ(report.skipped[0].reason, SkippedBecause::logKept);
  EXPECT_EQ(report.restored.size(), withoutLog.size());
  EXPECT_EQ(filesIn(restored.path()), withoutLog);
  EXPECT_EQ(namesIn(restored.path()).size(), withoutLog.size());
  EXPECT_EQ(fs::last_write_time(restored.path() / "mandant.dat"),
            fs::last_write_time(dir.path() / "mandant.dat"));
  struct stat st {};
  ASSERT_EQ(::stat((restored.path() / "vendrax.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(BackupArchive, RestoreReplacesFilesWhateverTheirCase) {
  dir.write("mandant.dat", "neu");
  dir.write("Notiz", "neue Notiz");
  const fs::path archive = writeBackupArchive(target.path(), backupTime).archive;

  test::TempDir old;
  old.write("MANDANT.DAT", "alt");
  old.write("NOTIZ", "alte Notiz");
  old.write("KASSE.DAT", "nicht im Archiv");
  setDataDirectory(old.path());
  const RestoreReport report = restoreBackupArchive(archive, RestoredSettings::take);
  EXPECT_EQ(namesIn(old.path()), (std::vector<std::string>{"MANDANT.DAT", "NOTIZ"}));
  EXPECT_EQ(old.read("MANDANT.DAT"), "neu");
  EXPECT_EQ(old.read("NOTIZ"), "neue Notiz");
  EXPECT_EQ(report.removed, std::vector<std::string>{"KASSE.DAT"});
}

struct Entry {
  std::string name;
  int type;              // AE_IFREG, AE_IFLNK, AE_IFDIR, or 0 for a hard link
  std::string contents;  // the data, or the link's target
};

// An archive as anyone could write it.
fs::path writeArchive(const fs::path& file, const std::vector<Entry>& entries,
                      int (*filter)(archive*) = archive_write_add_filter_gzip) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  EXPECT_EQ(filter(a), ARCHIVE_OK);
  EXPECT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    if (e.type == 0) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, e.contents.c_str());
    } else {
      archive_entry_set_filetype(entry, static_cast<unsigned>(e.type));
      if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.contents.c_str());
      if (e.type == AE_IFREG)
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.contents.size()));
    }
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
    if (e.type == AE_IFREG) archive_write_data(a, e.contents.data(), e.contents.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return file;
}

TEST_F(BackupArchive, HostileEntriesRestoreNothingOutsideTheDirectory) {
  // The data directory sits one level below a folder an escape would reach.
  const fs::path data = dir.path() / "daten";
  fs::create_directory(data);
  const fs::path outside = dir.path() / "outside.dat";
  const fs::path archive =
      writeArchive(target.path() / "boese.tar.gz", {
                                                       {"../outside.dat", AE_IFREG, "escaped"},
                                                       {outside.string(), AE_IFREG, "absolute"},
                                                       {"Druck/LISTE.TXT", AE_IFREG, "nested"},
                                                       {"Druck/", AE_IFDIR, ""},
                                                       {"LINK.DAT", AE_IFLNK, outside.string()},
                                                       {"GUT.DAT", AE_IFREG, "gut"},
                                                       {"HART.DAT", 0, "GUT.DAT"},
                                                       {"gut.dat", AE_IFREG, "doppelt"},
                                                   });
  setDataDirectory(data);
  const RestoreReport report = restoreBackupArchive(archive, RestoredSettings::take);
  EXPECT_EQ(report.restored, std::vector<std::string>{"GUT.DAT"});
  std::map<std::string, SkippedBecause> skipped;
  for (const auto& s : report.skipped) skipped[s.name] = s.reason;
  const std::map<std::string, SkippedBecause> expected = {
      {"../outside.dat", SkippedBecause::notDosName},
      {outside.string(), SkippedBecause::notDosName},
      {"Druck/LISTE.TXT", SkippedBecause::notDosName},
      {"Druck", SkippedBecause::notRegularFile},
      {"LINK.DAT", SkippedBecause::notRegularFile},
      {"HART.DAT", SkippedBecause::notRegularFile},
      {"gut.dat", SkippedBecause::duplicate},
  };
  EXPECT_EQ(skipped, expected);
  EXPECT_EQ(namesIn(data), std::vector<std::string>{"GUT.DAT"});
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(filesIn(data).at("GUT.DAT"), "gut");
}

// A name the data directory holds as a link (in or out of it), a FIFO or a
// folder is never written through, and no other file is written first.
TEST_F(BackupArchive, RestoreRefusesNamesTakenByOtherThanRegularFiles) {
  const fs::path outside = target.path() / "outside.txt";
  enum Taken { linkIn, linkOut, fifo, folder };
  const fs::path archive =
      writeArchive(target.path() / "sicherung.tar.gz", {{"kasse1.dat", AE_IFREG, "Nummern"},
                                                        {"kasse.dat", AE_IFREG, "Kassen"},
                                                        {"Notiz", AE_IFREG, "neu"}});
  for (const Taken t : {linkIn, linkOut, fifo, folder}) {
    test::TempDir data;
    data.write("kasse1.dat", "alt");
    target.write("outside.txt", "draussen");
    const fs::path path = data.path() / "KASSE.DAT";
    switch (t) {
      case linkIn:
        fs::create_symlink("kasse1.dat", path);
        break;
      case linkOut:
        fs::create_symlink(outside, path);
        break;
      case fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case folder:
        fs::create_directory(path);
        break;
    }
    setDataDirectory(data.path());
    EXPECT_THROW(restoreBackupArchive(archive, RestoredSettings::take), ProcessingError) << t;
    EXPECT_EQ(data.read("kasse1.dat"), "alt") << t;
    EXPECT_EQ(namesIn(data.path()), (std::vector<std::string>{"KASSE.DAT", "kasse1.dat"}));
    EXPECT_EQ(target.read("outside.txt"), "draussen");
  }
}

// Afterwards the directory holds the archive's data files only: every file
// a backup of it would have taken and the archive lacks is gone (a second
// spelling of a restored name too), but the log, and the settings unless
// the archive's are taken (an archive without settings never takes them
// away); what a backup leaves out stays.
TEST_F(BackupArchive, RestoreRemovesWhatABackupWouldTakeAndTheArchiveLacks) {
  const fs::path archive =
      writeArchive(target.path() / "teil.tar.gz",
                   {{"mandant.dat", AE_IFREG, "neu"}, {"Notiz", AE_IFREG, "neue Notiz"}});
  for (const auto settings : {RestoredSettings::keep, RestoredSettings::take}) {
    for (const auto& name : namesIn(dir.path())) fs::remove_all(dir.path() / name);
    fillDataDirectory();
    dir.write("Mandant.dat", "zweite Schreibung");
    fs::create_directory(dir.path() / "SICHER");
    // What a backup of the directory holds, less what stays.
    std::vector<std::string> gone;
    const fs::path backup = writeBackupArchive(target.path(), backupTime).archive;
    {
      test::TempDir copy;
      setDataDirectory(copy.path());
      for (const auto& name : restoreBackupArchive(backup, RestoredSettings::take).restored) {
        const bool stays = name == "mandant.dat" || name == "Notiz" || name == "vendrax.log" ||
                           name == "vendrax.cfg";
        if (!stays) gone.push_back(name);
      }
      fs::remove(backup);
    }
    std::sort(gone.begin(), gone.end());
    setDataDirectory(dir.path());
    const auto before = namesIn(dir.path());

    const RestoreReport report = restoreBackupArchive(archive, settings);
    EXPECT_EQ(report.removed, gone);
    EXPECT_NE(std::find(gone.begin(), gone.end(), "Mandant.dat"), gone.end());
    EXPECT_NE(std::find(gone.begin(), gone.end(), "Ja9315.dat"), gone.end());
    std::vector<std::string> left;
    std::set_difference(before.begin(), before.end(), gone.begin(), gone.end(),
                        std::back_inserter(left));
    EXPECT_EQ(namesIn(dir.path()), left);
    for (const char* stays : {"Druck", "SICHER", ".vendrax.lock", ".vendrax-abc123",
                              "langer-name.txt", "LINK.DAT", "vendrax.log"}) {
      EXPECT_NE(std::find(left.begin(), left.end(), stays), left.end()) << stays;
    }
    EXPECT_EQ(dir.read("Druck/LISTE.TXT"), "Liste");
    EXPECT_EQ(dir.read("mandant.dat"), "neu");
    EXPECT_TRUE(fs::exists(dir.path() / "vendrax.cfg"));
    EXPECT_EQ(report.settingsNotInArchive, settings == RestoredSettings::take);
  }
}

// A file the archive lacks that cannot go as a removal would (a second name
// of it elsewhere, write protection, another user's), or an archive with no
// data file at all, changes nothing.
TEST_F(BackupArchive, ARestoreThatCannotRemoveChangesNothing) {
  const fs::path archive =
      writeArchive(target.path() / "teil.tar.gz", {{"Notiz", AE_IFREG, "neu"}});
  const fs::path wrong =
      writeArchive(target.path() / "ordner.tar.gz", {{"daten/Notiz", AE_IFREG, "neu"}});
  // Settings and a log alone are no data either.
  const fs::path settingsOnly =
      writeArchive(target.path() / "einst.tar.gz",
                   {{"vendrax.cfg", AE_IFREG, "owner = X\n"}, {"vendrax.log", AE_IFREG, "x\n"}});
  enum Case { secondName, writeProtected, anotherUser, noDataFile, settingsAndLogOnly };
  for (const Case c : {secondName, writeProtected, anotherUser, noDataFile, settingsAndLogOnly}) {
    test::TempDir data;
    data.write("Notiz", "alt");
    data.write("KASSE.DAT", "alt");
    if (c == secondName) fs::create_hard_link(data.path() / "KASSE.DAT", target.path() / "k2");
    if (c == writeProtected) fs::permissions(data.path() / "KASSE.DAT", fs::perms::owner_read);
    // Only root can give a file away.
    if (c == anotherUser &&
        (::geteuid() != 0 || ::chown((data.path() / "KASSE.DAT").c_str(), 65534, 65534) != 0)) {
      continue;
    }
    setDataDirectory(data.path());
    if (c == noDataFile || c == settingsAndLogOnly) {
      const RestoreReport report =
          restoreBackupArchive(c == noDataFile ? wrong : settingsOnly, RestoredSettings::take);
      EXPECT_TRUE(report.noDataFile) << c;
      EXPECT_TRUE(report.removed.empty()) << c;
    } else if (c == writeProtected && ::geteuid() == 0) {
      continue;  // root writes whatever the rights say
    } else {
      try {
        restoreBackupArchive(archive, RestoredSettings::take);
        ADD_FAILURE() << c;
      } catch (const ProcessingError& e) {
        EXPECT_NE(e.advice().find("Die Datei KASSE.DAT fehlt im Archiv und "), std::string::npos)
            << e.advice();
      }
    }
    EXPECT_EQ(namesIn(data.path()), (std::vector<std::string>{"KASSE.DAT", "Notiz"})) << c;
    EXPECT_EQ(data.read("Notiz"), "alt") << c;
    fs::remove(target.path() / "k2");
  }
}

// Only gzip or no compression: no other filter (some of which start an
// outside program) reads an archive.
TEST_F(BackupArchive, AnArchiveInAnotherCompressionIsNotRead) {
  const fs::path archive =
      writeArchive(target.path() / "sicherung.tar.uu", {{"GUT.DAT", AE_IFREG, "gut"}},
                   archive_write_add_filter_uuencode);
  EXPECT_THROW(restoreBackupArchive(archive, RestoredSettings::take), ProcessingError);
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

// The root folder entry of "tar -C dir ." is no skipped entry.
TEST_F(BackupArchive, TheArchiveRootIsNoSkippedEntry) {
  const fs::path archive = writeArchive(target.path() / "tar.tar.gz",
                                        {{"./", AE_IFDIR, ""}, {"./Notiz", AE_IFREG, "Termin"}});
  const RestoreReport report = restoreBackupArchive(archive, RestoredSettings::take);
  EXPECT_EQ(report.restored, std::vector<std::string>{"Notiz"});
  EXPECT_TRUE(report.skipped.empty());
}

TEST_F(BackupArchive, DamagedArchiveChangesNothing) {
  // Bytes that do not compress, so that the cut falls into the file's data.
  std::string noise;
  unsigned seed = 1;
  for (int i = 0; i < 100000; ++i)
    noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  dir.write("KASSE.DAT", allBytes());
  dir.write("mandant.dat", noise);
  const fs::path archive = writeBackupArchive(target.path(), backupTime).archive;
  const std::string whole = filesIn(target.path()).at(archive.filename().string());
  target.write("kurz.tar.gz", whole.substr(0, whole.size() / 2));

  test::TempDir old;
  old.write("mandant.dat", "alt");
  setDataDirectory(old.path());
  EXPECT_THROW(restoreBackupArchive(target.path() / "kurz.tar.gz", RestoredSettings::take),
               ProcessingError);
  EXPECT_THROW(restoreBackupArchive(target.path() / "fehlt.tar.gz", RestoredSettings::take),
               ProcessingError);
  EXPECT_EQ(namesIn(old.path()), std::vector<std::string>{"mandant.dat"});
  EXPECT_EQ(old.read("mandant.dat"), "alt");
}

}  // namespace
}  // namespace vendrax

namespace vendrax {
namespace {

// A tar header by hand: a regular file of the given size, whose data need
// not follow (reading must stop before it).
std::string tarHeader(const std::string& name, unsigned long long size) {
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  h.replace(100, 7, "0000644");
  h.replace(108, 7, "0000000");
  h.replace(116, 7, "0000000");
  char octal[16];
  std::snprintf(octal, sizeof octal, "%011llo", size);
  h.replace(124, 11, octal);
  h.replace(136, 11, "00000000000");
  h[156] = '0';
  h.replace(257, 6, std::string("ustar\0", 6));
  h.replace(263, 2, "00");
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (const char c : h) sum += static_cast<unsigned char>(c);
  std::snprintf(octal, sizeof octal, "%06o", sum);
  h.replace(148, 7, std::string(octal, 6) + '\0');
  return h;
}

// An entry that claims more than 1 GiB stops the reading at once, with a
// German reason, and nothing is restored.
TEST_F(BackupArchive, AnArchiveOfMoreThanOneGibibyteIsNotRead) {
  dir.write("mandant.dat", "alt");
  target.write("bombe.tar", tarHeader("GUT.DAT", 3) + std::string("gut") + std::string(509, '\0') +
                                tarHeader("BOMBE.DAT", 10ull << 30) + std::string(65536, '\0'));
  try {
    restoreBackupArchive(target.path() / "bombe.tar", RestoredSettings::take);
    ADD_FAILURE() << "read to the end";
  } catch (const ProcessingError& e) {
    EXPECT_NE(std::string(e.what()).find("mehr als 1 GiB entpackte Daten"), std::string::npos)
        << e.what();
    EXPECT_EQ(e.file(), (target.path() / "bombe.tar").string());
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"mandant.dat"});
}

// The stop is at 1 GiB exactly, headers counted: an entry that ends there
// is still looked at (and then refused for its size), one byte more is not.
TEST_F(BackupArchive, TheStopIsAtOneGibibyteExactly) {
  const std::uintmax_t oneGiB = std::uintmax_t{1} << 30;
  for (const std::uintmax_t size : {oneGiB - 512, oneGiB - 511}) {
    target.write("bombe.tar", tarHeader("BOMBE.DAT", size) + std::string(65536, '\0'));
    try {
      restoreBackupArchive(target.path() / "bombe.tar", RestoredSettings::take);
      ADD_FAILURE() << "read to the end";
    } catch (const ProcessingError& e) {
      const bool stopped = std::string(e.what()).find("mehr als 1 GiB") != std::string::npos;
      EXPECT_EQ(stopped, size > oneGiB - 512) << e.what();
    }
  }
}

// Files above what a restore takes, one alone or several together, are
// refused by the sizes in their headers before their data is read.
TEST_F(BackupArchive, DataAboveWhatARestoreTakesIsRefusedBeforeItIsRead) {
  const std::string small = tarHeader("GUT.DAT", 3) + "gut" + std::string(509, '\0');
  const std::string cases[] = {
      tarHeader("GROSS.DAT", maxArchiveDataBytes + 1),
      small + tarHeader("GROSS.DAT", maxArchiveDataBytes - 2),
  };
  dir.write("mandant.dat", "alt");
  for (const std::string& start : cases) {
    target.write("gross.tar", start + std::string(65536, '\0'));
    try {
      restoreBackupArchive(target.path() / "gross.tar", RestoredSettings::take);
      ADD_FAILURE() << "read to the end";
    } catch (const ProcessingError& e) {
      EXPECT_NE(std::string(e.what()).find("GROSS.DAT: mehr als 268435456 Bytes"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"mandant.dat"});
  }
}

}  // namespace
}  // namespace vendrax

namespace vendrax {
namespace {

// The archive library is loaded on first use: one that cannot be loaded,
// or one without the functions used (too old, or another library under
// that name), says in German what to install.
TEST(ArchiveLibrary, AMissingLibrarySaysWhichPackageToInstall) {
  for (const char* name : {"libvendrax-missing.so.1", "libc.so.6"}) {
    try {
      loadArchiveLibrary(name);
      ADD_FAILURE() << "loaded " << name;
    } catch (const ProcessingError& e) {
      EXPECT_EQ(e.code(), errorcode::fileNotFound);
      EXPECT_NE(std::string(e.what()).find(std::string("Die Programmbibliothek ") + name +
                                           " fehlt oder ist zu alt"),
                std::string::npos)
          << e.what();
      EXPECT_EQ(e.advice(),
                "Installieren Sie das Paket libarchive13; es wird für die Sicherung und die "
                "Wiederherstellung gebraucht.");
    }
  }
  EXPECT_NE(archiveLibrary().archive_read_new, nullptr);
}

}  // namespace
}  // namespace vendrax
