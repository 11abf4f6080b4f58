/*
 * Runs the password gate on scripted keys, then checks the hash functions on their own.
 * KeyScriptExhausted means that the gate was still waiting for a key, so the tests use it to stop
 * in mid-entry and look at the window. A pass returns normally and leaves only stars in the run
 * state, while Esc throws ProgramExit.
 */
#include "shell/password_gate.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "session/run_state.h"
#include "shell/settings.h"
#include "support/screen_test.h"
#include "ui/screen.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {
namespace {

class PasswordGate : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setupDialogColours();
    resetSessionState();
  }
  void TearDown() override {
    resetSessionState();
    ScreenTest::TearDown();
  }
  void setPassword(std::string_view password) {
    // Normalised before hashing, so "Abc" is stored as the hash of "abc" and typed letters match
    // in either case.
    state.settings.passwordHash = hashPassword(normalisePassword(password), true);
  }

  RunState state;
};

TEST_F(PasswordGate, AcceptsAtTheLastLetterInAnyCaseWithoutEnter) {
  setPassword("Abc");
  printAt(20, 10, "under the gate", 7);
  screen().type("\"aBC\" Enter");
  passwordGate(state);
  // Three of the four scripted keys: the gate returns at the matching "C" and leaves Enter unread.
  EXPECT_EQ(screen().keysRead(), 3);
  // Passed, but the password itself is not kept.
  EXPECT_EQ(state.enteredPassword, "***");
  EXPECT_EQ(text(20, 10, 14), "under the gate");
  EXPECT_EQ(windowStackDepth(), 0);
}

TEST_F(PasswordGate, AWrongEntryTakesNineKeysThenStartsAgain) {
  setPassword("abc");
  // Backspace and a function key count like letters: x, Backspace, F1 (two
  // characters), five letters = nine characters.
  screen().type("\"x\" Backspace F1 \"abcde\"");
  EXPECT_THROW(passwordGate(state), KeyScriptExhausted);
  // The password field starts at column 34, after the 12 characters of its label at column 22;
  // eight underscores and no star mean an empty entry.
  EXPECT_EQ(text(34, 14, 8), "________") << "window drawn anew:\n" << dump();

  screen().type("\"abc\"");
  passwordGate(state);
  EXPECT_EQ(state.enteredPassword, "***");
}

TEST_F(PasswordGate, ShowsTheWindowAndOneStarPerCharacter) {
  setPassword("abc");
  screen().type("\"ab\"");
  EXPECT_THROW(passwordGate(state), KeyScriptExhausted);
  EXPECT_EQ(text(20, 10, 42), "╔═══════════ Eingabe Paßwort ════════════╗") << dump();
  // 74 is 4 * 16 + 10: background 4, foreground 10.
  EXPECT_EQ(attr(20, 10), 74);
  EXPECT_EQ(text(22, 12, 37), "Sie müßen zuerst Ihr Paßwort eingeben");
  // Two stars and six underscores: the field keeps its eight places as it fills.
  EXPECT_EQ(text(22, 14, 20), "Ihr Paßwort:**______");
  EXPECT_EQ(text(22, 16, 30), "       Esc = zurück zum System");
  EXPECT_EQ(attr(22, 16), 112);
}

TEST_F(PasswordGate, EscEndsTheProgramWhereverItComesInTheKeysTypedAhead) {
  // In the last case nine of the twelve letters use up the first attempt and three go into the
  // second, so Esc comes as its fourth key.
  setPassword("abc");
  // First key, within an entry, after a full wrong entry (ninth key), and
  // in the second attempt after a burst.
  for (const char* keys : {"Esc", "\"a\" Esc", "\"xxxxxxxx\" Esc", "\"xxxxxxxxxxxx\" Esc"}) {
    screen().type(keys);
    EXPECT_THROW(passwordGate(state), ProgramExit) << keys;
    // Esc is the last key of each script, so this shows that it was read and not left over.
    EXPECT_TRUE(screen().scriptDone()) << keys;
    EXPECT_EQ(state.enteredPassword, "") << keys;
  }
}

TEST_F(PasswordGate, EmptyPasswordPassesWithoutReadingAKey) {
  // An empty hash means that no password is set; nothing is typed here, as the gate must return
  // without asking.
  state.settings.passwordHash.clear();
  passwordGate(state);
  EXPECT_EQ(screen().keysRead(), 0);
  EXPECT_EQ(state.enteredPassword, "");
  EXPECT_EQ(windowStackDepth(), 0);
}

TEST_F(PasswordGate, UmlautsAreComparedAsTheyAre) {
  setPassword("ä"_cp);
  // "Ä" does not match "ä": the entry goes on to nine keys, then "ä" alone
  // is accepted.
  screen().type("\"Ä12345678ä\"");
  passwordGate(state);
  // "Ä12345678" makes the nine wrong characters; the tenth key starts a new attempt and matches at
  // once.
  EXPECT_EQ(screen().keysRead(), 10);
  EXPECT_EQ(state.enteredPassword, "*");
}

TEST(PasswordHash, StoresNoClearTextAndComparesLoweredLettersOnly) {
  const std::string hash = hashPassword(normalisePassword("GeHeim"), true);
  EXPECT_EQ(hash.find("geheim"), std::string::npos);
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(passwordMatches(hash, normalisePassword("GEHEIM")));
  EXPECT_FALSE(passwordMatches(hash, normalisePassword("geheim1")));
  // \x8E is "Ä" in code page 437; only A to Z are lowered, so it stays.
  EXPECT_EQ(normalisePassword("AZ\x8E"), "az\x8E");
}

TEST(PasswordHash, WipingOverwritesAllTheMemoryOfTheText) {
  std::string secret = "geheim";
  // Makes the capacity larger than the six letters, so that the check also covers bytes behind the
  // text.
  secret.reserve(40);
  const char* buffer = secret.data();
  const std::size_t capacity = secret.capacity();
  wipePassword(secret);
  EXPECT_TRUE(secret.empty());
  // The same buffer as before: the text was overwritten in place, and the old pointer may still be
  // read below.
  EXPECT_EQ(secret.data(), buffer);
  EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0'));
}

TEST(PasswordHash, AcceptsOnlyArgon2idHashesUpToTheProgramsCost) {
  const std::string cheap = hashPassword("abc", true);
  EXPECT_TRUE(isAcceptedPasswordHash(cheap));
  // Salt and hash of the cheap one, with other parameters in front.
  const std::string tail = cheap.substr(cheap.find('$', cheap.find("p=")));
  // The highest cost accepted: m=65536, t=2 and p=1 together.
  EXPECT_TRUE(isAcceptedPasswordHash("$argon2id$v=19$m=65536,t=2,p=1" + tail));
  // Each string breaks one rule: a parameter just or far above its limit, a zero pass count, a
  // number too long for 64 bits, another Argon2 variant, a missing or shortened tail, or plain
  // text. The entry with t=1 shows that a low pass count does not make up for too much memory.
  for (const std::string& bad : {
           "$argon2id$v=19$m=65536,t=4294967295,p=1" + tail,
           "$argon2id$v=19$m=65536,t=3,p=1" + tail,
           "$argon2id$v=19$m=65537,t=2,p=1" + tail,
           "$argon2id$v=19$m=4294967295,t=1,p=1" + tail,
           "$argon2id$v=19$m=65536,t=2,p=2" + tail,
           "$argon2id$v=19$m=65536,t=0,p=1" + tail,
           "$argon2id$v=19$m=65536,t=99999999999999999999999,p=1" + tail,
           "$argon2i$v=19$m=65536,t=2,p=1" + tail,
           std::string("$argon2id$v=19$m=65536,t=2,p=1$"),
           cheap.substr(0, cheap.size() - 5),
           std::string("geheim"),
       }) {
    EXPECT_FALSE(isAcceptedPasswordHash(bad)) << bad;
  }
}

}  // namespace
}  // namespace vendrax
