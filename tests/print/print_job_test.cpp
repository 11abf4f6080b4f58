/*
 * Checks the bytes that a PrintJob builds up. One test runs a table of small writes, each on a job
 * of its own, and compares the whole stream, opening code included; the other follows the column
 * and the line width while text, condensed print and a line end change them.
 */
#include "print/print_job.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vendrax {
namespace {

TEST(PrintJob, PositionsWrapsAndControlCodes) {
  const struct {
    const char* what;
    std::function<void(PrintJob&)> write;
    std::string stream;  // after the leading code 18
  } cases[] = {
      {"tab forward", [](PrintJob& j) { j.text("ab"), j.tab(5), j.text("c"); }, "ab  c"},
      {"tab to the position", [](PrintJob& j) { j.text("abcd"), j.tab(5), j.text("e"); }, "abcde"},
      {"tab behind the position goes to the next line",
       [](PrintJob& j) { j.text("abcdef"), j.tab(3), j.text("x"); }, "abcdef\r\n  x"},
      {"blanks", [](PrintJob& j) { j.text("a"), j.blanks(3), j.text("b"); }, "a   b"},
      {"80 characters fill one line", [](PrintJob& j) { j.line(std::string(80, '=')); },
       std::string(80, '=') + "\r\n"},
      {"the 81st continues on the next line", [](PrintJob& j) { j.text(std::string(81, 'x')); },
       std::string(80, 'x') + "\r\nx"},
      {"condensed print is 130 wide",
       [](PrintJob& j) { j.condensedPrint(), j.text(std::string(131, 'x')); },
       "\x0f" + std::string(130, 'x') + "\r\nx"},
      {"control codes take no column",
       [](PrintJob& j) { j.doubleWidth(), j.text("T"), j.tab(3), j.text("x"), j.formFeed(); },
       "\x0eT x\x0c"},
      {"back to normal print", [](PrintJob& j) { j.condensedPrint(), j.normalPrint(); },
       "\x0f\x12"},
      {"numbers through pictures",
       [](PrintJob& j) { j.number("###", " 7"), j.number("##.#", 12.85f), j.unformatted(12.5f); },
       "  712.9 12.5 "},
  };
  for (const auto& c : cases) {
    // A new job for each case: column and print mode carry on within a job, so a case ending in
    // condensed print would otherwise give the next one lines of 130.
    PrintJob job;
    c.write(job);
    EXPECT_EQ(job.bytes(), "\x12" + c.stream) << c.what;
  }
}

TEST(PrintJob, ReportsPositionAndWidth) {
  PrintJob job;
  job.text("abc");
  // Columns count from 1: three characters fill 1 to 3, and the next goes to 4.
  EXPECT_EQ(job.column(), 4);
  EXPECT_EQ(job.width(), 80);
  job.condensedPrint();
  // The new width holds at once, even in a line already begun.
  EXPECT_EQ(job.width(), 130);
  job.newLine();
  EXPECT_EQ(job.column(), 1);
}

}  // namespace
}  // namespace vendrax
