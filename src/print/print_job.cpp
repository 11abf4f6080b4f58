#include "print/print_job.h"

#include "data/number_picture.h"
#include "data/number_text.h"

namespace vendrax {

PrintJob::PrintJob() {
  normalPrint();
}

void PrintJob::wrappedText(std::string_view cp437) {
  // A text longer than the rest of the line goes on at the next one.
  while (!cp437.empty()) {
    if (column_ > width_) newLine();
    const std::size_t room = static_cast<std::size_t>(width_ - column_ + 1);
    const std::string_view part = cp437.substr(0, room);
    bytes_ += part;
    column_ += static_cast<int>(part.size());
    cp437.remove_prefix(part.size());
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

void PrintJob::tab(int column) {
  if (column_ > column) newLine();
  blanks(column - column_);
}

void PrintJob::blanks(int n) {
  if (n > 0) text(std::string(static_cast<std::size_t>(n), ' '));
}

void PrintJob::number(std::string_view picture, std::string_view numberText) {
  number(NumberPicture(picture), numberText);
}

void PrintJob::number(std::string_view picture, float value) {
  number(NumberPicture(picture), value);
}

void PrintJob::number(const NumberPicture& picture, std::string_view numberText) {
  NumberBuffer buffer;
  text(picture.format(numberText, buffer));
}

void PrintJob::number(const NumberPicture& picture, float value) {
  number(picture, numberText(value));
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
