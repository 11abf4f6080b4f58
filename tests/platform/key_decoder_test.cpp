#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace vendrax {
namespace {

std::vector<std::string> decode(const std::string& bytes) {
  KeyDecoder d;
  for (char c : bytes) d.feed(static_cast<unsigned char>(c));
  d.flush();
  std::vector<std::string> keys;
  while (d.hasKey()) keys.push_back(d.takeKey());
  return keys;
}

std::vector<std::string> names(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(keyName(k));
  return out;
}

struct Case {
  std::string bytes;
  std::vector<std::string> keys;
};

// Every form a terminal family sends for the keys the program knows.
TEST(KeyDecoder, DecodesTheSequencesOfTheTerminalFamilies) {
  const std::vector<Case> cases = {
      {"\x1bOP", {keyF[1]}},
      {"\x1b[11~", {keyF[1]}},
      {"\x1b[[A", {keyF[1]}},
      {"\x1bOS", {keyF[4]}},
      {"\x1b[[E", {keyF[5]}},
      {"\x1b[15~", {keyF[5]}},
      {"\x1b[17~", {keyF[6]}},
      {"\x1b[21~", {keyF[10]}},
      {"\x1b[A", {keyUp}},
      {"\x1bOA", {keyUp}},
      {"\x1b[B", {keyDown}},
      {"\x1b[C", {keyRight}},
      {"\x1b[1;2D", {keyLeft}},
      {"\x1b[H", {keyHome}},
      {"\x1bOH", {keyHome}},
      {"\x1b[1~", {keyHome}},
      {"\x1b[7~", {keyHome}},
      {"\x1b[F", {keyEnd}},
      {"\x1b[4~", {keyEnd}},
      {"\x1b[8~", {keyEnd}},
      {"\x1b[5~", {keyPgUp}},
      {"\x1b[6~", {keyPgDn}},
      {"\x1b[2~", {keyIns}},
      {"\x1b[3~", {keyDel}},
      {"\x1b[2$", {keyIns}},
      {"\x1b[1;5D", {keyCtrlLeft}},
      {"\x1bOd", {keyCtrlLeft}},
      {"\x1b[1;5C", {keyCtrlRight}},
      {"\x1bOc", {keyCtrlRight}},
      {"\x1b[1;5H", {keyCtrlHome}},
      {"\x1b[7^", {keyCtrlHome}},
      {"\x1b[1;5F", {keyCtrlEnd}},
      {"\x1b[5;5~", {keyCtrlPgUp}},
      {"\x1b[5^", {keyCtrlPgUp}},
      {"\x1b[6;5~", {keyCtrlPgDn}},
      {"\x1b[6^", {keyCtrlPgDn}},
      {"\x1bx", {keyAltX}},
      {"\x1bX", {keyAltX}},
      {"\x1b[27;3;120~", {keyAltX}},
      {"\x1b[120;3u", {keyAltX}},
      {"\n", {keyCtrlEnter}},
      {"\x1b[13;5u", {keyCtrlEnter}},
      {"\x1b[27;5;13~", {keyCtrlEnter}},
      {"\r", {keyEnter}},
      {"\x1bOM", {keyEnter}},
      {"\x7f", {keyBackspace}},
      {"\b", {keyBackspace}},
      {"\t", {keyTab}},
      {"\x13\x19\x10", {keyCtrlS, keyCtrlY, keyCtrlP}},
      {"\x1b", {keyEsc}},
      {"\x1b\x1b", {keyEsc, keyEsc}},
      {"\x1b\x1b[A", {keyEsc, keyUp}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(decode(c.bytes)), names(c.keys)) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, TurnsUtf8IntoCodePage437AndDropsWhatHasNoForm) {
  const std::vector<Case> cases = {
      {"a\xc3\xb6z", {"a", "\x94", "z"}},  // ö
      {"\xc3\x9f", {"\xe1"}},              // ß
      {"\xc2\xa7", {"\x15"}},              // § is code 21
      {"\xe2\x95\x94", {"\xc9"}},          // ╔
      {"a\xe2\x82\xac"
       "b",
       {"a", "b"}},  // € has no code-page-437 form
      {"\xff"
       "a\xfe",
       {"a"}},  // bytes that never occur in UTF-8
      {"\x80\xbf"
       "a",
       {"a"}},               // stray continuation bytes
      {"\xc3(", {"("}},      // a broken-off character
      {"\xc0\xaf", {}},      // overlong "/"
      {"\xed\xa0\x80", {}},  // surrogate
      {"\xe2\x94", {}},      // cut short by the pause
      {"\xc2\x85", {}},      // a C1 control
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, DropsUnknownSequencesWholeWithoutSideEffects) {
  const std::vector<std::string> unknown = {
      "\x1b[99~",
      "\x1b[1;3D",      // Alt+Left
      "\x1b[1;5A",      // Ctrl+Up
      "\x1b[23~",       // F11
      "\x1b[11;2~",     // Shift+F1
      "\x1b[<0;10;5M",  // a mouse report
      "\x1b[M !!",      // a mouse report, old encoding
      "\x1b[?1;2c",     // a device attribute reply
      "\x1b[I",         // focus in
      "\x1b[Z",         // Shift+Tab
      "\x1bOz",         // unknown keypad key
      "\x1b"
      "a",             // Alt+a
      "\x1b\xc3\xb6",  // Alt+ö
      "\x1b[" + std::string(100, '1') + "~",
      "\x1b[1;2;3;4;5;6;7D",
      std::string(1, '\0'),  // Ctrl+Space
  };
  for (const auto& seq : unknown) {
    EXPECT_EQ(names(decode("<" + seq + ">")), (std::vector<std::string>{"'<'", "'>'"}))
        << testing::PrintToString(seq);
  }
  // A sequence broken off by the next one or by a control byte is dropped,
  // and what broke it off is taken as usual.
  EXPECT_EQ(decode("\x1b[1\x1b[A"), std::vector<std::string>{keyUp});
  EXPECT_EQ(decode("\x1b[1\r"), std::vector<std::string>{keyEnter});
  // Unfinished at the pause: nothing.
  EXPECT_EQ(decode("\x1b[1;5"), std::vector<std::string>{});
}

TEST(KeyDecoder, ReportsWhatIsPendingAndEndsItForKeysFromTheLibrary) {
  KeyDecoder d;
  d.feed(0x1b);
  EXPECT_TRUE(d.escapePending());
  EXPECT_FALSE(d.sequencePending());
  EXPECT_FALSE(d.hasKey());
  d.feedKey(keyF[1]);  // Esc, then F1 recognised upstream
  EXPECT_EQ(d.takeKey(), keyEsc);
  EXPECT_EQ(d.takeKey(), keyF[1]);

  for (const char* start : {"\x1b[", "\x1b[1;", "\x1bO", "\xc3", "\xe2\x94"}) {
    for (const char* p = start; *p; ++p) d.feed(static_cast<unsigned char>(*p));
    EXPECT_TRUE(d.sequencePending()) << testing::PrintToString(std::string(start));
    d.feedKey("");  // a key without use ends the partial sequence, silently
    EXPECT_FALSE(d.sequencePending());
    EXPECT_FALSE(d.hasKey());
  }
}

}  // namespace
}  // namespace vendrax
