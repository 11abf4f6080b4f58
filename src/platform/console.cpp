/*
 * Keeps the process-wide console pointer behind its accessors, and turns rows of screen cells into
 * UTF-8 text with their attributes left out.
 */
#include "platform/console.h"

#include <stdexcept>

#include "platform/cp437.h"

namespace vendrax {

namespace {
// Not owned: setConsole stores the bare pointer, so the object must outlive every use through
// console().
Console* currentConsole = nullptr;
}

Console& console() {
  if (!currentConsole) throw std::logic_error("no console set");
  return *currentConsole;
}

void setConsole(Console* c) {
  currentConsole = c;
}

bool hasConsole() {
  return currentConsole != nullptr;
}

std::string Console::textRow(int row) const {
  std::string bytes;
  for (int col = 1; col <= screenCols; ++col) bytes += static_cast<char>(cell(col, row).ch);
  return cp437ToUtf8(bytes);
}

std::vector<std::string> Console::textRows() const {
  std::vector<std::string> rows;
  for (int row = 1; row <= screenRows; ++row) rows.push_back(textRow(row));
  return rows;
}

}  // namespace vendrax
