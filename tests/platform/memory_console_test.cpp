/*
 * Checks the scripted console that supplies keys and mouse reports to the program under test. A
 * script is parsed into key codes, type and pushMouse queue their input in one sequence, and
 * readKey hands it out in that order. keyName turns codes into readable names, and the names of
 * the special keys listed here must parse back to the same codes.
 */
#include "platform/memory_console.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/keys.h"

namespace vendrax {
namespace {

TEST(KeyScript, ParsesTextNamesAndControlLetters) {
  // Quoted text gives one key per character, so "aö" becomes "a" and the single byte 0x94. Outside
  // quotes a whole token is one key.
  const auto keys = parseKeyScript("\"aö\" F10 Down Esc Ctrl+Y CtrlPgDn AltX");
  const std::vector<std::string> expected = {"a",    "\x94",   keyF[10],    keyDown,
                                             keyEsc, keyCtrlY, keyCtrlPgDn, keyAltX};
  EXPECT_EQ(keys, expected);
}

TEST(KeyScript, ReadsBackEveryNameThatKeyNameGives) {
  const std::vector<std::string> named = {
      keyEsc,     keyEnter,    keyBackspace, keyTab,      keyCtrlEnter, keyUp,
      keyDown,    keyLeft,     keyRight,     keyHome,     keyEnd,       keyPgUp,
      keyPgDn,    keyIns,      keyDel,       keyCtrlLeft, keyCtrlRight, keyCtrlHome,
      keyCtrlEnd, keyCtrlPgUp, keyCtrlPgDn,  keyAltX,     keyF[1],      keyF[10]};
  for (const auto& key : named) {
    EXPECT_EQ(parseKeyScript(keyName(key)), std::vector<std::string>{key}) << keyName(key);
  }
}

TEST(KeyScript, RejectsUnknownTokens) {
  EXPECT_THROW(parseKeyScript("F11"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("F0"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("Ctrl+1"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("\"open"), std::invalid_argument);
}

TEST(MemoryConsole, HandsOutKeysAndMouseReportsThenFailsWhenExhausted) {
  MemoryConsole c(false, true);
  c.type("\"x\"");
  c.pushMouse({10, 5, 1});
  c.type("Enter");
  EXPECT_EQ(c.readKey(100), "x");
  // An empty key announces the queued mouse report, which mouseState then holds. Enter was typed
  // after the report, so it comes with the next read.
  EXPECT_EQ(c.readKey(100), "");
  EXPECT_EQ(c.mouseState(), (MouseState{10, 5, 1}));
  EXPECT_EQ(c.readKey(100), keyEnter);
  EXPECT_THROW(c.readKey(100), KeyScriptExhausted);
}

TEST(KeyName, NamesKeysReadably) {
  EXPECT_EQ(keyName(keyF[1]), "F1");
  EXPECT_EQ(keyName(keyCtrlLeft), "CtrlLeft");
  EXPECT_EQ(keyName("a"), "'a'");
  EXPECT_EQ(keyName("\x94"), "0x94");
  EXPECT_EQ(keyName(keyCtrlT), "CtrlT");
}

}  // namespace
}  // namespace vendrax
