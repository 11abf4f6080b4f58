/*
 * Looks up the employee field tables by field number and reads, writes and creates the employee
 * file of a client. A missing record is replaced by free text on reading, and the same free text
 * serves as filler on writing.
 */
#include "data/employee_file.h"

#include <algorithm>
#include <iterator>

#include "data/file_names.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

// Turns the field number from 1 into an array index from 0. The three table functions go through
// it, and so do EmployeeRecord::field and setField.
std::size_t fieldIndex(int i) {
  if (i < 1 || i > employeeFieldCount) {
    throw ProcessingError(errorcode::illegalCall,
                          "Arbeitnehmerfeld " + std::to_string(i) + " gibt es nicht");
  }
  return static_cast<std::size_t>(i - 1);
}

}  // namespace

std::string_view employeeFieldLabel(int i) {
  return employeeFieldLabels[fieldIndex(i)];
}
int employeeFieldWidth(int i) {
  return employeeFieldWidths[fieldIndex(i)];
}
int employeeFieldOffset(int i) {
  return employeeFieldOffsets[fieldIndex(i)];
}

int EmployeeRecord::reservedField(int k) {
  // Checked here because fieldIndex would not notice k = 0, which leads to the ordinary field 48.
  if (k < 1 || k > 9)
    throw ProcessingError(errorcode::illegalCall, "reserviertes Arbeitnehmerfeld gibt es nicht");
  return 48 + k;
}

bool employeeFieldIsNumber(int field) {
  static constexpr int numberFields[] = {13, 14, 15, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28,
                                         29, 31, 32, 33, 34, 36, 38, 40, 42, 44, 46, 48};
  // A number outside the field range simply gives false; nothing is thrown here.
  return std::find(std::begin(numberFields), std::end(numberFields), field) !=
         std::end(numberFields);
}

EmployeeRecord readEmployee(int clientNo, int n) {
  return EmployeeRecord(readStoredRecord(employeeFileName(clientNo), n, EmployeeRecord::length)
                            .value_or(EmployeeRecord::freeText()));
}

void writeEmployee(int clientNo, int n, const EmployeeRecord& rec) {
  writeRecord(employeeFileName(clientNo), n, rec.text(), EmployeeRecord::freeText());
}

void createEmployeeFile(int clientNo) {
  createRecordFile(employeeFileName(clientNo), employeeFileRecordCount, EmployeeRecord::freeText());
}

bool ensureEmployeeFile(int clientNo) {
  // An existing file is the normal case and must be caught first, as creating it again would be
  // refused.
  if (findDosFile(employeeFileName(clientNo))) return false;
  createEmployeeFile(clientNo);
  return true;
}

}  // namespace vendrax
