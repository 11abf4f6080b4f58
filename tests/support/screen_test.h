// A test fixture with a fresh in-memory console and the toolkit started on
// it, plus readable screen assertions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/memory_console.h"

namespace vendrax::test {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the console (e.g. by a monochrome one) and starts the toolkit.
  void useConsole(bool monochrome, bool mouse = false);

  MemoryConsole& screen() { return *console_; }
  // Row text (UTF-8), or columns from..to of it.
  std::string row(int r) const;
  std::string text(int col, int row, int width) const;
  int attr(int col, int row) const;
  // The whole screen, for failure messages.
  std::string dump() const;
  // Compares rows firstRow, firstRow + 1, ... (UTF-8, from column col, as
  // wide as each expected line) and prints the whole screen on a mismatch.
  void expectRows(int firstRow, const std::vector<std::string>& expected, int col = 1) const;

 private:
  std::unique_ptr<MemoryConsole> console_;
};

}  // namespace vendrax::test
