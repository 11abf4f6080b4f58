#include "commands/restore_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/demo_command.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/file_set.h"
#include "services/backup_archive.h"
#include "shell/settings.h"
#include "support/data_dir_test.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class RestoreCommand : public test::DataDirTest {
 protected:
  void TearDown() override {
    unlockDataDirectory();
    DataDirTest::TearDown();
  }

  // Runs the command, keeping what it prints.
  int restore(const CommandArgs& args) {
    std::ostringstream out, err;
    const int status = runRestoreCommand(args, out, err);
    printed = out.str();
    errors = err.str();
    return status;
  }

  // An archive of a data directory holding the given file (and what the
  // source folder holds already).
  fs::path archiveOf(const std::string& name, const std::string& bytes,
                     const std::string& archiveName = "sicherung.tar.gz") {
    source.write(name, bytes);
    setDataDirectory(source.path());
    const fs::path archive = writeBackupArchive(backups.path(), 0).archive;
    setDataDirectory(dir.path());
    const fs::path named = backups.path() / archiveName;
    fs::rename(archive, named);
    return named;
  }

  test::TempDir source;
  test::TempDir backups;
  std::string printed;
  std::string errors;
};

TEST_F(RestoreCommand, PutsTheFilesBackAndSaysWhich) {
  const fs::path archive = archiveOf("mandant.dat", "Mandanten");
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
  const std::string command = "tar -czPf '" + archive.string() + "' -C '" + source.path().string() +
                              "' mandant.dat '" + outside.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
  ASSERT_TRUE(holder.held());

  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 1);
  EXPECT_NE(errors.find("nichts wiederhergestellt"), std::string::npos) << errors;
  EXPECT_EQ(dir.read("mandant.dat"), "in Arbeit");

  holder.kill();
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 0) << errors;
  EXPECT_EQ(dir.read("mandant.dat"), "aus der Sicherung");
}

// A missing or damaged archive: a German line first, the system's text
// after it, and no data directory, no lock file left behind.
TEST_F(RestoreCommand, AFailedRestoreSaysSoInGermanAndCreatesNothing) {
  // Bytes that do not compress, so that the cut falls into the file's data.
  std::string noise;
  unsigned seed = 1;
  for (int i = 0; i < 100000; ++i)
    noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  const fs::path good = archiveOf("mandant.dat", noise);
  backups.write("kaputt.tar.gz", backups.read("sicherung.tar.gz").substr(0, 50000));
  const struct {
    fs::path archive;
    const char* system;
  } cases[] = {
      {backups.path() / "fehlt.tar.gz", "Verarbeitungsfehler 53: Datei nicht gefunden: "},
      {backups.path() / "kaputt.tar.gz", "Verarbeitungsfehler"},
  };
  for (const auto& c : cases) {
    const fs::path target = dir.path() / "r2" / "daten";
    EXPECT_EQ(restore({c.archive.string(), "--data", target.string()}), 1);
    const std::string german =
        "vendrax restore: Das Archiv " + c.archive.string() + " kann nicht gelesen werden";
    EXPECT_EQ(errors.rfind(german, 0), 0u) << errors;
    EXPECT_NE(errors.find(c.system, german.size()), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir.path() / "r2")) << c.archive;
  }
  // A data directory that cannot be made: status 1, and the folder made on
  // the way to it goes again.
  EXPECT_EQ(
      restore({good.string(), "--data", (dir.path() / "r2" / std::string(300, 'x')).string()}), 1);
  EXPECT_NE(errors.find("kann nicht angelegt werden; prüfen Sie den Namen"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("ein anderes Verzeichnis: Verarbeitungsfehler"), std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists(dir.path() / "r2"));
  EXPECT_EQ(realNames(), std::vector<std::string>{});
  ASSERT_TRUE(fs::exists(good));
}

// Data in the directory is replaced only when asked, and then a safety
// archive of it comes first (beside the data directory, or in the drive A
// folder of the settings), which a second restore puts back.
TEST_F(RestoreCommand, ReplacesDataOnlyWhenAskedAndKeepsASafetyArchive) {
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  for (const bool driveA : {false, true}) {
    test::TempDir parent;
    const fs::path data = parent.path() / "daten";
    fs::create_directory(data);
    test::TempDir drive;
    parent.write("daten/mandant.dat", "bisher");
    parent.write("daten/Notiz", "Notizen");
    if (driveA) parent.write("daten/vendrax.cfg", "drive_a = " + drive.path().string() + "\n");

    EXPECT_EQ(restore({archive.string(), "--data", data.string()}), 1) << driveA;
    EXPECT_NE(errors.find("enthält schon Daten; nichts wiederhergestellt. Mit --replace"),
              std::string::npos)
        << errors;
    EXPECT_EQ(parent.read("daten/mandant.dat"), "bisher");

    EXPECT_EQ(restore({archive.string(), "--data", data.string(), "--replace"}), 0) << errors;
    EXPECT_EQ(parent.read("daten/mandant.dat"), "aus der Sicherung");
    const fs::path folder = driveA ? drive.path() : parent.path();
    const auto at = printed.find("Sicherung des bisherigen Stands: " + folder.string() + "/");
    ASSERT_NE(at, std::string::npos) << printed;
    const std::string line = printed.substr(at, printed.find('\n', at) - at);
    const fs::path safety = line.substr(line.find(": ") + 2);
    ASSERT_TRUE(fs::is_regular_file(safety)) << safety;

    EXPECT_EQ(restore({safety.string(), "--data", data.string(), "--replace"}), 0) << errors;
    EXPECT_EQ(parent.read("daten/mandant.dat"), "bisher");
    EXPECT_EQ(parent.read("daten/Notiz"), "Notizen");
  }
}

// Files of the directory the archive lacks go, as the year results of an
// employee who did not yet exist when the archive was made: the output
// counts them, the safety archive holds them. An archive with no data file
// (packed with its folder) changes nothing; an archive without settings
// leaves the current ones (owner, password) even with --settings.
TEST_F(RestoreCommand, RemovesTheFilesTheArchiveLacksAndSaysSo) {
  source.write("1arbne.dat", "Arbeitnehmer");
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  dir.write("mandant.dat", "bisher");
  dir.write("Ja93112.dat", "Jahreswerte von Nr. 12");
  dir.write("vendrax.cfg", "drive_a = " + backups.path().string() + "\n");
  dir.write("vendrax.log", "Protokoll\n");

  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 0) << errors;
  EXPECT_EQ(realNames(),
            (std::vector<std::string>{"1arbne.dat", "mandant.dat", "vendrax.cfg", "vendrax.log"}));
  EXPECT_EQ(dir.read("mandant.dat"), "aus der Sicherung");
  EXPECT_EQ(dir.read("vendrax.log"), "Protokoll\n");
  EXPECT_NE(printed.find("entfernt: Ja93112.dat\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("2 Dateien aus " + archive.string() + " nach " + dir.path().string() +
                         " wiederhergestellt.\n1 Dateien entfernt, die das Archiv nicht enthält; "
                         "sie stehen in der Sicherung des bisherigen Stands.\n"),
            std::string::npos)
      << printed;
  const std::string named = "Sicherung des bisherigen Stands: ";
  const auto at = printed.find(named);
  ASSERT_NE(at, std::string::npos) << printed;
  const fs::path safety =
      printed.substr(at + named.size(), printed.find('\n', at) - at - named.size());
  test::TempDir back;
  EXPECT_EQ(restore({safety.string(), "--data", back.path().string()}), 0) << errors;
  EXPECT_EQ(back.read("Ja93112.dat"), "Jahreswerte von Nr. 12");
  setDataDirectory(dir.path());

  const fs::path folder = backups.path() / "ordner.tar.gz";
  const std::string command = "cd '" + source.path().parent_path().string() + "' && tar -czf '" +
                              folder.string() + "' '" + source.path().filename().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(restore({folder.string(), "--data", dir.path().string(), "--replace"}), 1);
  EXPECT_NE(errors.find("übersprungen: " + source.path().filename().string() +
                        "/1arbne.dat (kein DOS-Dateiname"),
            std::string::npos)
      << errors;
  EXPECT_NE(
      errors.find("enthält keine Datendatei des Datenverzeichnisses; nichts wiederhergestellt, "
                  "nichts entfernt."),
      std::string::npos)
      << errors;
  EXPECT_EQ(realNames(),
            (std::vector<std::string>{"1arbne.dat", "mandant.dat", "vendrax.cfg", "vendrax.log"}));

  const std::string settings = dir.read("vendrax.cfg");
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace", "--settings"}),
            0)
      << errors;
  EXPECT_EQ(dir.read("vendrax.cfg"), settings);
  EXPECT_EQ(printed.find("entfernt: vendrax.cfg"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Das Archiv enthält keine Einstellungen (vendrax.cfg); die jetzigen "
                         "wurden behalten, mit Inhaber und Paßwort."),
            std::string::npos)
      << printed;
  fs::remove(dir.path() / "vendrax.cfg");
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace", "--settings"}),
            0)
      << errors;
  EXPECT_NE(printed.find("und das Datenverzeichnis hat keine (kein Inhaber, kein Paßwort); "
                         "einrichten mit vendrax setup."),
            std::string::npos)
      << printed;
}

// A safety archive that cannot be written stops the restore, with the
// backup's German line saying what to do.
TEST_F(RestoreCommand, ASafetyArchiveThatFailsRestoresNothingAndSaysWhatToDo) {
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  const fs::path missing = dir.path() / "stick";
  dir.write("mandant.dat", "bisher");
  dir.write("vendrax.cfg", "drive_a = " + missing.string() + "\n");
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 1);
  EXPECT_NE(errors.find("Der Sicherungsordner " + missing.string() +
                        " fehlt: Datenträger einlegen oder mit vendrax setup einen anderen "
                        "Ordner einrichten."),
            std::string::npos)
      << errors;
  EXPECT_EQ(dir.read("mandant.dat"), "bisher");
  EXPECT_FALSE(fs::exists(missing));
}

// The archive's settings decide what program prints: they replace the
// current ones only with --settings, which then names the printer setting.
TEST_F(RestoreCommand, KeepsTheCurrentSettingsUnlessAskedAndNamesTheRestoredPrinter) {
  source.write("Notiz", "Termin");
  const fs::path archive = archiveOf("vendrax.cfg", "printer = command /bin/evil --all\n");
  dir.write("vendrax.cfg", "owner = Muster\n");

  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 0) << errors;
  EXPECT_EQ(dir.read("vendrax.cfg"), "owner = Muster\n");
  EXPECT_EQ(dir.read("Notiz"), "Termin");
  EXPECT_NE(printed.find("übersprungen: vendrax.cfg (Einstellungen nicht übernommen; übernehmen "
                         "mit --settings)\nDie bisherigen Einstellungen bleiben.\n"),
            std::string::npos)
      << printed;

  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace", "--settings"}),
            0)
      << errors;
  EXPECT_EQ(dir.read("vendrax.cfg"), "printer = command /bin/evil --all\n");
  EXPECT_NE(printed.find("Druckerausgabe aus dem Archiv: printer = command /bin/evil --all"),
            std::string::npos)
      << printed;
}

// Names of skipped entries reach the terminal without control characters,
// C1 ones (U+0080 to U+009F) and bytes that are no UTF-8 included.
TEST_F(RestoreCommand, SkippedNamesCarryNoControlCharacters) {
  const fs::path archive = backups.path() / "namen.tar";
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"esc\x1b[2J-name", "esc?[2J-name"},
      {"csi\xc2\x9b"
       "31m-name",
       "csi?31m-name"},
      {"osc\xc2\x9d"
       "0;x\xc2\x9c-name",
       "osc?0;x?-name"},
      {"del\x7f-name", "del?-name"},
      {"raw\x9b-name", "raw?-name"},
      {"gr\xc3\xbc\xc3\x9f-name", "gr\xc3\xbc\xc3\x9f-name"},
  };
  std::string command = "cd '" + source.path().string() + "' && tar -cf '" + archive.string() + "'";
  for (const auto& c : cases) {
    source.write(c.name, "x");
    command += " '" + c.name + "'";
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 1);
  for (const auto& c : cases) {
    EXPECT_NE(errors.find("übersprungen: " + c.shown + " ("), std::string::npos) << c.shown;
  }
  for (const char control : {'\x1b', '\x7f'}) {
    EXPECT_EQ(errors.find(control), std::string::npos);
  }
  EXPECT_EQ(errors.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(errors.find("\x9b-"), std::string::npos);
}

TEST_F(RestoreCommand, MalformedCommandLinesExitWithTwo) {
  for (const CommandArgs& args : std::vector<CommandArgs>{{},
                                                          {"--data", dir.path().string()},
                                                          {"a.tar.gz", "b.tar.gz"},
                                                          {"a.tar.gz", "--data"},
                                                          {"a.tar.gz", "--force"},
                                                          {"--replace"}}) {
    EXPECT_EQ(restore(args), 2) << (args.empty() ? "" : args.back());
  }
}

// A restore killed after its journal was stored: the next restore or demo
// on the directory finishes it first and says so.
TEST_F(RestoreCommand, TheNextCommandFinishesAnInterruptedRestoreAndSaysSo) {
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  for (const bool demo : {false, true}) {
    dir.write("Notiz", "alt");
    dir.write(".vendrax-abc123", "neu");
    struct stat st;
    ASSERT_EQ(::stat((dir.path() / ".vendrax-abc123").c_str(), &st), 0);
    dir.write(std::string(fileSetJournalName), "vendrax-journal 1\n.vendrax-abc123\t" +
                                                   std::to_string(st.st_ino) + "\tNotiz\nend\n");
    std::ostringstream out, err;
    // Either refuses the directory, which holds data, once the lock is taken.
    const int status =
        demo ? runDemoCommand({"--data", dir.path().string()}, out, err)
             : runRestoreCommand({archive.string(), "--data", dir.path().string()}, out, err);
    EXPECT_EQ(status, demo ? 2 : 1) << demo;
    EXPECT_NE(out.str().find("Eine unterbrochene Wiederherstellung wurde abgeschlossen: alle 1 "
                             "Dateien aus dem Archiv sind jetzt im Datenverzeichnis."),
              std::string::npos)
        << demo << out.str() << err.str();
    EXPECT_EQ(dir.read("Notiz"), "neu");
    EXPECT_FALSE(fs::exists(dir.path() / std::string(fileSetJournalName)));
  }
}

// A failure after the journal is stored says that the next start finishes
// the restore, which it does; a journal the lock cannot finish is named as
// such and left.
TEST_F(RestoreCommand, AFailureAfterTheJournalIsNamedAsAnInterruptedRestore) {
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  dir.write("mandant.dat", "alt");
  dir.write("vendrax.cfg", "drive_a = " + backups.path().string() + "\n");
  // A full disk after the journal is no "nothing changed" either.
  static int fault = 0;
  for (const auto& [err, code] : {std::pair{EACCES, 70}, std::pair{ENOSPC, 61}}) {
    dir.write("mandant.dat", "alt");
    fault = err;
    setFileFaultHook([](FileStep step, const fs::path& file) {
      return step == FileStep::rename && file.filename() == "mandant.dat" ? fault : 0;
    });
    EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 1);
    setFileFaultHook(nullptr);
    EXPECT_NE(errors.find("die Wiederherstellung wurde unterbrochen, der nächste Start von Vendrax "
                          "schließt sie ab: Verarbeitungsfehler " +
                          std::to_string(code)),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("nichts wiederhergestellt"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("nichts geändert"), std::string::npos) << errors;
    EXPECT_EQ(lockDataDirectory().outcome, InterruptedFileSet::Outcome::finished);
    unlockDataDirectory();
    EXPECT_EQ(dir.read("mandant.dat"), "aus der Sicherung");
  }

  dir.write(std::string(fileSetJournalName), "vendrax-journal 1\n.vendrax-abc123\t1\tNotiz\n");
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 1);
  EXPECT_NE(errors.find("Eine unterbrochene Wiederherstellung kann nicht abgeschlossen werden; "
                        "nichts wiederhergestellt: Verarbeitungsfehler 75"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(fs::exists(dir.path() / std::string(fileSetJournalName)));
  EXPECT_EQ(dir.read("mandant.dat"), "aus der Sicherung");
}

// A directory without settings takes the archive's (the working date comes
// back); one with settings keeps them unless --settings. Broken settings
// are refused before anything changes, no safety archive written. The
// current log always stays, and an archive's log never comes in.
TEST_F(RestoreCommand, SettingsComeBackWhereNoneAreAndBrokenOnesChangeNothing) {
  source.write("vendrax.log", "Protokoll der Sicherung\n");
  source.write("Notiz", "Termin");
  const fs::path archive = archiveOf("vendrax.cfg", "date = 15.03.1993\nprinter = file\n");
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string()}), 0) << errors;
  EXPECT_EQ(dir.read("vendrax.cfg"), "date = 15.03.1993\nprinter = file\n");
  EXPECT_FALSE(fs::exists(dir.path() / "vendrax.log"));
  EXPECT_NE(printed.find("übersprungen: vendrax.log (das Protokoll des Datenverzeichnisses "
                         "bleibt)"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("die des Archivs sind übernommen (Arbeitsdatum 15.03.1993)"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Druckerausgabe aus dem Archiv: printer = file"), std::string::npos)
      << printed;

  dir.write("vendrax.log", "Protokoll seit der Sicherung\n");
  dir.write("Notiz", "neuer");
  const fs::path broken = archiveOf("vendrax.cfg", "date = 31.02.1993\n", "kaputt.tar.gz");
  const fs::path badPrinter = archiveOf("vendrax.cfg", "printer = laser\n", "drucker.tar.gz");
  for (const fs::path& bad : {broken, badPrinter}) {
    const auto before = realNames();
    EXPECT_EQ(restore({bad.string(), "--data", dir.path().string(), "--replace", "--settings"}), 1)
        << bad;
    EXPECT_NE(errors.find("Die Einstellungen aus dem Archiv sind fehlerhaft; nichts "
                          "wiederhergestellt, nichts geändert: Die Einstellungsdatei " +
                          bad.string() + ": vendrax.cfg, Zeile 1: "),
              std::string::npos)
        << errors;
    EXPECT_EQ(printed.find("Sicherung des bisherigen Stands"), std::string::npos) << printed;
    EXPECT_EQ(realNames(), before);
    EXPECT_EQ(dir.read("vendrax.cfg"), "date = 15.03.1993\nprinter = file\n");
    EXPECT_EQ(dir.read("Notiz"), "neuer");
  }
  // Without --settings the broken ones are no matter: the current stay.
  EXPECT_EQ(restore({broken.string(), "--data", dir.path().string(), "--replace"}), 0) << errors;
  EXPECT_EQ(dir.read("Notiz"), "Termin");
  EXPECT_EQ(dir.read("vendrax.cfg"), "date = 15.03.1993\nprinter = file\n");
  EXPECT_EQ(dir.read("vendrax.log"), "Protokoll seit der Sicherung\n");
}

// What is not an archive is refused in German before anything is written,
// a safety archive included: garbage, a cut archive, another compression,
// a FIFO (at once, never waiting for a writer) and a folder.
TEST_F(RestoreCommand, WhatIsNoArchiveIsRefusedBeforeTheSafetyArchive) {
  std::string noise;
  unsigned seed = 7;
  for (int i = 0; i < 100000; ++i)
    noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  const fs::path good = archiveOf("mandant.dat", noise);
  backups.write("kurz.tar.gz", backups.read("sicherung.tar.gz").substr(0, 50000));
  backups.write("muell.tar.gz", "Das ist kein Archiv, nur Text.\n");
  const fs::path xz = backups.path() / "sicherung.tar.xz";
  ASSERT_EQ(std::system(("tar -cJf '" + xz.string() + "' -C '" + source.path().string() +
                         "' mandant.dat 2>/dev/null")
                            .c_str()),
            0);
  const fs::path fifo = backups.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  dir.write("mandant.dat", "bisher");
  dir.write("vendrax.cfg", "drive_a = " + backups.path().string() + "\n");
  const std::vector<std::string> archives = {"kurz.tar.gz", "muell.tar.gz", "sicherung.tar.xz",
                                             "fifo", "."};
  for (const std::string& name : archives) {
    const fs::path archive = backups.path() / name;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 1) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << name;
    EXPECT_EQ(errors.rfind("vendrax restore: Das Archiv " + archive.string() +
                               " kann nicht gelesen werden; nichts wiederhergestellt: ",
                           0),
              0u)
        << errors;
    EXPECT_EQ(dir.read("mandant.dat"), "bisher") << name;
    for (const auto& entry : fs::directory_iterator(backups.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind("vendrax-", 0), std::string::npos)
          << name << ": " << entry.path();
    }
  }
  EXPECT_NE(errors.find("ist keine gewöhnliche Datei"), std::string::npos) << errors;
  ASSERT_TRUE(fs::exists(good));
}

// Settings up to the reader's size limit come back; one byte more is
// refused as the program's reader would refuse it, and nothing changes.
TEST_F(RestoreCommand, ArchiveSettingsAreTakenUpToTheReadersSizeLimit) {
  source.write("Notiz", "Termin");
  const std::string head = "date = 15.03.1993\n#";
  for (const std::size_t size : {maxSettingsFileSize, maxSettingsFileSize + 1}) {
    const std::string text = head + std::string(size - head.size() - 1, 'x') + "\n";
    const fs::path archive = archiveOf("vendrax.cfg", text);
    const bool fits = size <= maxSettingsFileSize;
    EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace", "--settings"}),
              fits ? 0 : 1)
        << size << errors;
    EXPECT_EQ(errors.find("größer als " + std::to_string(maxSettingsFileSize) + " Bytes") ==
                  std::string::npos,
              fits)
        << size << errors;
    EXPECT_EQ(fs::file_size(dir.path() / "vendrax.cfg"), maxSettingsFileSize) << size;
  }
}

// A journal whose rename target became a folder names the folder and what
// to do, and leaves the files as they are; a full disk while the journal is
// written says so and changes nothing.
TEST_F(RestoreCommand, ABlockedJournalAndAFullDiskSayWhatToDo) {
  const fs::path archive = archiveOf("mandant.dat", "aus der Sicherung");
  dir.write("mandant.dat", "alt");
  dir.write("vendrax.cfg", "drive_a = " + backups.path().string() + "\n");
  setFileFaultHook([](FileStep step, const fs::path& file) {
    return step == FileStep::write && file.filename() == std::string(fileSetJournalName) ? ENOSPC
                                                                                         : 0;
  });
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 1);
  setFileFaultHook(nullptr);
  EXPECT_NE(errors.find("Der Datenträger des Datenverzeichnisses " + dir.path().string() +
                        " ist voll; es wurde nichts geändert; nichts wiederhergestellt: "),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Der Datenträger ist voll"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("unterbrochen"), std::string::npos) << errors;
  EXPECT_EQ(dir.read("mandant.dat"), "alt");
  EXPECT_FALSE(fs::exists(dir.path() / std::string(fileSetJournalName)));

  dir.write(".vendrax-abc123", "neu");
  struct stat st;
  ASSERT_EQ(::stat((dir.path() / ".vendrax-abc123").c_str(), &st), 0);
  fs::create_directory(dir.path() / "NOTIZ");
  dir.write("NOTIZ/drin", "x");
  dir.write(std::string(fileSetJournalName),
            "vendrax-journal 1\n.vendrax-abc123\t" + std::to_string(st.st_ino) + "\tNOTIZ\nend\n");
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 1);
    EXPECT_NE(errors.find("Eine unterbrochene Wiederherstellung kann nicht abgeschlossen werden"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Die neue Datei NOTIZ kann nicht an ihren Platz, weil dort ein Ordner "
                          "NOTIZ steht: nehmen Sie den Ordner aus dem Datenverzeichnis"),
              std::string::npos)
        << errors;
    EXPECT_EQ(dir.read("mandant.dat"), "alt");
    EXPECT_EQ(dir.read(".vendrax-abc123"), "neu");
    EXPECT_TRUE(fs::exists(dir.path() / std::string(fileSetJournalName)));
  }
  fs::remove_all(dir.path() / "NOTIZ");
  EXPECT_EQ(restore({archive.string(), "--data", dir.path().string(), "--replace"}), 0) << errors;
  EXPECT_NE(printed.find("Eine unterbrochene Wiederherstellung wurde abgeschlossen"),
            std::string::npos)
      << printed;
}

}  // namespace
}  // namespace vendrax
