/*
 * Builds a print stream in memory, with printer codes between the text. Text and numbers go
 * through one method that tracks the column and breaks lines at the current width.
 */
#include "print/print_job.h"

#include "data/number_picture.h"

namespace vendrax {

PrintJob::PrintJob() {
  normalPrint();
}

void PrintJob::text(std::string_view cp437) {
  for (const char c : cp437) {
    // Breaks before the character that no longer fits, so exactly 80 characters followed by
    // newLine() leave no empty line.
    if (column_ > width_) newLine();
    bytes_ += c;
    ++column_;
  }
}

void PrintJob::line(std::string_view cp437) {
  text(cp437);
  newLine();
}

void PrintJob::newLine() {
  bytes_ += "\r\n";
  column_ = 1;
}

// From column 25, tab(20) starts a new line and adds 19 blanks; at column 20 it adds nothing.
void PrintJob::tab(int column) {
  if (column_ > column) newLine();
  blanks(column - column_);
}

void PrintJob::blanks(int n) {
  for (int i = 0; i < n; ++i) text(" ");
}

void PrintJob::number(std::string_view picture, std::string_view numberText) {
  text(formatNumber(picture, numberText));
}

void PrintJob::number(std::string_view picture, float value) {
  text(formatNumber(picture, value));
}

void PrintJob::unformatted(float value) {
  text(unformattedNumber(value));
}

void PrintJob::normalPrint() {
  bytes_ += printcode::normal;
  width_ = 80;
}

void PrintJob::condensedPrint() {
  bytes_ += printcode::condensed;
  width_ = 130;
}

void PrintJob::doubleWidth() {
  bytes_ += printcode::wide;
}

void PrintJob::formFeed() {
  bytes_ += printcode::formFeed;
}

}  // namespace vendrax
