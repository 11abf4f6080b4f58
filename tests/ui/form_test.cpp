#include "ui/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/screen_test.h"
#include "ui/charsets.h"

namespace vendrax {
namespace {

class Form : public test::ScreenTest {
 protected:
  // Three fields of 5 characters on rows 5, 6 and 7.
  std::vector<FormField> fields() const {
    std::vector<FormField> f(3);
    for (int i = 0; i < 3; ++i) {
      FormField& field = f[static_cast<std::size_t>(i)];
      field.col = 10;
      field.row = 5 + i;
      field.length = 5;
      field.allowed = std::string(charsAll);
      field.text = "v" + std::to_string(i);
    }
    return f;
  }
};

TEST_F(Form, MovesBetweenFieldsAndHandsBackOtherExitKeys) {
  struct Case {
    const char* script;
    bool upReturns;
    std::size_t current;
    std::string key;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"\"a\" Enter \"b\" Down \"c\" Enter", false, 3, keyEnter, {"a", "b", "c"}},
      {"Enter Enter Up \"x\" F10", false, 1, keyF[10], {"v0", "x", "v2"}},
      {"Up Up \"y\" Esc", false, 0, keyEsc, {"y", "v1", "v2"}},
      {"Enter Up Up", true, 0, keyUp, {"v0", "v1", "v2"}},
  };
  for (const Case& c : cases) {
    auto f = fields();
    std::size_t current = 0;
    screen().type(c.script);
    FormHooks hooks;
    hooks.returnUpOnFirst = c.upReturns;
    const std::string key = editForm(f, current, keyEsc + keyF[10], hooks);
    EXPECT_TRUE(screen().scriptDone()) << c.script;
    EXPECT_EQ(key, c.key) << c.script;
    EXPECT_EQ(current, c.current) << c.script;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f[i].text, c.texts[i]) << c.script;
  }
}

TEST_F(Form, AFailedCheckEditsTheSameFieldAgainWhateverTheKey) {
  auto f = fields();
  std::vector<std::size_t> entered;
  FormHooks hooks;
  hooks.enter = [&](std::size_t i) { entered.push_back(i); };
  // The middle field must not stay empty; Esc does not leave it either.
  hooks.leave = [&](std::size_t i, const std::string&) { return i != 1 || !f[1].text.empty(); };
  std::size_t current = 0;
  screen().type("Enter Ctrl+Y Esc Ctrl+Y Enter \"z\" Esc");
  EXPECT_EQ(editForm(f, current, keyEsc, hooks), keyEsc);
  EXPECT_EQ(current, 1u);
  EXPECT_EQ(f[1].text, "z");
  EXPECT_EQ(entered, (std::vector<std::size_t>{0, 1, 1, 1}));
}

TEST_F(Form, KeysOfItsOwnAndOneSharedStateForAllFields) {
  const FormKeys keys{
      .moves = {{keyEnter, FieldMove::next, true},
                {keyDown, FieldMove::next},
                {keyCtrlHome, FieldMove::first},
                {keyCtrlEnd, FieldMove::last},
                {keyCtrlY, FieldMove::same}},
      .leaveAfterLast = false,
  };
  struct Case {
    const char* script;
    std::size_t current;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      // Typing never clears a field; Down keeps the cursor position (past
      // the end of a shorter text), Enter starts the next field at its
      // first one.
      {"End \"a\" Down \"b\" Enter \"c\" Esc", 2, {"v0a", "v1 b", "cv2"}},
      // Enter on the last field stays there; Ctrl+Home and Ctrl+End jump,
      // keeping the cursor position.
      {"CtrlEnd Enter Enter \"x\" CtrlHome \"y\" Esc", 0, {"vy0", "v1", "xv2"}},
      // Ctrl+Y empties the field and stays on it.
      {"Down Ctrl+Y \"z\" Esc", 1, {"v0", "z", "v2"}},
  };
  for (const Case& c : cases) {
    auto f = fields();
    FieldState shared{.cursorPos = 1, .started = true, .overwrite = false};
    FormHooks hooks;
    hooks.shared = &shared;
    std::size_t current = 0;
    screen().type(c.script);
    EXPECT_EQ(editForm(f, current, keyEsc, hooks, keys), keyEsc) << c.script;
    EXPECT_TRUE(screen().scriptDone()) << c.script;
    EXPECT_EQ(current, c.current) << c.script;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f[i].text, c.texts[i]) << c.script;
  }
}

}  // namespace
}  // namespace vendrax
