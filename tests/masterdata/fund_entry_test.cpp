#include "masterdata/fund_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/client_file.h"
#include "data/fund_file.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/screen_fixture.h"
#include "ui/charsets.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

class FundEntry : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    createClientFile("Muster GmbH");
    createFundFile();
    createCompanyNumberFile();
    state.client = {1, readClient(1)};
  }

  // Runs the screen to its end (the script must leave it with Esc).
  void run(const std::string& script) {
    screen().type(script);
    fundEntry(state.client.record);
    EXPECT_TRUE(screen().scriptDone()) << script;
  }
  // Runs the screen until the script runs out; the screen stays as it was.
  void runUntilWaiting(const std::string& script) {
    screen().type(script);
    EXPECT_THROW(fundEntry(state.client.record), KeyScriptExhausted);
    resetWindowStack();
  }

  std::string record(const std::string& file, int n, int length) const {
    return dir.read(file).substr(static_cast<std::size_t>((n - 1) * length),
                                 static_cast<std::size_t>(length));
  }

  // Fund 4 on file with a name, rates and one damaged limit.
  void writeFund4() {
    FundRecord f;
    f.setNumber("4");
    f.setName("IKK Sued");
    f.setHealthRateG("12.5");
    f.setHealthCeiling("9E+99");
    writeFund(4, f);
  }
};

TEST(FundFieldChars, NumberAndRatesNumericTelephoneWithSlashAddressAll) {
  const std::string numeric(charsNumeric);
  const std::string all(charsAll);
  const std::pair<int, std::string> cases[] = {
      {1, numeric}, {2, all}, {4, all}, {5, numeric + "/"}, {6, numeric}, {22, numeric},
  };
  for (const auto& [field, chars] : cases) EXPECT_EQ(fundFieldChars(field), chars) << field;
}

TEST_F(FundEntry, ANewFundIsTypedAndSavedAfterItsLastRate) {
  const std::string before = dir.read("kasse.dat");
  std::string script =
      "\"3\" Enter \"AOK Nord\" Enter \"Hauptstr. 1\" Enter \"20000 Hamburg\" Enter "
      "\"040/1234\" Enter \"87654321\" Enter \"12,8\" Enter";
  for (int i = 0; i < 10; ++i) script += " Enter";
  runUntilWaiting(script);

  FundRecord expected;
  expected.setNumber("3");
  expected.setName("AOK Nord");
  expected.setStreet("Hauptstr. 1");
  expected.setPostcodeTown("20000 Hamburg");
  expected.setPhone("040/1234");
  expected.setHealthRateG("12.8");
  EXPECT_EQ(record("kasse.dat", 3, 299), expected.text());
  EXPECT_EQ(record("kasse.dat", 3, 299).substr(0, 2), "3 ");
  EXPECT_EQ(dir.read("kasse.dat").substr(0, 2 * 299), before.substr(0, 2 * 299));
  EXPECT_EQ(dir.read("kasse.dat").substr(3 * 299), before.substr(3 * 299));
  EXPECT_EQ(readCompanyNo(1, 3), "87654321" + std::string(7, ' '));

  // Back on field 1 with the saved fund still shown.
  EXPECT_EQ(text(66, 5, 10), "     12.80") << dump();
  EXPECT_EQ(text(66, 6, 10), "      0.00");
  EXPECT_EQ(text(24, 14, 10), "      0.00");
  EXPECT_EQ(text(69, 15, 10), "      0.00");
  EXPECT_EQ(text(5, 6, 20), "Bezeichnung:AOK Nord");
  EXPECT_EQ(text(5, 10, 40), "Betriebsnu.:               für Mandant:1");
  EXPECT_EQ(screen().cursorRow(), 5);
  EXPECT_EQ(screen().cursorCol(), 17);
  EXPECT_EQ(row(24),
            " Esc = zurück zum Menü        PgUP = Seite zurück     PgDown = Seite vor        ");
}

TEST_F(FundEntry, CompanyNumberGoesToTheActiveClientsSlot) {
  ClientRecord client2(std::string("2  Zweite KG"));
  writeClient(2, client2);
  state.client = {2, client2};
  // Client 1's number at the fund is not the active client's.
  writeCompanyNo(1, 5, "1111");
  runUntilWaiting("\"5\" Enter");
  EXPECT_EQ(text(17, 10, 15), std::string(15, ' ')) << dump();
  EXPECT_EQ(text(5, 10, 40), "Betriebsnu.:               für Mandant:2");
  const std::string before = dir.read("kasse1.dat");
  // Esc on the company number keeps it and goes on with the rates; Esc on
  // a rate saves the fund; Esc on field 1 leaves.
  run("\"5\" Enter Enter Enter Enter Enter \"4711\" Esc \"13\" Esc Esc");

  std::string expected = before;
  expected.replace(1485 + 74, 15, "4711           ");
  EXPECT_EQ(dir.read("kasse1.dat"), expected);
  FundRecord fund5;
  fund5.setNumber("5");
  fund5.setHealthRateG("13");
  EXPECT_EQ(record("kasse.dat", 5, 299), fund5.text());
}

TEST_F(FundEntry, EscOnTheAddressWritesNothing) {
  writeFund4();
  const std::string funds = dir.read("kasse.dat");
  const std::string numbers = dir.read("kasse1.dat");
  for (const char* script :
       {"Esc", "\"4\" Enter \"Neu\" Esc", "\"4\" Enter Enter Enter Enter \"1/2\" Esc",
        "\"4\" Enter Enter Enter Enter Enter Up Esc", "\"0\" Enter Esc", "\"7\" Up Esc"}) {
    run(script);
    EXPECT_EQ(dir.read("kasse.dat"), funds) << script;
    EXPECT_EQ(dir.read("kasse1.dat"), numbers) << script;
  }
}

TEST_F(FundEntry, ChangingARateReplacesTheWholeField) {
  writeFund4();
  run("\"4\" Enter Enter Enter Enter Enter Enter \"13\" Esc Esc");
  EXPECT_EQ(record("kasse.dat", 4, 299).substr(112, 10), "13        ");
  EXPECT_EQ(record("kasse.dat", 4, 299).substr(3, 8), "IKK Sued");
}

TEST_F(FundEntry, FieldOneKeys) {
  writeFund4();
  struct Case {
    const char* script;
    const char* name;  // row 6 from column 17
    int cursorRow;
    const char* listed;  // the list's fourth entry (the first rows lie under the rate windows)
  };
  const Case cases[] = {
      // F1 loads the fund and stays on field 1.
      {"\"4\" F1", "IKK Sued", 5, "4  >"},
      // A number below 1 is refused silently.
      {"\"0\" Enter", "        ", 5, "4  >"},
      // Up on field 1 clears the form.
      {"\"4\" F1 Up", "        ", 5, "4  >"},
      {"PgDn", "        ", 5, "19 >"},
      {"PgDn PgDn PgUp", "        ", 5, "19 >"},
      {"\"4\" Enter", "IKK Sued", 6, "4  >"},
      {"\"4\" Down", "IKK Sued", 6, "4  >"},
      // Up on the first rate goes back to field 1 with the record kept.
      {"\"4\" Enter Enter Enter Enter Enter Enter Up", "IKK Sued", 5, "4  >"},
  };
  for (const Case& c : cases) {
    runUntilWaiting(c.script);
    EXPECT_EQ(text(17, 6, 8), c.name) << c.script << "\n" << dump();
    EXPECT_EQ(screen().cursorRow(), c.cursorRow) << c.script;
    EXPECT_EQ(text(6, 19, 4), c.listed) << c.script;
  }
}

TEST_F(FundEntry, ALoadedFundShowsItsRatesAndDamagedValuesAsText) {
  writeFund4();
  runUntilWaiting("\"4\" F1");
  expectRows(4,
             {"╔══════ Beitragssätze ═════╗", "║Krankenver. G %:     12.50║",
              "║Krankenver. H %:      0.00║"},
             49);
  EXPECT_EQ(text(5, 14, 29), "Krankenversicher. :9E+99     ");
  EXPECT_EQ(text(50, 16, 29), "Umlage wird immer auf Kasse  ");
  EXPECT_EQ(attr(50, 16), 23);
  EXPECT_EQ(attr(66, 5), 48);
  EXPECT_EQ(attr(4, 13), 26);
  EXPECT_EQ(attr(4, 4), 26);
  EXPECT_EQ(attr(17, 6), 48);  // the loaded address
  EXPECT_EQ(text(4, 13, 31), "╔══ Bemessungsgrenzen Monat ══╗");
  EXPECT_EQ(text(49, 13, 31), "╔════════ Umlagesätze ════════╗");
  EXPECT_EQ(text(50, 17, 29), "Nr.1 (muß AOK sein ) gebucht.");
  EXPECT_EQ(attr(78, 16), 23);
  // The company number is shown again in its own colours once left.
  runUntilWaiting("\"4\" Enter Enter Enter Enter Enter \"1\" Enter");
  EXPECT_EQ(text(17, 10, 2), "1 ");
  EXPECT_EQ(attr(17, 10), 74);
}

}  // namespace
}  // namespace vendrax
