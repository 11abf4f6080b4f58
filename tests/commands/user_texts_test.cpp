// What a user reads of a failure, on standard error and in the log, is
// German: the system's or a library's own text only in parentheses after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "commands/command_options.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/printer_device.h"
#include "platform/program_log.h"
#include "print/print_destination.h"
#include "print/print_job.h"
#include "services/backup_archive.h"
#include "support/data_dir_test.h"
#include "support/english_words.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Adds a second folder beside the data directory and undoes the printer setting that one of the
// cases changes.
class UserTexts : public test::DataDirTest {
 protected:
  void TearDown() override {
    // The setting outlives the test object, so without this a later test would print through the
    // failing command.
    setPrinterSetting(PrinterSetting{});
    DataDirTest::TearDown();
  }
  // Lies outside the data directory and serves as the drive for backups, as the place of the
  // broken archives and as the target of the link that leads out.
  test::TempDir other;
};

TEST_F(UserTexts, EveryFailureIsGermanOnStandardErrorAndInTheLog) {
  dir.write("mandant.dat", "Mandanten");
  // A real archive is needed so that its first 30 bytes begin correctly and are reported as
  // incomplete, not as something other than a backup.
  const fs::path backup = writeBackupArchive(other.path(), 0).archive;
  other.write("muell.tar.gz", "kein Archiv\n");
  other.write("kurz.tar.gz", other.read(backup.filename().string()).substr(0, 30));
  // Opening a FIFO for reading normally waits for a writer, so a restore that did not check the
  // kind of file first could hang here.
  ASSERT_EQ(::mkfifo((other.path() / "fifo").c_str(), 0600), 0);
  other.write("draussen.dat", "x");

  // Each action must end in a ProcessingError; any other exception leaves the loop and fails the
  // test. Writing to /dev/full fails on Linux as if the device had no space left, which stands in
  // for a printer without paper.
  const struct {
    const char* what;
    std::function<void()> fail;
    const char* german;  // a part of what the user reads
  } cases[] = {
      {"drive not set up", [] { writeBackupArchive({}, 0); }, "nicht eingerichtet"},
      {"drive missing", [&] { writeBackupArchive(other.path() / "stick", 0); }, "fehlt"},
      {"data too large",
       [&] {
         dir.write("GROSS.DAT", "");
         // Growing the file by its size alone puts it one byte over the limit without writing that
         // much data.
         fs::resize_file(dir.path() / "GROSS.DAT", maxArchiveDataBytes + 1);
         writeBackupArchive(other.path(), 0);
       },
       "zu groß für die Sicherung"},
      {"garbage archive",
       [&] { restoreBackupArchive(other.path() / "muell.tar.gz", RestoredSettings::keep); },
       "keine Sicherung von Vendrax"},
      {"truncated archive",
       [&] { restoreBackupArchive(other.path() / "kurz.tar.gz", RestoredSettings::keep); },
       "unvollständig"},
      {"archive a FIFO",
       [&] { restoreBackupArchive(other.path() / "fifo", RestoredSettings::keep); },
       "keine gewöhnliche Datei"},
      {"damaged journal",
       [&] {
         // The first line is a valid header, so the fault lies in the entry after it.
         dir.write(std::string(fileSetJournalName), "vendrax-journal 1\nMüll\n");
         finishInterruptedFileSet();
       },
       "beschädigt"},
      {"link out of the directory",
       [&] {
         // The target exists, so the refusal is about where the link leads and not about a missing
         // file.
         fs::create_symlink(other.path() / "draussen.dat", dir.path() / "LINK.DAT");
         readWholeFile("LINK.DAT", 1000);
       },
       "Verknüpfung aus dem Verzeichnis hinaus"},
      {"full disk on a store",
       [] {
         // The hook returns the error number a step is to fail with, and 0 lets the step go ahead,
         // so only writing meets a full disk.
         setFileFaultHook(
             [](FileStep step, const fs::path&) { return step == FileStep::write ? ENOSPC : 0; });
         replaceFileAtomically("KASSE.DAT", "neu");
       },
       "Der Datenträger ist voll"},
      {"full disk on a backup",
       [&] {
         setFileFaultHook(
             [](FileStep step, const fs::path&) { return step == FileStep::write ? ENOSPC : 0; });
         writeBackupArchive(other.path(), 0);
       },
       "Der Datenträger ist voll"},
      {"full disk on a printout",
       [] {
         setFileFaultHook(
             [](FileStep step, const fs::path&) { return step == FileStep::write ? ENOSPC : 0; });
         PrintJob job;
         job.line("Liste");
         deliverPrintJob(job, "Liste");
       },
       "Der Datenträger ist voll"},
      {"printer command fails",
       [] {
         // The command prints an English word on purpose: it must not reach the user outside
         // parentheses.
         setPrinterSetting(parsePrinterSetting("command-raw sh -c \"echo failed; exit 1\""));
         PrintJob job;
         job.line("Liste");
         deliverPrintJob(job, "Liste");
       },
       "Der Druckbefehl sh meldet einen Fehler"},
      {"printer device full", [] { writePrinterDevice("/dev/full", "x", 1000); },
       "kein Papier mehr"},
  };
  for (const auto& c : cases) {
    std::string shown;
    try {
      c.fail();
      ADD_FAILURE() << c.what << ": no failure";
      continue;
    } catch (const ProcessingError& e) {
      // The actions end by throwing and cannot remove their hook themselves. It has to go before
      // the log is written and before the next case runs.
      setFileFaultHook(nullptr);
      // With the old log gone, the text read below belongs to this case alone.
      fs::remove(dir.path() / "vendrax.log");
      logProcessingError(e);
      // Both texts are joined so that the search for English words covers the message and the log
      // entry.
      shown = processingErrorText(e) + "\n" + dir.read("vendrax.log");
    }
    EXPECT_NE(shown.find(c.german), std::string::npos) << c.what << ": " << shown;
    EXPECT_EQ(test::englishWords(shown), std::vector<std::string>{}) << c.what << ": " << shown;
    // What a case leaves would change later ones: GROSS.DAT, for example, would make the next
    // backup too large. Removing a file that is not there is no error, and for the link only the
    // link itself goes.
    fs::remove(dir.path() / std::string(fileSetJournalName));
    fs::remove(dir.path() / "GROSS.DAT");
    fs::remove(dir.path() / "LINK.DAT");
  }
}

// The check itself: English outside parentheses is found, the system's own
// text in parentheses and paths are not.
TEST(EnglishWords, FindsEnglishOutsideParenthesesAndPaths) {
  EXPECT_EQ(test::englishWords("read /tmp/x: damaged"),
            (std::vector<std::string>{"read", "damaged"}));
  // "the" and "file" would count as English if the path were not skipped, and so would the
  // system's text if the parentheses were not.
  EXPECT_EQ(test::englishWords("Lesen von /tmp/the/file: beschädigt (No space left on device)"),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace vendrax
