#include "shell/program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <cerrno>

#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "print/print_destination.h"
#include "program_fixture.h"
#include "session/run_state.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/settings.h"
#include "support/english_words.h"
#include "ui/menu.h"
#include "ui/strings.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class Program : public test::ProgramFixture {
 protected:
  // saveSettings gets no path and writes to the directory set just before. An empty password is
  // not hashed, so the settings then hold no hash.
  void writeSettings(const std::string& owner, const std::string& password) {
    Settings s;
    s.ownerName = owner;
    if (!password.empty()) s.passwordHash = hashPassword(normalisePassword(password), true);
    setDataDirectory(dir.path());
    saveSettings(s);
  }
};

std::string freeRecords(int count, int length) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += "@" + std::string(static_cast<std::size_t>(length - 1), ' ');
  return out;
}

TEST_F(Program, FirstStartCreatesTheFourFilesAndASecondStartChangesNothing) {
  writeSettings("Muster GmbH", "");
  auto result = run("Esc");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 0);

  EXPECT_EQ(dir.read("kasse.dat"), freeRecords(99, 299));
  EXPECT_EQ(dir.read("kasse1.dat"), std::string(99 * 1485, ' '));
  EXPECT_EQ(dir.read("1arbne.dat"), freeRecords(99, 634));
  const std::string clients = dir.read("mandant.dat");
  ASSERT_EQ(clients.size(), 99u * 153);
  // The owner from the settings becomes client 1: three characters for the number and eleven for
  // the name make 14, and blanks fill the record to 153.
  EXPECT_EQ(clients.substr(0, 153), "1  Muster GmbH" + std::string(153 - 14, ' '));
  EXPECT_EQ(clients.substr(153), freeRecords(98, 153));

  // Write times show a rewrite even when the bytes stay the same; the count below shows added
  // files.
  std::vector<std::pair<fs::path, fs::file_time_type>> before;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    before.emplace_back(e.path(), fs::last_write_time(e.path()));
  }
  const std::string clientsBefore = clients;
  ASSERT_TRUE(run("Esc"));
  EXPECT_EQ(dir.read("mandant.dat"), clientsBefore);
  std::size_t count = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    ++count;
    (void)e;
  }
  EXPECT_EQ(count, before.size());
  for (const auto& [path, time] : before) EXPECT_EQ(fs::last_write_time(path), time) << path;
}

TEST_F(Program, UsesUpperCaseDosFilesAsTheyAre) {
  dir.write("KASSE.DAT", freeRecords(99, 299));
  dir.write("KASSE1.DAT", std::string(99 * 1485, ' '));
  dir.write("1ARBNE.DAT", freeRecords(99, 634));
  dir.write("MANDANT.DAT", "1  Alt & Co" + std::string(153 - 11, ' ') + freeRecords(98, 153));
  // Names not found as spelled: the directory is listed once up to the main
  // screen, settings included (the index is kept while the directory is watched).
  const long listings = directoryListings();
  EXPECT_FALSE(run(""));
  EXPECT_EQ(directoryListings() - listings, 1);
  std::size_t count = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    ++count;
    EXPECT_NE(e.path().filename().string(), "mandant.dat");
  }
  EXPECT_EQ(count, 4u);
  EXPECT_NE(row(25).find("Aktiv :1   = Alt & Co"), std::string::npos) << dump();
}

TEST_F(Program, MainScreenToTheCell) {
  writeSettings("Muster GmbH", "");  // 11 characters: starts at column 35
  EXPECT_FALSE(run(""));
  EXPECT_EQ(row(1),
            "    Lohnabrechnung    Arbeitnehmer    Krankenkasse     Mandant  Dienste         ");
  EXPECT_EQ(attr(1, 1), 7 * 16 + 8);
  EXPECT_EQ(text(1, 2, 16), " Vendrax V3.2/99");
  EXPECT_EQ(text(35, 2, 11), "Muster GmbH");
  EXPECT_EQ(text(64, 2, 17), "Datum:15.03.1993 ");
  EXPECT_EQ(attr(1, 2), 23);
  const std::string status =
      " Esc = System      Mit einer beliebigen Taste kommen Sie zum Menü  F8=Notiz";
  EXPECT_EQ(row(24), status + std::string(80 - utf8ToCp437(status).size(), ' '));
  EXPECT_EQ(attr(80, 24), 23);
  EXPECT_EQ(row(25), " Aktiv :1   = Muster GmbH " + std::string(54, ' '));
  EXPECT_EQ(attr(1, 25), 3 * 16 + 9);
  EXPECT_EQ(screen().lastTimeoutMs(), -1);  // waits for a key without waking up
  EXPECT_EQ(attr(2, 25), 48);
  EXPECT_EQ(text(1, 3, 15), std::string(15 * 3, ' ').replace(0, 45, "░░░░░░░░░░░░░░░"));
  EXPECT_EQ(attr(1, 23), 48);

  // Active-client window: no shadow; program window: shadow.
  EXPECT_EQ(text(16, 4, 45), "╔═════════════ Aktiver Mandant ═════════════╗");
  EXPECT_EQ(text(17, 5, 10), "Nummer:1  ");
  EXPECT_EQ(text(17, 6, 18), "Name  :Muster GmbH");
  EXPECT_EQ(text(17, 7, 7), "Straße:");
  EXPECT_EQ(text(17, 8, 7), "Ort   :");
  EXPECT_EQ(attr(61, 5), 48);  // right of the client window: no shadow
  EXPECT_EQ(text(17, 14, 42), "              Vendrax V3.2                ");
  EXPECT_EQ(text(17, 16, 34), "  Lohn- und Gehaltsabrechnung 1993");
  EXPECT_EQ(attr(61, 13), 48 & 15);  // the program window's shadow
  EXPECT_EQ(attr(17, 21), 48 & 15);
}

// A settings file typed by hand in UTF-8 shows its owner as typed.
TEST_F(Program, AnOwnerTypedInUtf8ShowsInTheHeader) {
  dir.write("vendrax.cfg", "owner = Müller GmbH\n");
  EXPECT_FALSE(run(""));
  // Centred by characters: eleven cells, though the name has twelve bytes in the file.
  EXPECT_EQ(text(35, 2, 11), "Müller GmbH");
  EXPECT_EQ(row(25), " Aktiv :1   = Müller GmbH " + std::string(54, ' '));
}

TEST_F(Program, WithoutSettingsTheScreenSaysSetupIsMissing) {
  EXPECT_FALSE(run(""));
  EXPECT_EQ(text(35, 2, 10), std::string(10, ' '));
  EXPECT_NE(row(18).find("Nicht eingerichtet: vendrax setup"), std::string::npos) << dump();
}

TEST_F(Program, ALongDataDirectoryShowsItsEndAndUnknownCharactersAsQuestionMarks) {
  const fs::path data = dir.path() / "ein-recht-langer-Ordnername-€" / "daten";
  fs::create_directories(data);
  screen().type("");
  setDataDirectory(data);
  try {
    runProgram(screen(), {data, {15, 3, 1993}, loadSettings()}, menu);
  } catch (const KeyScriptExhausted&) {
  }
  const std::string line = text(17, 19, 42);
  EXPECT_EQ(line, "  Daten: ...echt-langer-Ordnername-?/daten") << dump();
}

TEST_F(Program, FreeActiveClientRefusesMenusOneAndTwoOnly) {
  dir.write("mandant.dat", freeRecords(99, 153));
  int runs = 0;
  menu.plug("payroll", [&](RunState&) { ++runs; });
  menu.plug("employeePersonal", [&](RunState&) { ++runs; });
  EXPECT_FALSE(run("\"x\" Enter"));
  EXPECT_NE(dump().find("Sie müßen zuerst einen Mandanten"), std::string::npos) << dump();

  int fundEntries = 0;
  menu.plug("fundEntry", [&](RunState&) { ++fundEntries; });
  auto result = run("\"q\" \"x\" \"A\" Enter \"q\" \"x\" \"K\" Enter Esc");
  ASSERT_TRUE(result) << dump();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(fundEntries, 1);
}

TEST_F(Program, AClickOnTheMainScreenIsNoChoiceAndTheFirstClickTakesTheHighlightedItem) {
  useConsole(false, true);
  int payslips = 0;
  int statements = 0;
  menu.plug("payroll", [&](RunState&) { ++payslips; });
  menu.plug("contributionStatement", [&](RunState&) { ++statements; });
  // The main screen has no use for the click; "x" then opens the menu and
  // waits there with item 1 highlighted.
  screen().pushMouse({30, 10, 1});
  screen().pushMouse({30, 10, 0});
  EXPECT_FALSE(run("\"x\""));
  EXPECT_EQ(payslips, 0);
  EXPECT_EQ(attr(5, 3), menuHighlightAttr()) << dump();
  EXPECT_EQ(attr(5, 4), menuItemAttr()) << dump();

  // The first report of a run is a click in the open menu: no move.
  useConsole(false, true);
  screen().type("\"x\"");
  screen().pushMouse({30, 10, 1});
  screen().pushMouse({30, 10, 0});
  EXPECT_FALSE(run(""));
  EXPECT_EQ(payslips, 1);
  EXPECT_EQ(statements, 0);
}

TEST_F(Program, ContributionStatementRunsOnlyWhenTheNoticeIsNotLeftWithEsc) {
  int statements = 0;
  menu.plug("contributionStatement", [&](RunState&) { ++statements; });
  EXPECT_FALSE(run("\"x\" \"k\""));
  EXPECT_NE(dump().find("Wählen Sie diesen Menüpunkt erst an, wenn"), std::string::npos) << dump();
  ASSERT_TRUE(run("\"x\" \"k\" Esc Esc"));
  EXPECT_EQ(statements, 0);
  ASSERT_TRUE(run("\"x\" \"k\" \"j\" Esc"));
  EXPECT_EQ(statements, 1);
}

// The rules belong to the item, not to its place: an item put in before the
// statement neither takes its notice nor moves it to another entry.
TEST_F(Program, TheStatementsNoticeStaysWithItWhereverItStands) {
  int statements = 0;
  int added = 0;
  menu.plug("contributionStatement", [&](RunState&) { ++statements; });
  auto& first = menu.menus.front().items;
  first.insert(first.begin() + 1, MenuItem{.label = "Zusatz ",
                                           .name = "extra",
                                           .action = [&](RunState&) { ++added; },
                                           .needsClient = true});
  ASSERT_TRUE(run("\"x\" \"z\" Esc"));
  EXPECT_EQ(added, 1);
  EXPECT_EQ(statements, 0);
  EXPECT_FALSE(run("\"x\" \"k\""));
  EXPECT_NE(dump().find("Wählen Sie diesen Menüpunkt erst an, wenn"), std::string::npos) << dump();
  ASSERT_TRUE(run("\"x\" \"k\" \"j\" Esc"));
  EXPECT_EQ(statements, 1);
  EXPECT_THROW(menu.plug("noSuchItem", [](RunState&) {}), std::invalid_argument);
}

// The bar and the pull-downs drawn from the table, as the screens show them,
// and which items change the data directory.
TEST(MainMenu, TheTableGivesTheBarThePullDownsAndTheWritingItems) {
  const MainMenu menu = mainMenu();
  EXPECT_EQ(
      menu.bar(),
      padRight("    Lohnabrechnung    Arbeitnehmer    Krankenkasse     Mandant  Dienste", 80));
  const std::string pullDowns[] = {
      "Lohnabrechnung drucken     #Kassenmeldung drucken #-#Lohnkonto drucken #",
      "Persönliche Daten #Zugehörigkeit Kasse #Berechnungs-Grundlagen#sonstige "
      "Zulagen/Abzüge#-#Liste Arbeitnehmer drucken#",
      "Erfassen/Ändern Daten    #-#Liste Kassen drucken#",
      "Auswählen #Erfassen/ändern #",
      "Sichern#Jahr löschen#",
  };
  ASSERT_EQ(menu.menus.size(), std::size(pullDowns));
  for (int m = 1; m <= 5; ++m) {
    EXPECT_EQ(menu.items(m), utf8ToCp437(pullDowns[m - 1])) << m;
  }
  EXPECT_EQ(menu.item(1, 3)->name, "payrollAccount");  // separators do not count
  EXPECT_EQ(menu.item(5, 3), nullptr);
  std::vector<std::string> writing, needingClient, noticeFirst;
  for (const Menu& m : menu.menus) {
    for (const MenuItem& item : m.items) {
      EXPECT_TRUE(item.isSeparator() || item.action) << item.name;
      if (item.writes) writing.push_back(item.name);
      if (item.needsClient) needingClient.push_back(item.name);
      if (item.noticeFirst) noticeFirst.push_back(item.name);
    }
  }
  // Every item of Lohnabrechnung and Arbeitnehmer needs a client, no other.
  EXPECT_EQ(needingClient,
            (std::vector<std::string>{"payroll", "contributionStatement", "payrollAccount",
                                      "employeePersonal", "employeeFund", "employeeBasis",
                                      "employeeExtras", "employeeList"}));
  EXPECT_EQ(noticeFirst, std::vector<std::string>{"contributionStatement"});
  EXPECT_EQ(writing, (std::vector<std::string>{"payroll", "employeePersonal", "employeeFund",
                                               "employeeBasis", "employeeExtras", "fundEntry",
                                               "clientEntry", "yearDeletion"}));
}

// One run state from action to action: the password is asked before the
// first action only, the result table keeps items 44 to 50 while 1 to 43 are
// emptied after every action, and the notes pad on F8 keeps its search text.
TEST_F(Program, TheRunsStateGoesOnFromOneActionToTheNext) {
  writeSettings("Muster GmbH", "abc");
  dir.write("Notiz", "Termin Lohn\r\n");
  menu.notesPad = mainMenu().notesPad;
  menu.plug("fundEntry", [](RunState& runState) {
    for (int k = 1; k <= resultItemCount; ++k) runState.results[k] = "x";
  });
  std::vector<std::string> seen;
  menu.plug("fundList", [&](RunState& runState) {
    for (const int k : {1, 43, 44, 50}) seen.push_back(runState.results[k]);
  });
  // Krankenkasse/Erfassen, the password, Krankenkasse/Liste; the notes pad
  // twice, the second time going on with the first one's search.
  const auto result =
      run("\"x\" \"K\" Enter \"abc\" \"x\" \"K\" \"l\" "
          "F8 Ctrl+S \"lohn\" CtrlEnter Esc F8 Ctrl+W \"!\" Esc Esc");
  ASSERT_TRUE(result) << dump();
  EXPECT_EQ(seen, (std::vector<std::string>{"", "", "x", "x"}));
  EXPECT_EQ(dir.read("Notiz"), "Termin !Lohn\r\n");
}

// The employee selection of each item takes its title from the item.
TEST_F(Program, TheEmployeeSelectionIsTitledByTheItemThatLedToIt) {
  menu = mainMenu();
  const struct {
    const char* keys;
    const char* frame;
  } cases[] = {
      {"\"x\" Enter", "─ Lohnabrechnung─"},
      {"\"x\" Down Down Enter", "─ Lohnkonto─"},
      {"\"x\" \"A\" Down Enter", "─ Lohnabrechnung ─"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run(c.keys));
    EXPECT_NE(dump().find(c.frame), std::string::npos) << c.keys << "\n" << dump();
  }
}

TEST_F(Program, ItemsWithoutActionSayTheyAreNotAvailable) {
  // The fixture emptied the menu table, so the item can be chosen but has no action.
  EXPECT_FALSE(run("\"x\" \"D\" Enter"));
  EXPECT_NE(dump().find("Dieser Menüpunkt ist noch nicht verfügbar."), std::string::npos) << dump();
}

TEST_F(Program, BackupGoesToTheDriveFolderOfTheSettingsAndNamesTheArchive) {
  Settings s;
  s.drives['a'] = "sicherung";  // relative: inside the data directory
  saveSettings(s);
  fs::create_directory(dir.path() / "sicherung");
  menu = mainMenu();
  // Menu Dienste, Sichern, drive a.
  EXPECT_FALSE(run("\"x\" \"D\" Enter Enter"));
  std::vector<std::string> archives;
  for (const auto& e : fs::directory_iterator(dir.path() / "sicherung")) {
    archives.push_back(e.path().filename().string());
  }
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(archives[0].substr(0, 8), "vendrax-");
  // The data files of a fresh start: settings, clients, funds, company
  // numbers, employees of client 1.
  EXPECT_EQ(row(25), padRight(" Gesichert: sicherung/" + archives[0] + " (5 Dateien)", 80));
  EXPECT_EQ(attr(1, 25), 48);
}

// The error box keeps its number and says in German what is wrong and what
// to do; a missing folder is not made.
TEST_F(Program, BackupFailuresSayWhatToDo) {
  Settings s;
  s.drives['a'] = (dir.path() / "fehlt").string();
  saveSettings(s);
  menu = mainMenu();
  EXPECT_FALSE(run("\"x\" \"D\" Enter Enter"));
  EXPECT_NE(dump().find(" Fehlercode: 71|"), std::string::npos) << dump();
  EXPECT_NE(dump().find(" Der Sicherungsordner "), std::string::npos) << dump();
  EXPECT_NE(dump().find(" Datenträger"), std::string::npos) << dump();
  EXPECT_NE(dump().find("einlegen oder mit vendrax setup einen anderen Ordner einrichten."),
            std::string::npos)
      << dump();
  EXPECT_FALSE(fs::exists(dir.path() / "fehlt"));

  EXPECT_FALSE(run("\"x\" \"D\" Enter \"b\" Enter"));
  const std::string screenText = dump();
  const auto number = screenText.find(" Fehlercode: 71|");
  const auto advice =
      screenText.find(" Laufwerk b: ist nicht eingerichtet: vendrax setup --drive-b ORDNER");
  ASSERT_NE(number, std::string::npos) << screenText;
  ASSERT_NE(advice, std::string::npos) << screenText;
  EXPECT_LT(number, advice);
  const std::string log = dir.read("vendrax.log");
  EXPECT_NE(log.find("Fehlercode 71 (Laufwerk nicht bereit): Laufwerk b: ist nicht eingerichtet"),
            std::string::npos)
      << log;
  EXPECT_EQ(test::englishWords(log), std::vector<std::string>{}) << log;
}

TEST_F(Program, ProcessingErrorShowsTheNumberAndTheLoopGoesOn) {
  int calls = 0;
  int depthOnSecondCall = -1;
  menu.plug("fundEntry", [&](RunState&) {
    if (++calls % 2 == 1) {
      saveRect(1, 1, 10, 10);  // left behind by the failing action
      throw ProcessingError(errorcode::diskFull, "write kasse.dat: No space left on device");
    }
    depthOnSecondCall = windowStackDepth();
  });
  EXPECT_FALSE(run("\"x\" \"K\" Enter"));
  EXPECT_NE(dump().find("Es ist ein Verarbeitungsfehler aufgetreten."), std::string::npos)
      << dump();
  EXPECT_NE(dump().find(" Fehlercode: 61|"), std::string::npos) << dump();
  // The log line is German: number, name and what to do, then the system's text.
  const std::string log = dir.read("vendrax.log");
  EXPECT_NE(
      log.find(
          " Fehlercode 61 (Datenträger voll): Der Datenträger ist voll: schaffen Sie Platz auf dem "
          "Datenträger "
          "und wiederholen Sie den Vorgang. (Meldung: write kasse.dat: No space left "
          "on device)\n"),
      std::string::npos)
      << log;

  calls = 0;
  auto result = run("\"x\" \"K\" Enter \"q\" \"x\" \"K\" Enter Esc");
  ASSERT_TRUE(result) << dump();
  EXPECT_EQ(result->status, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(depthOnSecondCall, 0);
}

// Advice of any length stays inside the screen: wrapped at the words, cut
// after five lines; a word longer than a line is split.
TEST_F(Program, LongAdviceIsWrappedAndCutInTheBox) {
  std::string advice = "Anfang " + std::string(100, 'x');
  for (int i = 0; i < 100; ++i) advice += " Wort" + std::to_string(i);
  menu.plug("fundEntry",
            [&](RunState&) { throw ProcessingError(errorcode::diskFull, "detail", {}, advice); });
  EXPECT_FALSE(run("\"x\" \"K\" Enter"));
  expectRows(17,
             {
                 "Fehlercode: 61| ",
                 "Anfang ",
                 std::string(74, 'x') + " ",
                 std::string(26, 'x') + " Wort0 Wort1 Wort2 Wort3 Wort4 Wort5 Wort6 Wort7 ",
                 "Wort8 Wort9 Wort10 Wort11 Wort12 Wort13 Wort14 Wort15 Wort16 Wort17 Wort18 ",
                 "Wort19 Wort20 Wort21 Wort22 Wort23 Wort24 Wort25 Wort26 Wort27 Wort28...   ",
                 "___________________________________________ ",
             },
             4);
  EXPECT_NE(dir.read("vendrax.log").find("Wort99"), std::string::npos);
}

TEST_F(Program, EscOnTheMainScreenResetsTheColoursAndClears) {
  auto result = run("Esc");
  ASSERT_TRUE(result);
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(attr(1, 1), 7);
}

TEST_F(Program, TheBottomRowNamesThePrintedFileUntilTheNextAction) {
  menu.plug("fundList", [](RunState& runState) {
    PrintJob job;
    job.line("Liste");
    runState.actionNotice = deliveryNotice(deliverPrintJob(job, "Liste-Kassen"));
  });
  menu.plug("fundEntry", [](RunState&) {});
  EXPECT_FALSE(run("\"x\" \"K\" \"l\""));
  EXPECT_EQ(row(25).substr(0, 17), " Gedruckt: Druck/") << dump();
  // The counter of the second goes on from jobs of earlier tests in the same
  // second.
  // "_NN_Liste-Kassen.pdf ": matched by hand, as gcc's sanitizer build
  // warns about std::regex's own code.
  const std::string shown = row(25);
  const std::size_t name = shown.find("_Liste-Kassen.pdf ");
  ASSERT_NE(name, std::string::npos) << dump();
  ASSERT_GE(name, 3u) << dump();
  EXPECT_EQ(shown[name - 3], '_') << dump();
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[name - 2])) &&
              std::isdigit(static_cast<unsigned char>(shown[name - 1])))
      << dump();
  EXPECT_FALSE(run("\"x\" \"K\" \"l\" \"x\" \"K\" Enter"));
  EXPECT_EQ(row(25).find("Gedruckt"), std::string::npos) << dump();
}

TEST_F(Program, TheBindingMarginOfTheSettingsReachesThePrinter) {
  Settings settings;
  settings.present = true;
  settings.pdfMargin = 35;
  screen().type("Esc");
  setDataDirectory(dir.path());
  runProgram(screen(), {dir.path(), {15, 3, 1993}, settings}, menu);
  EXPECT_EQ(printerSetting().paper.leftMarginMm, 35);
  setPrinterSetting({});
}

TEST_F(Program, AnUnknownPrinterSettingStopsTheStart) {
  // The settings file refuses such a line itself; settings handed over
  // otherwise are checked at the start.
  Settings settings;
  settings.present = true;
  settings.printer = "laser";
  screen().type("Esc");
  setDataDirectory(dir.path());
  const ProgramResult result = runProgram(screen(), {dir.path(), {15, 3, 1993}, settings}, menu);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.message.find("vendrax.cfg"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("laser"), std::string::npos) << result.message;
}

TEST_F(Program, StartFailureNamesTheFile) {
  // Every write fails as on a directory the user may not write to.
  setFileFaultHook([](FileStep, const fs::path&) { return EACCES; });
  auto result = run("Esc");
  // Taken out before the checks: a failed ASSERT_TRUE leaves the test at once, and the hook would
  // stay set for later tests.
  setFileFaultHook(nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 1);
  EXPECT_NE(result->message.find("Fehlercode 70"), std::string::npos) << result->message;
  EXPECT_NE(result->message.find("kasse.dat"), std::string::npos) << result->message;
}

TEST_F(Program, ASpecialFileInPlaceOfADataFileStopsTheStartAndStays) {
  // A pipe, links to two devices, a link to a missing file and a link to itself. Opening a pipe
  // can wait for its other end and /dev/zero has no end, so the start has to give up without
  // reading them as data.
  const std::function<void(const fs::path&)> makers[] = {
      [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
      [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
      [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
      [](const fs::path& p) { fs::create_symlink("missing.dat", p); },
      [](const fs::path& p) { fs::create_symlink("1arbne.dat", p); },
  };
  const fs::path file = dir.path() / "1arbne.dat";
  for (const auto& make : makers) {
    // Takes away the link itself, not its target; in the first round there is nothing to remove.
    fs::remove(file);
    make(file);
    // symlink_status does not follow links, so type is that of the entry itself; the last check
    // uses it to show that the entry was not replaced.
    const auto type = fs::symlink_status(file).type();
    auto result = run("Esc");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 1);
    EXPECT_NE(result->message.find("Fehlercode 75) bei der Datei " + file.string()),
              std::string::npos)
        << result->message;
    EXPECT_EQ(fs::symlink_status(file).type(), type);
  }
}

}  // namespace
}  // namespace vendrax
