#include "print/print_destination.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "platform/printer_device.h"
#include "print/printer_check.h"
#include "support/command_output.h"
#include "support/data_dir_test.h"
#include "support/process_state.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

TEST(PrinterSettingValue, IsParsed) {
  const struct {
    const char* value;
    PrinterKind kind;
    const char* folderOrDevice;
    std::vector<std::string> command;
  } cases[] = {
      {"", PrinterKind::pdf, "Druck", {}},
      {"pdf", PrinterKind::pdf, "Druck", {}},
      {" pdf  /srv/Ablage Lohn ", PrinterKind::pdf, "/srv/Ablage Lohn", {}},
      {"file", PrinterKind::file, "Druck", {}},
      {"file Roh", PrinterKind::file, "Roh", {}},
      {"device /dev/usb/lp0", PrinterKind::device, "/dev/usb/lp0", {}},
      {"command lp -d \"Büro 2\"", PrinterKind::command, "", {"lp", "-d", "Büro 2"}},
      {"command-raw lp -o raw", PrinterKind::commandRaw, "", {"lp", "-o", "raw"}},
  };
  for (const auto& c : cases) {
    const PrinterSetting s = parsePrinterSetting(c.value);
    EXPECT_EQ(s.kind, c.kind) << c.value;
    if (c.kind == PrinterKind::device) {
      EXPECT_EQ(s.device, c.folderOrDevice);
    } else if (c.command.empty()) {
      EXPECT_EQ(s.folder, c.folderOrDevice) << c.value;
    }
    EXPECT_EQ(s.command, c.command) << c.value;
  }
  for (const char* bad : {"device", "command", "command-raw  ", "command lp \"open", "laser"}) {
    try {
      parsePrinterSetting(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const PrinterSettingError& e) {
      EXPECT_NE(std::string(e.what()), "") << bad;
    }
  }
}

class Destinations : public test::DataDirTest {
 protected:
  void TearDown() override {
    setPrinterSetting({});
    setPrinterDeviceTimeout(30000);
    setPrinterCommandTimeout(60000);
    setConsole(nullptr);
    test::DataDirTest::TearDown();
  }
  void use(const std::string& value) { setPrinterSetting(parsePrinterSetting(value)); }
  static PrintJob sampleJob() {
    PrintJob job;
    job.line("Liste");
    job.formFeed();
    return job;
  }
  std::vector<std::string> filesIn(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.path() / folder, ec)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Destinations, PdfFilesInTheFolderSortAndNeverCollide) {
  const std::string first = deliverPrintJob(sampleJob(), "Liste Kassen").where;
  const std::string second = deliverPrintJob(sampleJob(), "Liste Kassen").where;
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 6), "Druck/");
  EXPECT_EQ(first.substr(first.size() - 16), "Liste-Kassen.pdf");
  EXPECT_LT(first, second);
  const std::string other = deliverPrintJob(sampleJob(), "Anderes").where;
  EXPECT_LT(second, other);  // in order of printing, whatever the document
  EXPECT_EQ(filesIn("Druck"),
            (std::vector<std::string>{first.substr(6), second.substr(6), other.substr(6)}));
  EXPECT_EQ(dir.read(first).substr(0, 5), "%PDF-");
}

TEST_F(Destinations, DocumentNamesStayInsideThePrintFolder) {
  use("file");
  for (const char* document : {"../../Böse", "/tmp/x", "..", "a/../b"}) {
    const std::string name = deliverPrintJob(sampleJob(), document).where;
    EXPECT_EQ(name.substr(0, 6), "Druck/") << document;
    EXPECT_EQ(name.find('/', 6), std::string::npos) << name;
    EXPECT_EQ(name.find("..", 6), std::string::npos) << name;
  }
  EXPECT_EQ(realNames(), (std::vector<std::string>{"Druck"}));
  EXPECT_EQ(filesIn("Druck").size(), 4u);
}

TEST_F(Destinations, RawFileHoldsTheExactStream) {
  use("file");
  const std::string name = deliverPrintJob(sampleJob(), "Liste").where;
  EXPECT_EQ(name.substr(name.size() - 4), ".prn");
  EXPECT_EQ(dir.read(name), "\x12Liste\r\n\x0c");
}

TEST_F(Destinations, DeviceThatIsAPlainFileGetsTheStreamAppended) {
  dir.write("lp0", "alt");
  use("device " + (dir.path() / "lp0").string());
  EXPECT_EQ(printerStatus(), printerStatusWithoutPort);  // no status: ready
  EXPECT_TRUE(printerStatusReady(printerStatus()));
  deliverPrintJob(sampleJob(), "Liste");
  EXPECT_EQ(dir.read("lp0"), "alt\x12Liste\r\n\x0c");
}

TEST_F(Destinations, DeviceFailures) {
  use("device " + (dir.path() / "fehlt").string());
  EXPECT_EQ(printerStatus(), 0xFF);
  EXPECT_EQ(printerStatus(), 0xFF);
  // Logged once, not on every pass of the warning loop.
  const std::string log = dir.read("vendrax.log");
  EXPECT_NE(log.find("fehlt kann nicht geöffnet werden"), std::string::npos);
  EXPECT_EQ(log.find("fehlt kann nicht geöffnet werden"),
            log.rfind("fehlt kann nicht geöffnet werden"));
  try {
    deliverPrintJob(sampleJob(), "Liste");
    FAIL() << "no error";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::fileNotFound);
  }
  // A full device is what the printer driver reports when the paper is out.
  use("device /dev/full");
  try {
    deliverPrintJob(sampleJob(), "Liste");
    FAIL() << "no error";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::outOfPaper);
  }
}

// Why a destination is not ready goes to the log in German.
TEST_F(Destinations, DestinationsNotReadyAreLoggedInGerman) {
  dir.write("datei", "x");
  const struct {
    std::string setting;
    std::string logged;
  } cases[] = {
      {"file " + (dir.path() / "datei" / "Druck").string(),
       "Warnung: Der Druckordner " + (dir.path() / "datei" / "Druck").string() +
           " kann nicht beschrieben werden; prüfen Sie den Ordner, seine Rechte und die "
           "Einstellung printer."},
      {"command /fehlt/drucken",
       "Warnung: Das Druckprogramm /fehlt/drucken wird nicht gefunden; prüfen Sie die "
       "Einstellung printer."},
  };
  for (const auto& c : cases) {
    use(c.setting);
    EXPECT_EQ(printerStatus(), printerStatusNoDevice) << c.setting;
    const std::string log = dir.read("vendrax.log");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST_F(Destinations, APrinterThatStopsTakingDataTimesOut) {
  // A pipe whose reader never reads stands for a printer that is stuck.
  const fs::path fifo = dir.path() / "lp0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  use("device " + fifo.string());
  setPrinterDeviceTimeout(50);
  PrintJob big;
  for (int i = 0; i < 3000; ++i) big.line(std::string(79, 'x'));
  try {
    deliverPrintJob(big, "Liste");
    ADD_FAILURE() << "no error";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::deviceTimeout);
  }
  ::close(reader);
}

TEST_F(Destinations, CommandsGetTheStreamOnStandardInput) {
  const std::string out = (dir.path() / "erhalten").string();
  use("command-raw sh -c \"cat > '" + out + "'\"");
  EXPECT_TRUE(printerStatusReady(printerStatus()));
  EXPECT_EQ(deliverPrintJob(sampleJob(), "Liste").where, "sh");
  EXPECT_EQ(dir.read("erhalten"), "\x12Liste\r\n\x0c");

  use("command sh -c \"cat > '" + out + "'\"");
  MemoryConsole screen;
  setConsole(&screen);
  deliverPrintJob(sampleJob(), "Liste");
  EXPECT_EQ(dir.read("erhalten").substr(0, 5), "%PDF-");
  EXPECT_EQ(screen.invalidations(), 1);  // what the program wrote to the terminal goes
  setConsole(nullptr);

  use("command sh -c \"echo Warteschlange voll >&2; exit 3\"");
  try {
    deliverPrintJob(sampleJob(), "Liste");
    FAIL() << "no error";
  } catch (const ProcessingError& e) {
    EXPECT_NE(std::string(e.what()).find("Status 3 (Meldung: Warteschlange voll)"),
              std::string::npos)
        << e.what();
  }

  use("command-raw kein-solches-programm-da");
  EXPECT_EQ(printerStatus(), 0xFF);
  EXPECT_THROW(deliverPrintJob(sampleJob(), "Liste"), ProcessingError);
}

TEST_F(Destinations, CommandWordsReachTheProgramAsWrittenWithoutAShell) {
  // The program writes each argument on a line; a shell would run the rest.
  const fs::path script = dir.path() / "args.sh";
  const std::string d = dir.path().string();
  dir.write("args.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + d +
                           "/args'\ncat > /dev/null\n");
  ::chmod(script.c_str(), 0755);
  const std::vector<std::string> hostile = {";touch " + d + "/x1", "$(touch " + d + "/x2)",
                                            "`touch " + d + "/x3`", "a|b", "&&"};
  std::string value = "command-raw " + script.string();
  for (const auto& word : hostile) value += " \"" + word + "\"";
  value += " touch " + d + "/x4 > " + d + "/x5";
  use(value);
  deliverPrintJob(sampleJob(), "Liste");
  std::string expected;
  for (const auto& word : hostile) expected += word + "\n";
  expected += "touch\n" + d + "/x4\n>\n" + d + "/x5\n";
  EXPECT_EQ(dir.read("args"), expected);
  for (const char* name : {"x1", "x2", "x3", "x4", "x5"}) {
    EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  }
}

TEST_F(Destinations, FailingWriteLeavesNoPartialFile) {
  setFileFaultHook(
      [](FileStep step, const fs::path&) { return step == FileStep::write ? ENOSPC : 0; });
  for (const char* value : {"pdf", "file"}) {
    use(value);
    try {
      deliverPrintJob(sampleJob(), "Liste");
      FAIL() << "no error";
    } catch (const ProcessingError& e) {
      EXPECT_EQ(e.code(), errorcode::diskFull);
    }
    EXPECT_TRUE(filesIn("Druck").empty()) << value;
  }
}

TEST_F(Destinations, FolderMustBeWritable) {
  EXPECT_TRUE(printerStatusReady(printerStatus()));  // Druck is created on the first job
  dir.write("Datei", "x");
  use("pdf Datei/Unterordner");
  EXPECT_EQ(printerStatus(), 0xFF);
}

// The process id a printer command wrote into a file of the data
// directory, waiting for it to appear.
pid_t pidIn(const test::TempDir& dir, const std::string& name) {
  for (int i = 0; i < 500 && dir.read(name).empty(); ++i) ::usleep(10000);
  return static_cast<pid_t>(std::atol(dir.read(name).c_str()));
}

// A command that never ends fails the job as a device time-out when its
// time is up, and its whole process group is ended.
TEST_F(Destinations, APrinterCommandThatNeverEndsIsEndedAtItsTimeLimit) {
  const std::string d = dir.path().string();
  use("command-raw sh -c \"sleep 1000 & echo $! > '" + d + "/child'; echo $$ > '" + d +
      "/shell'; wait\"");
  setPrinterCommandTimeout(300);
  try {
    deliverPrintJob(sampleJob(), "Liste");
    ADD_FAILURE() << "no error";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::deviceTimeout);
    EXPECT_NE(std::string(e.what()).find("hat nach 300 ms nicht geendet"), std::string::npos)
        << e.what();
  }
  const pid_t shell = pidIn(dir, "shell");
  const pid_t child = pidIn(dir, "child");
  ASSERT_GT(shell, 0);
  ASSERT_GT(child, 0);
  EXPECT_FALSE(test::processRunning(shell));
  for (int i = 0; i < 100 && test::processRunning(child); ++i) ::usleep(10000);
  EXPECT_FALSE(test::processRunning(child));
  // The log names what was ended.
  const std::string log = dir.read("vendrax.log");
  EXPECT_NE(log.find("1 von ihm gestarteter Prozess (Nummer " + std::to_string(child) +
                     ") wurden beendet"),
            std::string::npos)
      << log;
}

// What runs killed while writing a document left in the print folder goes
// at the start (removeStalePrintFiles); what a running program writes stays.
TEST_F(Destinations, TemporaryFilesOfEndedRunsLeaveThePrintFolders) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status = 0;
  ::waitpid(ended, &status, 0);
  const std::string prefix(temporaryPrefix);
  const std::string stale = prefix + std::to_string(ended) + "-a1B2c3";
  const std::string running = prefix + std::to_string(::getpid()) + "-a1B2c3";
  const std::string older = ".vendrax-a1B2c3";
  const auto names = [](const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (!name.ends_with(".pdf")) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  std::filesystem::create_directory(dir.path() / "Druck");
  test::TempDir other;
  for (const std::string& name : {stale, running, older}) {
    dir.write("Druck/" + name, "x");
    other.write(name, "x");
  }
  removeStalePrintFiles();
  EXPECT_EQ(names(dir.path() / "Druck"), std::vector<std::string>{running});
  // A folder outside the data directory keeps the older form, which names
  // no process and may be another data directory's.
  use("pdf " + other.path().string());
  removeStalePrintFiles();
  EXPECT_EQ(names(other.path()), (std::vector<std::string>{older, running}));
}

// A command that ends at once but leaves a process holding its output is
// done when it ends, not when that output closes.
TEST_F(Destinations, APrinterCommandIsDoneWhenItEndsNotWhenItsOutputCloses) {
  const std::string d = dir.path().string();
  use("command-raw sh -c \"cat > /dev/null; sleep 30 & echo $! > '" + d + "/left'\"");
  deliverPrintJob(sampleJob(), "Liste");
  const pid_t left = pidIn(dir, "left");
  ASSERT_GT(left, 0);
  // Back while the process it left behind still holds the output.
  EXPECT_TRUE(test::processRunning(left));
  ::kill(left, SIGKILL);
}

// Esc while the command runs stops it; the printer check's warning then
// offers to try again (any key) or to give up (Esc).
TEST_F(Destinations, EscStopsAPrinterCommandAndTheWarningOffersAnotherTry) {
  MemoryConsole screen;
  setConsole(&screen);
  use("command-raw sleep 1000");
  screen.pushKey("");
  screen.pushKey("a");     // any other key is passed over
  screen.pushKey(keyEsc);  // stops the first run
  screen.pushKey("x");     // the warning: try again
  screen.pushKey(keyEsc);  // stops the second run
  screen.pushKey(keyEsc);  // the warning: give up
  try {
    deliverPrintJob(sampleJob(), "Liste");
    ADD_FAILURE() << "no error";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::deviceTimeout);
    EXPECT_NE(std::string(e.what()).find("wurde mit Esc abgebrochen"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(screen.scriptDone());
  EXPECT_EQ(screen.tones().size(), 2u);
}

// How often word appears in a PDF's text, white space left out (the stamp
// runs diagonally, so its letters come out on lines of their own).
std::size_t countInPdf(const std::filesystem::path& pdf, std::string_view word) {
  std::string text;
  for (const char c : test::commandOutput("pdftotext -raw '" + pdf.string() + "' -")) {
    if (c != ' ' && c != '\n' && c != '\f') text += c;
  }
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The rejected name is never taken from a file that is already there.
TEST(RejectDelivery, ARawFileIsRenamedNeverOverAFile) {
  test::TempDir dir;
  dir.write("a.prn", "Abrechnung");
  dir.write("a_verworfen.prn", "eigene Datei");
  Delivery delivery;
  delivery.kind = PrinterKind::file;
  delivery.file = dir.path() / "a.prn";
  delivery.where = "a.prn";
  PrintJob job;
  EXPECT_THROW(rejectDelivery(delivery, job), ProcessingError);
  EXPECT_EQ(dir.read("a_verworfen.prn"), "eigene Datei");
  EXPECT_EQ(dir.read("a.prn"), "Abrechnung");

  std::filesystem::remove(dir.path() / "a_verworfen.prn");
  const Delivery rejected = rejectDelivery(delivery, job);
  EXPECT_EQ(rejected.file, dir.path() / "a_verworfen.prn");
  EXPECT_EQ(dir.read("a_verworfen.prn"), "Abrechnung");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.prn"));
}

// A rejected PDF says so on every page, and takes no name that is there.
TEST(RejectDelivery, APdfIsStampedOnEveryPage) {
  test::TempDir dir;
  PrintJob job;
  job.line("Seite eins");
  job.formFeed();
  job.line("Seite zwei");
  job.formFeed();
  dir.write("a.pdf", renderPrintStreamPdf(job.bytes()));
  dir.write("a_verworfen.pdf", "eigene Datei");
  Delivery delivery;
  delivery.file = dir.path() / "a.pdf";
  const Delivery rejected = rejectDelivery(delivery, job);
  EXPECT_EQ(rejected.file, dir.path() / "a_verworfen-2.pdf");
  EXPECT_TRUE(rejected.rejected);
  EXPECT_EQ(dir.read("a_verworfen.pdf"), "eigene Datei");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.pdf"));
  EXPECT_EQ(countInPdf(rejected.file, rejectedStamp), 2u);
  EXPECT_EQ(countInPdf(rejected.file, "Seitezwei"), 1u);
  // The accepted document carries no stamp.
  dir.write("b.pdf", renderPrintStreamPdf(job.bytes()));
  EXPECT_EQ(countInPdf(dir.path() / "b.pdf", rejectedStamp), 0u);
}

}  // namespace
}  // namespace vendrax
