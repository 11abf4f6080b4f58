/*
 * Builds the names of the per-client and per-employee files; the year result and index-card names
 * share one digit rule.
 */
#include "data/file_names.h"

#include <cstdio>

#include "platform/errors.h"

namespace vendrax {

namespace {

// The client and employee digits shared by the year result and index-card
// names.
std::string clientEmployeeDigits(int clientNo, int employeeNo) {
  if (clientNo < 1 || clientNo > 99 || employeeNo < 1 || employeeNo > 99) {
    throw ProcessingError(errorcode::illegalCall,
                          "Mandanten- oder Arbeitnehmernummer nicht zwischen 1 und 99");
  }
  // The range check above limits the text to four digits, so it fits. Client 1 with employee 12
  // gives "112", client 11 with employee 2 gives "1102".
  char digits[8];
  if (clientNo <= 9) {
    std::snprintf(digits, sizeof digits, "%d%d", clientNo, employeeNo);
  } else {
    std::snprintf(digits, sizeof digits, "%02d%02d", clientNo, employeeNo);
  }
  return digits;
}

}  // namespace

std::string employeeFileName(int clientNo) {
  if (clientNo < 1) throw ProcessingError(errorcode::illegalCall, "Mandantennummer kleiner als 1");
  return std::to_string(clientNo) + "arbne.dat";
}

std::string yearResultFileName(int year, int clientNo, int employeeNo) {
  char yy[4];
  // The remainder of a negative year is negative; adding 100 brings it back to 0 to 99, so -7
  // gives "93".
  std::snprintf(yy, sizeof yy, "%02d", ((year % 100) + 100) % 100);
  return "Ja" + std::string(yy) + clientEmployeeDigits(clientNo, employeeNo) + ".dat";
}

std::string indexCardFileName(int clientNo, int employeeNo) {
  return "K" + clientEmployeeDigits(clientNo, employeeNo) + ".kar";
}

}  // namespace vendrax
