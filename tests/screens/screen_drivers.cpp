#include "screens/screen_drivers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>

#include "commands/demo_command.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "editor/editor_colours.h"
#include "editor/text_editor.h"
#include "masterdata/client_dialog.h"
#include "masterdata/employee_entry.h"
#include "masterdata/employee_selection.h"
#include "masterdata/fund_entry.h"
#include "payroll/payroll_computation.h"
#include "payrun/payroll_run.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "print/print_destination.h"
#include "reports/contribution_statement.h"
#include "reports/master_data_lists.h"
#include "reports/payroll_account.h"
#include "services/data_backup.h"
#include "services/notes_pad.h"
#include "services/result_deletion.h"
#include "session/main_screen.h"
#include "session/run_state.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/settings.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax::test {

namespace fs = std::filesystem;

// The Esc keys queued after a script stand for a user who presses Esc
// whenever the program waits for a key. A poll does not find them: a screen
// that looks for a waiting Esc (a deletion or a printout that stops on it)
// runs to its end, as it does for a user who typed nothing more.
//
// A printer made not ready for a run (printerNotReady below) is put in order
// at such a poll once the printer check's warning has sounded twice, or at
// the first that finds nothing, as a user would do it: the warning takes
// one or two keys of the script (Esc gives up), and the screen goes on with
// the rest of the script.
class ScriptConsole : public MemoryConsole {
 public:
  std::string readKey(int timeoutMs) override {
    const bool nothingTyped = pendingInputs() <= trailingEscapes_;
    if (timeoutMs == 0 && !printerBlock.empty() && (nothingTyped || warnings_ >= 2)) {
      std::filesystem::remove(printerBlock);
      printerBlock.clear();
    }
    if (timeoutMs == 0 && nothingTyped) return "";
    if (pendingInputs() <= trailingEscapes_ && trailingEscapes_ > 0) --trailingEscapes_;
    return MemoryConsole::readKey(timeoutMs);
  }
  void tone(int frequency, int durationMs) override {
    if (frequency == printerWarningTone) ++warnings_;
    MemoryConsole::tone(frequency, durationMs);
  }
  // A file where the print folder's parent should be: the printer is not
  // ready while it is there.
  static inline std::filesystem::path printerBlock;

  void endScript(std::size_t escapes) {
    for (std::size_t i = 0; i < escapes; ++i) pushKey(keyEsc);
    trailingEscapes_ = escapes;
  }

 private:
  static constexpr int printerWarningTone = 1100;
  int warnings_ = 0;
  std::size_t trailingEscapes_ = 0;
};

namespace {

constexpr const char* runDate = "15.03.1993";
constexpr std::size_t escapesAfterScript = 40;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// What tells that a file was written: its identity, size and time.
FileStamp stampOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void emptyFolder(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The record length of a record file by its name; 0 for other files.
std::size_t recordLength(const std::string& name) {
  const std::string n = lower(name);
  if (n == clientFileName) return ClientRecord::length;
  if (n == fundFileName) return FundRecord::length;
  if (n == companyNumberFileName) return CompanyNumberRecord::length;
  if (n.ends_with("arbne.dat")) return EmployeeRecord::length;
  if (n.starts_with("ja") && n.ends_with(".dat")) return yearResultRecordLength;
  return 0;
}

bool isOneOf(const std::string& key, std::initializer_list<std::string> keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool isCharacter(const std::string& key, std::string_view chars) {
  return key.size() == 1 && chars.find(key[0]) != std::string_view::npos;
}

bool editorMoves(const std::string& key) {
  return isOneOf(key,
                 {keyUp, keyDown, keyLeft, keyRight, keyHome, keyEnd, keyPgUp, keyPgDn, keyCtrlLeft,
                  keyCtrlRight, keyCtrlHome, keyCtrlEnd, keyCtrlPgUp, keyCtrlPgDn, keyEsc, keyIns,
                  // marking a block, finding text, the function keys
                  keyCtrlB, keyCtrlS, keyCtrlW}) ||
         std::find(keyF.begin(), keyF.end(), key) != keyF.end();
}

// The writes of the editor (F5 index card, F8 notes pad) count as saving.
bool opensEditor(const std::string& key) {
  return key == keyF[5] || key == keyF[8];
}

bool savesNothing(const std::string&) {
  return false;
}

// The print folder moves below a file, so that the printer check finds the
// printer not ready until the file goes (ScriptConsole).
void printerNotReady() {
  PrinterSetting printer = printerSetting();
  const fs::path block = fs::path(printer.folder) / "gesperrt";
  writeAll(block, "");
  ScriptConsole::printerBlock = block;
  printer.folder = (block / "druck").string();
  setPrinterSetting(printer);
}

void printList(RunState& run, int list) {
  switch (list) {
    case 0:
      printEmployeeList(run);
      break;
    case 1:
      printFundList(run);
      break;
    case 2:
      printContributionStatements(run);
      break;
    default:
      printPayrollAccounts(run, [&run] { return selectEmployee(run, 3); });
  }
}

bool onlyFirstTaxFreeItem(const std::string& name, const std::string& before,
                          const std::string& after) {
  constexpr auto length = static_cast<std::size_t>(EmployeeRecord::length);
  if (name != "1arbne.dat" || before.size() != after.size() || before.size() % length != 0) {
    return false;
  }
  for (std::size_t at = 0; at < before.size(); at += length) {
    EmployeeRecord was(std::string_view(before).substr(at, length));
    const EmployeeRecord is(std::string_view(after).substr(at, length));
    was.setTaxFreeText1(is.taxFreeText1());
    was.setTaxFreeAmount1(is.taxFreeAmount1());
    if (!(was == is)) return false;
  }
  return true;
}

// The contribution statements with fund 1 not entered: the levies of the
// other funds' employees have no fund to go to.
bool fundOneFreed = false;

void freeFundOne() {
  const fs::path file = fs::path(dataDirectory()) / fundFileName;
  std::string bytes = readAll(file);
  const std::string freeRecord = "@" + std::string(FundRecord::length - 1, ' ');
  bytes.replace(0, freeRecord.size(), freeRecord);
  writeAll(file, bytes);
  fundOneFreed = true;
}

bool onlyFundOneFreed(const std::string& name, const std::string& before,
                      const std::string& after) {
  constexpr auto length = static_cast<std::size_t>(FundRecord::length);
  return fundOneFreed && name == fundFileName && before.size() == after.size() &&
         before.size() >= length &&
         after.compare(0, length, "@" + std::string(length - 1, ' ')) == 0 &&
         before.compare(length, std::string::npos, after, length, std::string::npos) == 0;
}

// The password the main loop's gate asks for; typed as "A" "b", since the
// gate compares a to z without regard to case.
constexpr const char* gatePassword = "ab";

// The keys from the main screen to an item of the menu bar and through the
// gate: any key opens the bar, Right moves to the menu, Down to the item
// (separators are skipped), Enter chooses it.
KeyScript menuItemKeys(int menu, int item) {
  KeyScript keys = {keyEnter};
  keys.insert(keys.end(), static_cast<std::size_t>(menu - 1), keyRight);
  keys.insert(keys.end(), static_cast<std::size_t>(item - 1), keyDown);
  keys.insert(keys.end(), {keyEnter, "A", "b"});
  return keys;
}

// The main loop with the real menu table and a password set, as a start
// of the program leaves it; ends by Esc on the main screen or at the gate.
// A processing error the loop's handler shows is a failure here: it is
// found in the log, where the handler writes it first.
void runMainLoop(RunState& run) {
  static const std::string hash = hashPassword(normalisePassword(gatePassword), true);
  run.settings.passwordHash = hash;
  run.enteredPassword.clear();
  const fs::path log = fs::path(dataDirectory()) / "vendrax.log";
  const std::string logBefore = fs::exists(log) ? readAll(log) : std::string();
  try {
    mainLoop(run, mainMenu());
  } catch (const ProgramExit& e) {
    if (e.status != 0) throw;
    // The program ends here: an exit from the menu bar or the gate leaves
    // their windows up, as the cleared screen of an ending program may.
    resetWindowStack();
  }
  const std::string logAfter = fs::exists(log) ? readAll(log) : std::string();
  const auto error = logAfter.find("Fehlercode", logBefore.size());
  if (error != std::string::npos) {
    throw std::runtime_error("the main loop showed a processing error: " +
                             logAfter.substr(error, logAfter.find('\n', error) - error));
  }
}

// The menu items in the order of the bar, then F8 (the notes pad) on the
// main screen.
struct MenuPlace {
  int menu, item;
};
constexpr std::array<MenuPlace, 14> menuItems = {{{1, 1},
                                                  {1, 2},
                                                  {1, 3},
                                                  {2, 1},
                                                  {2, 2},
                                                  {2, 3},
                                                  {2, 4},
                                                  {2, 5},
                                                  {3, 1},
                                                  {3, 2},
                                                  {4, 1},
                                                  {4, 2},
                                                  {5, 1},
                                                  {5, 2}}};

std::vector<KeyScript> mainMenuOpenings() {
  std::vector<KeyScript> openings;
  for (const auto& m : menuItems) openings.push_back(menuItemKeys(m.menu, m.item));
  openings.push_back({keyF[8]});
  return openings;
}

std::vector<ScreenDriver> makeDrivers() {
  std::vector<ScreenDriver> drivers;
  // Pages 1 to 4 of the first, a middle and the last employee.
  drivers.push_back({
      .name = "employee_pages",
      .variants = 12,
      .run =
          [](RunState& run, int v) {
            constexpr std::array<int, 3> employees = {1, 50, 99};
            employeeEntry(run.client.number, v % 4 + 1,
                          employees[static_cast<std::size_t>(v / 4 % 3)],
                          [&run](int c, int e) { showIndexCard(run.editor, c, e); });
          },
      .saves =
          [](const std::string& k) {
            return isOneOf(k, {keyF[10], keyEnter, keyDown}) || opensEditor(k);
          },
      .favouredKeys = {keyDown, keyUp, keyEnter, keyPgDn, keyPgUp, keyF[9], keyF[10], "?", ";"},
  });
  drivers.push_back({
      .name = "employee_selection",
      .variants = 4,
      .run = [](RunState& run, int v) { selectEmployee(run, v + 1); },
      .saves = savesNothing,
      .restoresScreen = true,
      .favouredKeys = {keyPgDn, keyPgUp, keyEnter, keyDown, keyUp},
  });
  drivers.push_back({
      .name = "fund_entry",
      .run = [](RunState& run, int) { fundEntry(run.client.record); },
      .saves =
          [](const std::string& k) {
            return isOneOf(k, {keyEnter, keyDown});
          },
      .favouredKeys = {keyEnter, keyDown, keyUp, keyPgDn, keyPgUp, keyF[1], "1", "2", "3"},
  });
  drivers.push_back({
      .name = "client_dialog",
      .variants = 2,
      .run =
          [](RunState& run, int v) {
            clientDialog(v == 0 ? ClientDialogMode::select : ClientDialogMode::enter,
                         run.settings.maxClients, run.client, [&run] { showNotesPad(run.editor); });
          },
      .saves =
          [](const std::string& k) {
            return isOneOf(k, {keyEnter, keyDown, keyF[10]}) || opensEditor(k);
          },
      .favouredKeys = {keyEnter, keyDown, keyUp, keyPgDn, keyF[10], "1", "2"},
      .openings = {{}, {"1", keyEnter}},
  });
  // The second variant with the printer not ready at first; the third
  // prints a payslip and shows it (F3) at the question that follows.
  drivers.push_back({
      .name = "payroll_run",
      .variants = 3,
      .run =
          [](RunState& run, int v) {
            if (v == 1) printerNotReady();
            runPayroll(run, payrollServices(run));
          },
      .saves = [](const std::string& k) { return isCharacter(k, "Jj") || opensEditor(k); },
      .favouredKeys = {keyEnter, keyDown, keyUp, "1", "3", "4", "D", "A", "V", "J", "N", "?",
                       keyF[3]},
      // The first tax-free text and amount changed for the month go to the
      // employee, and nothing else of the employee file.
      .changesFreely = onlyFirstTaxFreeItem,
      // With the printer not ready: employee 1, month 6, the form passed and
      // one payslip asked for; the printer check warns twice, each time with
      // a key that does not end it, and the printout is refused, so that the
      // rest of the script runs on the screen that the warning covered.
      // With the printer ready: the payslip printed, shown (F3) and paged
      // at the question, which is then answered "N", so that the script
      // goes on at the choice.
      .openings = {{},
                   {"1",      keyEnter, "6",      keyEnter, keyEnter, keyEnter, keyEnter,
                    keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter,
                    keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, "D",      keyEnter,
                    keyEnter, "x",      "x",      "N"},
                   {"1",      keyEnter, "6",      keyEnter, keyEnter, keyEnter, keyEnter,
                    keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter,
                    keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, "D",      keyEnter,
                    keyEnter, keyF[3],  keyPgDn,  keyEsc,   "N"}},
  });
  drivers.push_back({
      .name = "deletion",
      .run = [](RunState& run, int) { deleteResults(run); },
      .saves = [](const std::string& k) { return isCharacter(k, "Jj"); },
      .favouredKeys = {keyEnter, keyUp, "1", "9", "3", "0", "J", "N"},
  });
  drivers.push_back({
      .name = "backup",
      .run = [](RunState& run, int) { run.actionNotice = backupData(run.settings); },
      .saves = savesNothing,
      .favouredKeys = {keyEnter, "a", "b", "B", keyBackspace, keyDel},
      // One field of one letter; most scripts write and flush an archive.
      .scriptDivisor = 4,
  });
  // The employee list, the fund list, the contribution statements and the
  // payroll accounts; variants 4 to 7 with the printer not ready at first;
  // variant 8 the statements with fund 1 not entered, variant 9 those of a
  // year without results (1994).
  drivers.push_back({
      .name = "lists",
      .variants = 10,
      .run =
          [](RunState& run, int v) {
            fundOneFreed = false;
            if (v >= 8) {
              if (v == 8) freeFundOne();
              const Date runDay = run.today;
              if (v == 9) run.today = Date{15, 3, 1994};
              try {
                printList(run, 2);
              } catch (...) {
                run.today = runDay;
                throw;
              }
              run.today = runDay;
              return;
            }
            if (v >= 4) printerNotReady();
            printList(run, v % 4);
          },
      .saves = savesNothing,
      .favouredKeys = {keyEnter, "J", "N", "j", "1", "3", "0"},
      .changesFreely = onlyFundOneFreed,
  });
  // The notes pad with its 100 lines, the short index card of employee 1
  // and the missing one of employee 7.
  drivers.push_back({
      .name = "editor",
      .variants = 3,
      .run =
          [](RunState& run, int v) {
            if (v == 0) {
              showNotesPad(run.editor);
            } else {
              showIndexCard(run.editor, 1, v == 1 ? 1 : 7);
            }
          },
      .saves = [](const std::string& k) { return !editorMoves(k); },
      .restoresScreen = true,
      .favouredKeys = {keyDown, keyUp, keyEnter, keyCtrlN, keyCtrlP, keyCtrlY, keyCtrlEnd,
                       keyCtrlPgDn, keyPgDn, keyCtrlB, keyCtrlE, keyCtrlL, keyCtrlR, keyCtrlF},
  });
  // The whole program from its main screen: every item of the menu bar
  // through the password gate, and the notes pad (F8). A key saves when it
  // saves on one of the screens behind the items.
  drivers.push_back({
      .name = "main_menu",
      .variants = static_cast<int>(menuItems.size()) + 1,
      .run = [](RunState& run, int) { runMainLoop(run); },
      .saves =
          [](const std::string& k) {
            return !editorMoves(k) || isOneOf(k, {keyDown, keyEnter, keyF[5], keyF[8], keyF[10]});
          },
      .favouredKeys = {keyEnter, keyDown, keyUp, keyRight, keyLeft, keyEsc, "1", "2", "J", "N"},
      .openings = mainMenuOpenings(),
      .scriptDivisor = 2,
      .variantsAreOpenings = true,
  });
  return drivers;
}

// The main screen as the main loop leaves it for an action, and with the
// program window it shows between two actions.
struct MainScreen {
  std::array<Cell, screenCols * screenRows> plain{};
  std::array<Cell, screenCols * screenRows> withWindows{};
};

void drawMainScreenWithWindows(const RunState& run) {
  drawMainScreen(mainMenu().bar(), run);
  showActiveClient(run);
}

// Every screen writes its own status line (row 24), and the main loop its own
// after it.
bool sameOutsideStatusLine(const std::array<Cell, screenCols * screenRows>& a,
                           const std::array<Cell, screenCols * screenRows>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i / screenCols != 23 && !(a[i] == b[i])) return false;
  }
  return true;
}

std::string describeDifference(const std::array<Cell, screenCols * screenRows>& before,
                               const std::string& what) {
  const Console& c = console();
  std::string out = what + ":";
  for (int r = 1; r <= screenRows; ++r) {
    std::string was, now;
    bool differs = false;
    for (int col = 1; col <= screenCols; ++col) {
      const Cell& b = before[static_cast<std::size_t>((r - 1) * screenCols + col - 1)];
      const Cell& a = c.cell(col, r);
      was += static_cast<char>(b.ch);
      if (!(a == b)) differs = true;
    }
    if (!differs) continue;
    now = c.textRow(r);
    out += "\n  row " + std::to_string(r) + " was |" + cp437ToUtf8(was) + "|\n         is  |" +
           now + "|";
  }
  return out;
}

}  // namespace

const std::vector<ScreenDriver>& screenDrivers() {
  static const std::vector<ScreenDriver> drivers = makeDrivers();
  return drivers;
}

const ScreenDriver& screenDriver(const std::string& name) {
  for (const auto& d : screenDrivers()) {
    if (d.name == name) return d;
  }
  throw std::invalid_argument("no screen driver " + name);
}

const std::vector<std::string>& keyAlphabet() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = {keyEsc,      keyEnter,   keyBackspace, keyTab,       keyCtrlEnter,
                                  keyRight,    keyLeft,    keyUp,        keyDown,      keyHome,
                                  keyEnd,      keyDel,     keyIns,       keyCtrlRight, keyCtrlLeft,
                                  keyCtrlHome, keyCtrlEnd, keyPgUp,      keyPgDn,      keyCtrlPgUp,
                                  keyCtrlPgDn, keyAltX};
    for (int f = 1; f <= 10; ++f) k.push_back(keyF[static_cast<std::size_t>(f)]);
    for (char c = 1; c <= 26; ++c) {
      const std::string key(1, c);
      if (std::find(k.begin(), k.end(), key) == k.end()) k.push_back(key);
    }
    for (const char* text :
         {"0", "1", "2", "3", "5", "9", " ", ".", ",", "-", "/", "a", "b", "c", "x", "A",
          "B", "D", "G", "J", "N", "V", "j", "n", "v", ";", "<", "=", ">", "?", "@", "\x7f"}) {
      k.emplace_back(text);
    }
    for (const char* text : {"ä", "ö", "ü", "ß", "Ä", "═", "│"}) k.push_back(utf8ToCp437(text));
    return k;
  }();
  return keys;
}

KeyScript keysFromBytes(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<int, 16> repeats = {2,  3,  4,  5,  8,  10,  16,  20,
                                                  30, 50, 64, 98, 99, 100, 101, 128};
  constexpr std::size_t maxKeys = 4000;
  const auto& alphabet = keyAlphabet();
  KeyScript keys;
  for (std::size_t i = 0; i < size && keys.size() < maxKeys; ++i) {
    const std::uint8_t b = data[i];
    if (b < 0xF0) {
      keys.push_back(alphabet[b % alphabet.size()]);
    } else if (!keys.empty()) {
      const std::string last = keys.back();
      for (int n = 1; n < repeats[static_cast<std::size_t>(b - 0xF0)]; ++n) keys.push_back(last);
    }
  }
  return keys;
}

KeyScript randomScript(std::mt19937& random, const ScreenDriver& screen, bool withoutSaving) {
  static constexpr std::array<int, 8> longRuns = {20, 50, 98, 99, 100, 101, 120, 150};
  const auto pick = [&](int n) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random));
  };
  const auto& alphabet = keyAlphabet();
  KeyScript keys;
  const int runs = 1 + pick(30);
  for (int r = 0; r < runs; ++r) {
    std::string key;
    do {
      if (!screen.favouredKeys.empty() && pick(10) < 4) {
        key = screen.favouredKeys[static_cast<std::size_t>(
            pick(static_cast<int>(screen.favouredKeys.size())))];
      } else {
        key = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
      }
      // Esc ends most screens: rarer than the rest.
    } while ((withoutSaving && screen.saves(key)) || (key == keyEsc && pick(4) != 0));
    const int kind = pick(20);
    const int length = kind < 12   ? 1
                       : kind < 17 ? 2 + pick(9)
                                   : longRuns[static_cast<std::size_t>(pick(8))];
    keys.insert(keys.end(), static_cast<std::size_t>(length), key);
  }
  return keys;
}

KeyScript openedScript(std::mt19937& random, const ScreenDriver& screen, int variant) {
  const auto v = static_cast<std::size_t>(variant);
  KeyScript keys = v < screen.openings.size() ? screen.openings[v] : KeyScript{};
  const KeyScript rest = randomScript(random, screen, true);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

std::string describeScript(const KeyScript& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t n = 1;
    while (i + n < keys.size() && keys[i + n] == keys[i]) ++n;
    if (!out.empty()) out += ' ';
    out += keyName(keys[i]);
    if (n > 1) out += " x " + std::to_string(n);
    i += n;
  }
  return out;
}

ScreenHarness::ScreenHarness() {
  console_ = std::make_unique<ScriptConsole>();
  setConsole(console_.get());
  resetSessionState();
  setDataDirectory(data_.path());
  writeDemoInstallation();
  startRun();
  // A full employee file: records 6 to 99 copy the five demo employees.
  for (int n = 6; n <= run_.settings.maxEmployees; ++n) {
    EmployeeRecord e = readEmployee(1, (n - 1) % 5 + 1);
    e.setName("Mitarbeiter " + std::to_string(n) + ", Nr.");
    writeEmployee(1, n, e);
  }
  // January and February paid for the demo employees.
  for (int n = 1; n <= 5; ++n) {
    EmployeeRecord e = readEmployee(1, n);
    int fundNo = static_cast<int>(readNumber(e.fundNo()));
    const FundRecord fund = readFund(fundNo);
    for (int month = 1; month <= 2; ++month) {
      ResultItems items;
      items[resultitem::hoursWorked] = isMonthlyPay(e) ? "1" : payrollInputText("160", 8);
      items[resultitem::overtimeHours] = payrollInputText("", 8);
      items[resultitem::oneOffAllowance] = payrollInputText("", 9);
      computePayroll(e, fund, month, items);
      setEmployeeTextItems(e, items);
      storeMonthResults(run_, n, fund, month, items);
    }
  }
  // A notes pad of 100 lines and a short index card.
  std::string notes;
  for (int line = 1; line <= maxTextLines; ++line) {
    notes += "Notiz Zeile " + std::to_string(line) + " mit etwas Text\r\n";
  }
  writeAll(data_.path() / "Notiz", notes);
  writeAll(data_.path() / indexCardFileName(1, 1), "Karteikarte\r\nzweite Zeile\r\n");
  // The time-recording program's files beside the data: a quoted empty
  // prefix, so that they are looked for in the data directory; the hours
  // of months 3, 6 and 12 for employee 1, of month 6 for employee 3, and
  // none for the others (their files are missing).
  writeAll(data_.path() / "Tempra.cfg", "\"\",Zeiterfassung\r\n");
  const auto hoursFile = [](std::initializer_list<std::pair<int, const char*>> months) {
    constexpr std::size_t records = 43, length = 6;
    std::string bytes(records * length, ' ');
    for (const auto& [month, text] : months) {
      bytes.replace(static_cast<std::size_t>(30 + month) * length, std::string(text).size(), text);
    }
    return bytes;
  };
  writeAll(data_.path() / "s11993.TMQ", hoursFile({{3, "12.5"}, {6, "8"}, {12, "20"}}));
  writeAll(data_.path() / "S31993.tmq", hoursFile({{6, "4.25"}}));
  snapshotFiles();
  setConsole(nullptr);
}

ScreenHarness::~ScreenHarness() {
  setConsole(nullptr);
  resetSessionState();
  resetWindowStack();
  setDataDirectory(".");
}

// What the program sets up before its main loop, on a fresh console.
void ScreenHarness::startRun() {
  initScreen();
  setupDialogColours();
  setupMenuColours();
  setupEditorColours();
  resetSessionState();
  resetWindowStack();
  run_ = RunState{};
  run_.today = parseDate(runDate).value();
  setDataDirectory(data_.path());
  run_.settings.ownerName = "Beispiel Lohnbüro"_cp;
  run_.settings.setUp = true;
  run_.enteredPassword = "x";
  PrinterSetting printer;
  printer.kind = PrinterKind::file;
  printer.folder = printFolder_.path().string();
  setPrinterSetting(printer);
  run_.settings.backupDriveA = driveA_.path();
  run_.settings.backupDriveB = driveB_.path();
  startUp(run_);
}

void ScreenHarness::snapshotFiles() {
  files_.clear();
  for (const auto& entry : fs::directory_iterator(data_.path())) {
    if (!entry.is_regular_file()) continue;
    files_[entry.path().filename().string()] = {readAll(entry.path()), stampOf(entry.path())};
  }
}

std::map<std::string, std::string> ScreenHarness::writtenFiles() const {
  std::map<std::string, std::string> written;
  for (const auto& entry : fs::directory_iterator(data_.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const auto was = files_.find(name);
    if (was == files_.end() || !(was->second.stamp == stampOf(entry.path()))) {
      written[name] = readAll(entry.path());
    }
  }
  return written;
}

std::string ScreenHarness::checkFiles(const ScreenDriver& screen, const KeyScript& keys,
                                      std::size_t openingKeys,
                                      const std::map<std::string, std::string>& written) {
  std::string failure;
  for (const auto& [name, bytes] : written) {
    const std::size_t length = recordLength(name);
    if (length != 0 && bytes.size() % length != 0) {
      failure += "\n  " + name + " holds " + std::to_string(bytes.size()) +
                 " bytes, not whole records of " + std::to_string(length);
    }
  }
  const auto opened =
      keys.begin() + static_cast<std::ptrdiff_t>(std::min(openingKeys, keys.size()));
  if (std::any_of(opened, keys.end(), screen.saves)) return failure;

  for (const auto& [name, bytes] : written) {
    if (lower(name) == "vendrax.log") continue;
    const auto was = files_.find(name);
    if (was != files_.end() && screen.changesFreely &&
        screen.changesFreely(lower(name), was->second.bytes, bytes)) {
      continue;
    }
    if (was == files_.end()) {
      failure += "\n  " + name + " was created without a saving key";
    } else if (was->second.bytes != bytes) {
      failure += "\n  " + name + " changed without a saving key";
    }
  }
  for (const auto& [name, file] : files_) {
    if (!fs::exists(data_.path() / name)) {
      failure += "\n  " + name + " was removed without a saving key";
    }
  }
  return failure;
}

void ScreenHarness::restoreFiles(const std::map<std::string, std::string>& written) {
  for (const auto& entry : fs::directory_iterator(data_.path())) {
    const std::string name = entry.path().filename().string();
    if (!files_.contains(name)) fs::remove_all(entry.path());
  }
  for (auto& [name, file] : files_) {
    const fs::path path = data_.path() / name;
    const auto is = written.find(name);
    if (is != written.end() && is->second == file.bytes) {
      file.stamp = stampOf(path);
    } else if (is != written.end() || !fs::exists(path)) {
      writeAll(path, file.bytes);
      file.stamp = stampOf(path);
    }
  }
  emptyFolder(printFolder_.path());
  emptyFolder(driveA_.path());
  emptyFolder(driveB_.path());
}

std::vector<std::string> ScreenHarness::screenAfter(const ScreenDriver& screen, int variant,
                                                    const KeyScript& keys) {
  console_ = std::make_unique<ScriptConsole>();
  setConsole(console_.get());
  startRun();
  for (const auto& key : keys) console_->pushKey(key);
  std::vector<std::string> rows;
  try {
    screen.run(run_, variant);
  } catch (const KeyScriptExhausted&) {
    rows = console_->textRows();
  }
  ScriptConsole::printerBlock.clear();
  restoreFiles(writtenFiles());
  resetWindowStack();
  setConsole(nullptr);
  return rows;
}

ScreenHarness::Outcome ScreenHarness::run(const ScreenDriver& screen, int variant,
                                          const KeyScript& keys, std::size_t openingKeys) {
  console_ = std::make_unique<ScriptConsole>();
  setConsole(console_.get());
  startRun();
  MainScreen before;
  drawMainScreenWithWindows(run_);
  before.withWindows = console_->cells();
  restoreRect(16, 4, 46, 20);
  before.plain = console_->cells();
  const ActiveClient clientBefore = run_.client;

  for (const auto& key : keys) console_->pushKey(key);
  console_->endScript(escapesAfterScript);

  Outcome outcome;
  std::string failure;
  setRestoreCheck(true);
  try {
    screen.run(run_, variant);
    if (windowStackDepth() != 0) {
      failure += "\n  the window stack holds " + std::to_string(windowStackDepth()) +
                 " rectangles after the screen returned";
    } else {
      if (screen.restoresScreen && !sameOutsideStatusLine(console_->cells(), before.plain)) {
        failure += "\n  " + describeDifference(before.plain, "the screen differs after it");
      }
      // A client chosen or changed shows in the program window.
      if (run_.client.number == clientBefore.number && run_.client.record == clientBefore.record) {
        drawMainScreenWithWindows(run_);
        if (console_->cells() != before.withWindows) {
          failure +=
              "\n  " + describeDifference(before.withWindows, "the main screen redrawn differs");
        }
      }
    }
  } catch (const KeyScriptExhausted&) {
    outcome.unfinished = true;
  } catch (const ProcessingError& e) {
    failure += "\n  processing error " + std::to_string(e.code()) + ": " + e.what();
  } catch (const ProgramExit& e) {
    failure += "\n  the program ended (" + std::to_string(e.status) + "): " + e.message;
  } catch (const std::exception& e) {
    failure += std::string("\n  exception: ") + e.what();
  }
  if (const std::string fault = takeRestoreFault(); !fault.empty()) {
    failure += "\n  a window did not put back what it covered: " + fault;
  }
  setRestoreCheck(false);
  const auto written = writtenFiles();
  failure += checkFiles(screen, keys, openingKeys, written);
  if (!failure.empty()) {
    outcome.failure = screen.name + " variant " + std::to_string(variant) + " on keys " +
                      describeScript(keys) + ":" + failure;
  }
  ScriptConsole::printerBlock.clear();
  restoreFiles(written);
  resetWindowStack();
  setConsole(nullptr);
  return outcome;
}

}  // namespace vendrax::test
