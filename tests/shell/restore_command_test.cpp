/*
 * Runs the restore command inside the test process on temporary directories and checks its exit
 * status, its messages and the files it leaves. Most tests pack files from source into an archive
 * under backups, restore towards dir and compare contents with the captured text. The data
 * directory is process-wide state, which archiveOf points at source and then back at dir. Status 0
 * stands for a full restore, 1 for a refusal, failure or skipped entry, 2 for a malformed command
 * line.
 */
#include "shell/restore_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "services/backup_archive.h"
#include "support/data_dir_test.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class RestoreCommand : public test::DataDirTest {
 protected:
  void TearDown() override {
    // The command runs in this process, so a lock still held here would outlast the test; it is
    // released before the base class tears down.
    unlockDataDirectory();
    DataDirTest::TearDown();
  }

  // Runs the command, keeping what it prints.
  int restore(const CommandArgs& args) {
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int status = runRestoreCommand(args);
    // The old buffers go back before out and err are destroyed, since std::cout and std::cerr
    // would otherwise keep pointers to dead buffers.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    printed = out.str();
    errors = err.str();
    return status;
  }

  // An archive of a data directory holding the given file.
  fs::path archiveOf(const std::string& name, const std::string& bytes) {
    source.write(name, bytes);
    // writeBackupArchive is given only the destination and packs whichever data directory is set,
    // hence the switch to source and back.
    setDataDirectory(source.path());
    const fs::path archive = writeBackupArchive(backups.path(), 0).archive;
    setDataDirectory(dir.path());
    return archive;
  }

  test::TempDir source;
  test::TempDir backups;
  std::string printed;
  std::string errors;
};

TEST_F(RestoreCommand, PutsTheFilesBackAndSaysWhich) {
  const fs::path archive = archiveOf("mandant.dat", "Mandanten");
  // Nothing here creates neu, so success also requires the command to make the target directory.
  const fs::path target = dir.path() / "neu";
  EXPECT_EQ(restore({archive.string(), "--data", target.string()}), 0) << errors;
  std::ifstream in(target / "mandant.dat");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Mandanten");
  EXPECT_NE(printed.find("wiederhergestellt: mandant.dat"), std::string::npos) << printed;
  EXPECT_NE(printed.find("1 Dateien"), std::string::npos) << printed;
}

// Entries passed over are named and make the status 1; the rest is restored.
TEST_F(RestoreCommand, NamesWhatItPassedOverAndEndsWithOne) {
  source.write("mandant.dat", "Mandanten");
  const fs::path outside = source.path() / "outside.dat";
  source.write("outside.dat", "draussen");
  const fs::path archive = backups.path() / "fremd.tar.gz";
  // With -P tar keeps the leading slash of outside.dat, so the archive holds an absolute name
  // pointing out of the target directory.
  const std::string command = "tar -czPf '" + archive.string() + "' -C '" + source.path().string() +
                              "' mandant.dat '" + outside.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Changed after packing: had the restore written the absolute entry, the file would read
  // "draussen" again.
  source.write("outside.dat", "bleibt");

  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 1);
  EXPECT_EQ(dir.read("mandant.dat"), "Mandanten");
  EXPECT_EQ(source.read("outside.dat"), "bleibt");
  EXPECT_NE(printed.find("wiederhergestellt: mandant.dat"), std::string::npos) << printed;
  EXPECT_NE(errors.find("übersprungen: " + outside.string()), std::string::npos) << errors;
}

TEST_F(RestoreCommand, RefusesWhileTheProgramHoldsTheDirectory) {
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  dir.write("mandant.dat", "in Arbeit");
  // The running program: another process holding the directory's lock.
  setDataDirectory(dir.path());
  test::LockHolder holder;
  // Without a lock really held by the other process, the refusal below would prove nothing.
  ASSERT_TRUE(holder.held());

  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 1);
  EXPECT_NE(errors.find("nichts wiederhergestellt"), std::string::npos) << errors;
  EXPECT_EQ(dir.read("mandant.dat"), "in Arbeit");

  holder.kill();
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 0) << errors;
  EXPECT_EQ(dir.read("mandant.dat"), "aus der Sicherung");
}

TEST_F(RestoreCommand, AMissingArchiveIsNamedInGerman) {
  EXPECT_EQ(restore({(backups.path() / "fehlt.tar.gz").string(), "--data", dir.path().string()}),
            1);
  // rfind with position 0 can match only at the start, so this tests for a prefix; the path after
  // it is left open.
  EXPECT_EQ(errors.rfind("vendrax restore: Verarbeitungsfehler 53: Datei nicht gefunden: ", 0), 0u)
      << errors;
}

TEST_F(RestoreCommand, MalformedCommandLinesExitWithTwo) {
  for (const CommandArgs& args : std::vector<CommandArgs>{{},
                                                          {"--data", dir.path().string()},
                                                          {"a.tar.gz", "b.tar.gz"},
                                                          {"a.tar.gz", "--data"},
                                                          {"a.tar.gz", "--force"}}) {
    // back() on an empty vector is undefined, so the case without arguments prints an empty string
    // instead.
    EXPECT_EQ(restore(args), 2) << (args.empty() ? "" : args.back());
  }
}

}  // namespace
}  // namespace vendrax
