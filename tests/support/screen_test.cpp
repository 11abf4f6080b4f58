/*
 * Puts a test on an in-memory console and reads the cells back as text and attributes. SetUp
 * installs the console and turns on the check that windows restore what they covered; TearDown
 * reports a recorded fault as a test failure before it detaches the console.
 */
#include "support/screen_test.h"

#include "platform/cp437.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax::test {

void ScreenTest::SetUp() {
  useConsole(false);
  setRestoreCheck(true);
}

void ScreenTest::TearDown() {
  if (const std::string fault = takeRestoreFault(); !fault.empty()) {
    ADD_FAILURE() << "a window did not put back what it covered: " << fault;
  }
  setRestoreCheck(false);
  setConsole(nullptr);
}

void ScreenTest::useConsole(bool monochrome, bool mouse) {
  console_ = std::make_unique<MemoryConsole>(monochrome, mouse);
  setConsole(console_.get());
  initScreen();
  setColour(7, 0);
}

std::string ScreenTest::row(int r) const {
  return console_->textRow(r);
}

std::string ScreenTest::text(int col, int row, int width) const {
  std::string bytes;
  for (int c = col; c < col + width; ++c) bytes += static_cast<char>(console_->cell(c, row).ch);
  return cp437ToUtf8(bytes);
}

int ScreenTest::attr(int col, int row) const {
  return console_->cell(col, row).attr;
}

std::string ScreenTest::dump() const {
  std::string out;
  int r = 1;
  for (const auto& line : console_->textRows()) {
    // Rows count from 1, and numbers below 10 are padded so that the bars line up.
    out += (r < 10 ? " " : "") + std::to_string(r) + "|" + line + "|\n";
    ++r;
  }
  return out;
}

void ScreenTest::expectRows(int firstRow, const std::vector<std::string>& expected, int col) const {
  // Mismatches are gathered first, so one failure shows all wrong rows and the screen just once.
  bool same = true;
  std::string diff;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int r = firstRow + static_cast<int>(i);
    // Counted in CP437, where one byte is one cell; a box-drawing character takes three bytes in
    // UTF-8.
    const int width = static_cast<int>(utf8ToCp437(expected[i]).size());
    const std::string actual = text(col, r, width);
    if (actual != expected[i]) {
      same = false;
      diff += "row " + std::to_string(r) + ": expected |" + expected[i] + "|\n        got |" +
              actual + "|\n";
    }
  }
  EXPECT_TRUE(same) << diff << dump();
}

}  // namespace vendrax::test
