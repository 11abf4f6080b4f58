#include "ui/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "support/screen_test.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

using test::ScreenTest;

constexpr int background = 48;

class Menu : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setupMenuColours();
    drawBackground();
  }
  void drawBackground() {
    printAt(1, 1, bar, 120);
    for (int r = 2; r <= screenRows; ++r) printAt(1, r, std::string(80, '.'), background);
  }
  // Runs the menu on the keys of script, which must all be used.
  std::string choose(std::string_view script) {
    screen().type(script);
    menu = 4;
    item = 3;
    const std::string key = pullDownMenu(bar, items, menu, item, keyEsc + keyF[1]);
    EXPECT_TRUE(screen().scriptDone()) << "keys left after the menu ended: " << script;
    return key;
  }
  // Shows the menu as far as script takes it and leaves it open.
  void openWith(std::string_view script) {
    screen().type(script);
    EXPECT_THROW(pullDownMenu(bar, items, menu, item, keyEsc + keyF[1]), KeyScriptExhausted);
  }

  // The main menu of the program.
  const std::string bar =
      padRight("    Lohnabrechnung    Arbeitnehmer    Krankenkasse     Mandant  Dienste", 80);
  const std::array<std::string, 5> items = {
      "Lohnabrechnung drucken     #Kassenmeldung drucken #-#Lohnkonto drucken #",
      std::string("Persönliche Daten #Zugehörigkeit Kasse #Berechnungs-Grundlagen#"
                  "sonstige Zulagen/Abzüge#-#Liste Arbeitnehmer drucken#"_cp),
      std::string("Erfassen/Ändern Daten    #-#Liste Kassen drucken#"_cp),
      std::string("Auswählen #Erfassen/ändern #"_cp),
      std::string("Sichern#Jahr löschen#"_cp),
  };
  int menu = 0;
  int item = 0;
};

TEST_F(Menu, OpensMenuOneWithItemOneHighlighted) {
  menu = 4;
  item = 3;
  openWith("");
  // x = 5 - 3 = 2, width 27 + 6 = 33, height 4 + 2 = 6.
  // clang-format off
  const std::string expected[] = {
      ".╓───────────────────────────────╖.",
      ".║  Lohnabrechnung drucken       ║.",
      ".║  Kassenmeldung drucken        ║.",
      ".╟───────────────────────────────╢.",
      ".║  Lohnkonto drucken            ║.",
      ".╙───────────────────────────────╜.",
      "...................................",
  };
  // clang-format on
  for (int i = 0; i < 7; ++i) EXPECT_EQ(text(1, 2 + i, 35), expected[i]) << dump();
  EXPECT_EQ(windowStackDepth(), 1);
  // Title with a blank either side highlighted; the rest of the bar plain.
  EXPECT_EQ(attr(3, 1), menuBarAttr());
  for (int c = 4; c <= 19; ++c) EXPECT_EQ(attr(c, 1), menuBarHighlightAttr()) << "col " << c;
  EXPECT_EQ(attr(20, 1), menuBarAttr());
  EXPECT_EQ(attr(60, 1), menuBarAttr());
  // Item bar of item 1 across the inside; frame and separator in the frame colour.
  for (int c = 3; c <= 33; ++c) EXPECT_EQ(attr(c, 3), menuHighlightAttr()) << "col " << c;
  EXPECT_EQ(attr(5, 4), menuItemAttr());
  EXPECT_EQ(attr(2, 3), menuFrameAttr());
  EXPECT_EQ(attr(10, 5), menuFrameAttr());
  // Shadow: column 35 rows 3..8 and row 8 columns 3..35.
  EXPECT_EQ(attr(35, 2), background);
  EXPECT_EQ(attr(35, 3), background & 15);
  EXPECT_EQ(attr(3, 8), background & 15);
  EXPECT_EQ(attr(2, 8), background);
}

TEST_F(Menu, LastMenuOfTheMainMenuEndsWithItsShadowInColumn80) {
  openWith("Left");
  // "Dienste" at column 65: x = 62, width 18, height 4.
  EXPECT_EQ(text(61, 2, 20), ".╓────────────────╖.") << dump();
  EXPECT_EQ(text(61, 3, 20), ".║  Sichern       ║.") << dump();
  EXPECT_EQ(text(61, 4, 20), ".║  Jahr löschen  ║.") << dump();
  EXPECT_EQ(text(61, 5, 20), ".╙────────────────╜.") << dump();
  EXPECT_EQ(attr(80, 2), background);
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(attr(80, r), background & 15) << "row " << r;
  EXPECT_EQ(attr(63, 6), background & 15);
  // Menu 1 is gone and its title plain again; "Dienste" is highlighted.
  EXPECT_EQ(text(1, 3, 36), std::string(36, '.')) << dump();
  EXPECT_EQ(attr(10, 1), menuBarAttr());
  for (int c = 64; c <= 72; ++c) EXPECT_EQ(attr(c, 1), menuBarHighlightAttr()) << "col " << c;
  EXPECT_EQ(windowStackDepth(), 1);
}

TEST_F(Menu, ChoicesByCursorKeysHotKeysAndExitKeys) {
  struct Case {
    const char* script;
    std::string key;
    int menu, item;
  };
  const Case cases[] = {
      {"Enter", keyEnter, 1, 1},
      {"Down Down Enter", keyEnter, 1, 3},  // the separator is skipped and not counted
      {"Up Enter", keyEnter, 1, 3},         // wraps to the last item
      {"Up Up Enter", keyEnter, 1, 2},
      {"Down Down Down Enter", keyEnter, 1, 1},
      {"Right Down Down Down Down Enter", keyEnter, 2, 5},
      {"Left Enter", keyEnter, 5, 1},
      {"Right Right Right Right Right Enter", keyEnter, 1, 1},  // wraps to menu 1
      {"\"k\"", keyEnter, 1, 2},                                // item hot key
      {"\"K\" Enter", keyEnter, 3, 1},                          // menu hot key
      {"\"K\" \"l\"", keyEnter, 3, 2},
      {"\"D\" \"j\"", keyEnter, 5, 2},
      {"\"A\" \"p\"", keyEnter, 2, 1},
      {"\"a\" \"x\" PgDn Enter", keyEnter, 1, 1},  // keys without meaning
      {"\"-\"", keyEnter, 1, 2},                   // the item before the separator
      {"\";\"", ";", 1, 1},                        // second byte of F1
      {"Down Esc", keyEsc, 1, 2},
      {"Right Down F1", keyF[1], 2, 2},
  };
  for (const Case& c : cases) {
    drawBackground();
    const std::string key = choose(c.script);
    EXPECT_EQ(keyName(key), keyName(c.key)) << c.script;
    EXPECT_EQ(menu, c.menu) << c.script;
    EXPECT_EQ(item, c.item) << c.script;
    EXPECT_EQ(windowStackDepth(), 0) << c.script;
  }
}

// Two titles or two items with the same first letter: the letter takes the
// first of them.
TEST_F(Menu, AHotKeyTakesTheFirstTitleOrItemWithItsLetter) {
  const std::string twins = padRight("  Abc  Axy  Bcd", 80);
  const std::array<std::string, 3> lists = {"eins#zwei#", "drei#vier#", "fuenf#"};
  const struct {
    const char* script;
    int menu, item;
  } cases[] = {
      {"Right \"A\" Enter", 1, 1},
      {"\"B\" \"A\" Down Enter", 1, 2},
      {"Right \"v\"", 2, 2},
  };
  for (const auto& c : cases) {
    screen().type(c.script);
    EXPECT_EQ(pullDownMenu(twins, lists, menu, item, keyEsc), keyEnter) << c.script;
    EXPECT_EQ(menu, c.menu) << c.script;
    EXPECT_EQ(item, c.item) << c.script;
  }
  // Within a pull-down: "l" in the payroll menu is its first item, not
  // "Lohnkonto drucken".
  EXPECT_EQ(choose("\"l\""), keyEnter);
  EXPECT_EQ(item, 1);
}

TEST_F(Menu, ClosingRestoresTheScreenAndLeavesThePlainBar) {
  const auto before = screen().cells();
  choose("Right Right Down Left Esc");
  for (int r = 2; r <= screenRows; ++r) {
    for (int c = 1; c <= screenCols; ++c) {
      ASSERT_EQ(screen().cell(c, r),
                before[static_cast<std::size_t>((r - 1) * screenCols + (c - 1))])
          << "cell " << c << "," << r << "\n"
          << dump();
    }
  }
  EXPECT_EQ(row(1), bar);
  for (int c = 1; c <= screenCols; ++c) EXPECT_EQ(attr(c, 1), menuBarAttr()) << "col " << c;
}

TEST_F(Menu, MouseMovesSwitchMenusAndTheLeftButtonChooses) {
  useConsole(false, true);
  drawBackground();
  screen().pushMouse({40, 12, 0});
  screen().readKey(0);
  screen().pushMouse({42, 12, 0});  // two cells right: next menu
  screen().pushMouse({42, 13, 0});  // one cell down: too little for a key
  screen().pushMouse({42, 13, 1});
  const std::string key = pullDownMenu(bar, items, menu, item, keyEsc + keyF[1]);
  EXPECT_EQ(key, keyEnter);
  EXPECT_EQ(menu, 2);
  EXPECT_EQ(item, 1);
}

TEST_F(Menu, ColoursForColourAndMonochromeAndSettersReturnThePrevious) {
  // bar, selected title, frame, items, selected item, style.
  const auto current = [] {
    return std::vector<int>{menuBarAttr(),  menuBarHighlightAttr(), menuFrameAttr(),
                            menuItemAttr(), menuHighlightAttr(),    menuStyle()};
  };
  EXPECT_EQ(current(), (std::vector<int>{112, 7, 116, 112, 7, 1}));
  useConsole(true);
  setupMenuColours();
  EXPECT_EQ(current(), (std::vector<int>{112, 7, 112, 112, 7, 1}));
  EXPECT_EQ(setMenuFrameAttr(64), 112);
  EXPECT_EQ(setMenuFrameAttr(112), 64);
  EXPECT_EQ(setMenuStyle(4), 1);
  EXPECT_EQ(menuStyle(), 4);
  EXPECT_EQ(setMenuStyle(1), 4);
  useConsole(false);
  setupMenuColours();
}

}  // namespace
}  // namespace vendrax
