// The record readers and the payroll computation on any records: the bytes
// become the employee file and the fund file of a data directory, record 1
// of each is read and the month computed. Only the refusal of a
// contribution group or a number too large for a float may end it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "payroll/payroll_computation.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace {

std::filesystem::path dataDir;

void removeDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vendrax-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  dataDir = pattern;
  std::atexit(removeDataDir);
  vendrax::setDataDirectory(dataDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int month = data[0] % 12 + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t employeeBytes =
      std::min<std::size_t>(rest.size(), vendrax::employeeRecordLength);
  const std::string employeeText(rest.substr(0, employeeBytes));
  const std::string fundText(rest.substr(employeeBytes));
  // Written plainly: the atomic replacement's flushes to disk would slow
  // the run a hundredfold.
  std::ofstream(dataDir / vendrax::employeeFileName(1), std::ios::binary | std::ios::trunc)
      << employeeText;
  std::ofstream(dataDir / std::string(vendrax::fundFileName), std::ios::binary | std::ios::trunc)
      << fundText;
  try {
    vendrax::EmployeeRecord employee = vendrax::readEmployee(1, 1);
    // The first byte also picks a valid contribution group, so that most
    // runs get past it; with its top bit set the record's own is kept.
    if ((data[0] & 0x80) == 0)
      employee.setContributionGroup(std::string(1, "GHF"[((data[0] >> 4) & 3) % 3]));
    int fundNo = 1;
    const vendrax::FundRecord fund = vendrax::readFund(fundNo);
    vendrax::ResultItems items;
    items[vendrax::resultitem::hoursWorked] = vendrax::isMonthlyPay(employee) ? "1" : "160";
    items[vendrax::resultitem::overtimeHours] =
        vendrax::payrollInputText("", vendrax::overtimeInputWidth);
    items[vendrax::resultitem::oneOffAllowance] =
        vendrax::payrollInputText("", vendrax::oneOffInputWidth);
    vendrax::computePayroll(employee, fund, month, items);
    vendrax::setEmployeeTextItems(employee, items);
  } catch (const vendrax::InvalidContributionGroup&) {
  } catch (const vendrax::ProcessingError& e) {
    if (e.code() != vendrax::errorcode::overflow) std::abort();
  }
  return 0;
}
