// The four pages of an employee's master data: personal data, fund,
// tax and pay data, recurring extra items.
#pragma once

#include <functional>
#include <string_view>

namespace vendrax {

// Opens the employee's index card (client number, employee number).
using IndexCardAction = std::function<void(int clientNo, int employeeNo)>;

// Edits record employeeNo of client clientNo's employee file on page 1
// to 4. F10 or moving past the last field writes the record; Esc closes the
// page without writing. A new employee (free record), once its first page
// is written, is led through pages 2, 3 and 4. F5 calls indexCard.
void employeeEntry(int clientNo, int page, int employeeNo, const IndexCardAction& indexCard);

// The characters field (1 to 57) of the employee pages accepts.
std::string_view employeeFieldChars(int field);

// Writes the five lines of help of field (blank for a field without help)
// into the help box of the page.
void showFieldHelp(int field);

// The church-tax rates of the federal states, until a key is pressed.
void showChurchTaxInfo();

}  // namespace vendrax
