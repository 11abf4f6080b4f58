#include "data/record_range.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "data/file_names.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

template <class Record>
std::vector<Record> readRange(std::string_view name, int first, int count) {
  const auto bytes = readWholeFile(name);
  if (!bytes) throw ProcessingError::fromErrno(ENOENT, "Öffnen von", std::string(name));
  std::vector<Record> records;
  for (int i = 0; i < count; ++i) {
    const std::size_t start = static_cast<std::size_t>(first - 1 + i) * Record::length;
    // A record the file does not hold is free, as in a full file; the
    // constructor fills a short tail with blanks.
    if (start < bytes->size()) {
      records.emplace_back(std::string_view(*bytes).substr(start, Record::length));
    } else {
      records.emplace_back(Record::freeText());
    }
  }
  return records;
}

}  // namespace

std::vector<EmployeeRecord> readEmployees(int clientNo, int first, int count) {
  return readRange<EmployeeRecord>(employeeFileName(clientNo), first, count);
}

std::vector<FundRecord> readFunds(int first, int count) {
  return readRange<FundRecord>(fundFileName, first, count);
}

std::vector<ClientRecord> readClients(int first, int count) {
  return readRange<ClientRecord>(clientFileName, first, count);
}

}  // namespace vendrax
