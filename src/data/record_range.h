// Consecutive records of a data file read with one open, for the pick lists
// that show a page of records at a time.
#pragma once

#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/fund_file.h"

namespace vendrax {

// Records first .. first + count - 1 (first 1 or more). A record beyond the
// end of a short file is free, as in a full file; a missing file raises
// "file not found", as a single record read does.
std::vector<EmployeeRecord> readEmployees(int clientNo, int first, int count);
std::vector<FundRecord> readFunds(int first, int count);
std::vector<ClientRecord> readClients(int first, int count);

}  // namespace vendrax
