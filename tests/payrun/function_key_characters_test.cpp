// The characters ";" "<" "=" ">" "?" "@" are the second bytes of F1 .. F6.
// Typed into a field whose exit keys hold that function key they end the
// field; every screen that hands exit keys to the field editor must then
// either do what it does for the function key or stay on the field, and
// never save or leave on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/fund_file.h"
#include "editor/editor_colours.h"
#include "editor/form_dialog.h"
#include "masterdata/client_dialog.h"
#include "masterdata/employee_entry.h"
#include "masterdata/fund_entry.h"
#include "payrun/payroll_form.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/sample_records.h"
#include "support/screen_fixture.h"
#include "ui/charsets.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

std::string downs(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "Down ";
  return out;
}

class FunctionKeyCharacters : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    setupEditorColours();
    createClientFile("Muster GmbH");
    state.client = {1, readClient(1)};
    createFundFile();
    writeFund(1, test::fund1993());
    createCompanyNumberFile();
    createEmployeeFile(1);
    EmployeeRecord e = test::employee3000();
    e.setStreet("Alsterufer 12");
    e.setMaritalStatus("L");
    writeEmployee(1, 3, e);
  }

  // Every file of the data directory with its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      out[name] = dir.read(name);
    }
    return out;
  }
};

TEST_F(FunctionKeyCharacters, EndAFieldWithoutSavingOrLeavingTheScreen) {
  struct Screen {
    const char* name;
    std::function<void()> run;
    // Keys that reach the field, and what is typed into it first.
    std::string reach;
    std::string typed;
    int col;
    int row;
    std::string_view allowed;
    // The characters the screen takes as their function key, and whether
    // it did.
    std::string_view actsAsKey;
    std::function<bool()> acted;
  };
  ResultItems items;
  bool overwrite = false;
  bool changed = false;
  std::vector<FormDialogField> searchFields;
  const auto noIndexCard = [](int, int) {};
  const Screen screens[] = {
      {"employee page, street", [&] { employeeEntry(1, 1, 3, noIndexCard); }, "Down Down ", "Nr",
       21, 9, charsAll, "", nullptr},
      {"employee page, pay rate", [&] { employeeEntry(1, 3, 3, noIndexCard); }, downs(11), "12", 26,
       18, charsNumeric, "", nullptr},
      {"payroll form, overtime hours",
       [&] {
         EmployeeRecord e = readEmployee(1, 3);
         PayrollInputs inputs;
         inputs.employeeNo = 3;
         enterPayrollInputs(e, test::fund1993(), items, inputs);
       },
       "", "2", 14, 4, charsAll, "", nullptr},
      // F1 loads the fund and stays on its number.
      {"fund entry, fund number", [this] { fundEntry(state.client.record); }, "", "1", 17, 5,
       charsNumeric, ";", [this] { return text(17, 6, 15) == "AOK Musterstadt"; }},
      {"client number", [&] { clientDialog(ClientDialogMode::select, 99, state.client, [] {}); },
       "", "1", 35, 7, charsNumeric, "", nullptr},
      {"client form, company",
       [&] { clientDialog(ClientDialogMode::enter, 99, state.client, [] {}); }, "\"1\" Enter ",
       "Neu", 32, 15, charsAll, "", nullptr},
      {"search form",
       [&] {
         searchFields = {{"Suchen nach           : ", "", 15, 15, 80, 20, std::string(charsAll),
                          editFieldAttr()}};
         formDialog(" Suchen ", searchFields, keyEsc + keyCtrlEnter, 4, overwrite, changed);
       },
       "", "abc", 39, 15, charsAll, "", nullptr},
  };
  for (const Screen& s : screens) {
    for (const char c : std::string_view(";<=>?@")) {
      SCOPED_TRACE(std::string(s.name) + " " + c);
      resetWindowStack();
      clearScreen();
      const auto before = files();
      screen().type(s.reach + "\"" + s.typed + c + "\"");
      EXPECT_THROW(s.run(), KeyScriptExhausted) << "the screen did not wait on the field";
      // Keys a screen left unread must not reach the next one.
      while (!screen().scriptDone()) screen().readKey(0);
      EXPECT_TRUE(files() == before) << "a data file was written";
      for (const auto& [name, bytes] : before) dir.write(name, bytes);
      EXPECT_EQ(screen().cursorRow(), s.row) << dump();
      const std::string shown = s.allowed.find(c) != std::string_view::npos ? s.typed + c : s.typed;
      EXPECT_EQ(text(s.col, s.row, static_cast<int>(shown.size())), shown) << dump();
      if (s.acted) {
        EXPECT_EQ(s.acted(), s.actsAsKey.find(c) != std::string_view::npos) << dump();
      }
    }
  }
}

}  // namespace
}  // namespace vendrax
