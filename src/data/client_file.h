// The client file "mandant.dat": 99 records of 153 characters, record n is
// client n.
#pragma once

#include <string>
#include <string_view>

#include "data/fixed_record.h"

namespace vendrax {

inline constexpr int clientFileRecordCount = 99;

class ClientRecord : public FixedRecord<153> {
 public:
  using FixedRecord::FixedRecord;
  static ClientRecord freeRecord() { return ClientRecord(freeText()); }

  // Client number, digits left-aligned ("12 ").
  std::string number() const { return slice(1, 3); }
  void setNumber(std::string_view v) { replaceSlice(1, 3, v); }
  std::string company() const { return slice(4, 30); }
  void setCompany(std::string_view v) { replaceSlice(4, 30, v); }
  std::string street() const { return slice(34, 30); }
  void setStreet(std::string_view v) { replaceSlice(34, 30, v); }
  std::string postcodeTown() const { return slice(64, 30); }
  void setPostcodeTown(std::string_view v) { replaceSlice(64, 30, v); }
  std::string phone() const { return slice(94, 30); }
  void setPhone(std::string_view v) { replaceSlice(94, 30, v); }
  std::string fax() const { return slice(124, 30); }
  void setFax(std::string_view v) { replaceSlice(124, 30, v); }
};

// Start positions of the six fields, in order (the client dialog's table).
inline constexpr int clientFieldOffsets[6] = {1, 4, 34, 64, 94, 124};

// Record n (1 or more) of "mandant.dat"; one past the end of a short file
// is free.
ClientRecord readClient(int n);
void writeClient(int n, const ClientRecord& rec);

// A new "mandant.dat": record 1 is "1  " followed by ownerName (up to 37
// characters, so it may run past the firm's name field), filled with
// blanks; clients 2 to 99 free. Refused when the file exists.
void createClientFile(std::string_view ownerName);

}  // namespace vendrax
