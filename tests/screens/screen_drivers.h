// Every screen of the program driven by key scripts on the in-memory console
// over a demo installation, with the properties every script must keep:
// no escaping failure, the window stack empty when the screen returns, the
// screen as it was (or, for the screens the main loop redraws after them,
// the main screen redrawn as it was), no data file changed unless the script
// held a key that saves, and every record file a whole number of records.
// Shared by the libFuzzer targets and the deterministic key runs of the
// unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/temp_dir.h"

namespace vendrax::test {

using KeyScript = std::vector<std::string>;

class ScriptConsole;

struct FileStamp {
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct ScreenDriver {
  std::string name;
  // Number of ways to call the screen (page, menu item, report ...).
  int variants = 1;
  // Runs the screen on the run's state, as the main loop hands it over.
  std::function<void(RunState& run, int variant)> run;
  // Keys after which the screen may write data files by design (F10,
  // moving past a last field, a confirmation, the editor's changes).
  std::function<bool(const std::string& key)> saves;
  // True when the screen puts back everything it covers; otherwise the
  // main loop redraws the main screen after it.
  bool restoresScreen = false;
  // Keys drawn more often for this screen than the rest of the alphabet.
  std::vector<std::string> favouredKeys;
  // A change the screen makes by design without a saving key: the file's
  // name (lower case) and its bytes before and after.
  std::function<bool(const std::string& name, const std::string& before, const std::string& after)>
      changesFreely = {};
  // Keys that bring a variant to a form whose keys do not save, typed
  // before a script without saving keys (by variant; none when shorter):
  // the client dialog's number and Enter open the client's form, where an
  // Esc must leave the file as it was.
  std::vector<KeyScript> openings = {};
  // The deterministic runs give a screen whose scripts are slow and whose
  // dialog is small this share of their scripts (1 in scriptDivisor).
  int scriptDivisor = 1;
  // The variants differ by their openings alone (the items of the menu
  // bar): the fuzzer types the variant's opening before its keys.
  bool variantsAreOpenings = false;
};

// The screens by name: employee_pages, employee_selection, fund_entry,
// client_dialog, payroll_run, deletion, backup, lists, editor, main_menu.
const std::vector<ScreenDriver>& screenDrivers();
const ScreenDriver& screenDriver(const std::string& name);

// Every key the scripts are made of: the named keys, F1 to F10, the control
// keys, and the characters that fields treat specially.
const std::vector<std::string>& keyAlphabet();

// Fuzzer bytes as keys: a byte below 0xF0 is a key of the alphabet, a byte
// from 0xF0 repeats the previous key (2 to 128 times), so that runs such as
// 99 x cursor down are a few bytes away.
KeyScript keysFromBytes(const std::uint8_t* data, std::size_t size);

// A random script biased toward long runs of one key; withoutSaving leaves
// out the screen's saving keys, so that the unchanged-data property is
// checked.
KeyScript randomScript(std::mt19937& random, const ScreenDriver& screen, bool withoutSaving);

// The variant's opening followed by a script without saving keys.
KeyScript openedScript(std::mt19937& random, const ScreenDriver& screen, int variant);

// "'a' 'b' Down x 99 Enter".
std::string describeScript(const KeyScript& keys);

// The installation the screens run on, built once, put back after each run.
class ScreenHarness {
 public:
  ScreenHarness();
  ~ScreenHarness();
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  struct Outcome {
    // Empty when every property held; otherwise what failed.
    std::string failure;
    // The screen was still waiting for a key when the script (and the Esc
    // keys after it) ran out: only the file properties were checked.
    bool unfinished = false;
  };

  // Runs the screen on the keys followed by Esc keys, checks the
  // properties and puts the installation back.
  // The first openingKeys keys do not count as saving keys.
  Outcome run(const ScreenDriver& screen, int variant, const KeyScript& keys,
              std::size_t openingKeys = 0);

  // The screen's rows (UTF-8) when the screen waits for a key after the
  // keys; empty when the screen returned before. The installation is put
  // back.
  std::vector<std::string> screenAfter(const ScreenDriver& screen, int variant,
                                       const KeyScript& keys);

 private:
  void startRun();
  void snapshotFiles();
  // The files whose stamp differs from the snapshot, with their bytes.
  std::map<std::string, std::string> writtenFiles() const;
  std::string checkFiles(const ScreenDriver& screen, const KeyScript& keys, std::size_t openingKeys,
                         const std::map<std::string, std::string>& written);
  void restoreFiles(const std::map<std::string, std::string>& written);

  TempDir data_, printFolder_, driveA_, driveB_;
  // The program's run state, as startRun leaves it for each run.
  RunState run_;
  struct StoredFile {
    std::string bytes;
    FileStamp stamp;
  };
  std::map<std::string, StoredFile> files_;
  std::unique_ptr<ScriptConsole> console_;
};

}  // namespace vendrax::test
