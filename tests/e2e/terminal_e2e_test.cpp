#include <gtest/gtest.h>

#include "e2e/pty_terminal.h"

namespace vendrax::e2e {
namespace {

TEST(Terminal, Smoke) {
  PtyTerminal t({KEY_ECHO_PATH}, {});
  ASSERT_TRUE(t.waitForText("Tastenprobe")) << t.screenText();
  t.send("\x1bOP\x1b[1;5D\x1bOH\x1b[6;5~\x1bx\xc3\xb6");
  t.settle(300);
  std::cout << t.screenText();
  t.send("\x1b");
  EXPECT_EQ(t.waitExit(), 0);
}

}  // namespace
}  // namespace vendrax::e2e
