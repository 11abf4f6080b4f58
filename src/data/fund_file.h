// The fund files: "kasse.dat" (99 records of 299 characters, record n is
// fund n) and "kasse1.dat" (one record of 1485 characters per client with
// the employer's company number at every fund).
#pragma once

#include <string>
#include <string_view>

#include "data/fixed_record.h"

namespace vendrax {

inline constexpr int fundFileRecordCount = 99;
inline constexpr int companyNumberFileRecordCount = 99;
inline constexpr int fundFieldCount = 22;
inline constexpr int fundCount = 99;

// Field tables of the fund record, fields numbered 1 to 22. Labels, widths
// and offsets are fixed (offsets leave one separator position between
// fields); the screen position is that of the value of fields 6 to 22
// (0 for fields 1 to 5, which the fund screen places itself).
std::string_view fundFieldLabel(int j);
int fundFieldWidth(int j);
int fundFieldOffset(int j);
int fundFieldRow(int j);
int fundFieldCol(int j);

class FundRecord : public FixedRecord<299> {
 public:
  using FixedRecord::FixedRecord;
  static FundRecord freeRecord() { return FundRecord(freeText()); }

  // Field j (1 to 22) by number; a replacement is filled or cut to the
  // width and never touches a separator position.
  std::string field(int j) const { return slice(fundFieldOffset(j), fundFieldWidth(j)); }
  void setField(int j, std::string_view v) {
    replaceSlice(fundFieldOffset(j), fundFieldWidth(j), v);
  }

  VENDRAX_RECORD_FIELD(number, setNumber, 1)
  VENDRAX_RECORD_FIELD(name, setName, 2)
  VENDRAX_RECORD_FIELD(street, setStreet, 3)
  VENDRAX_RECORD_FIELD(postcodeTown, setPostcodeTown, 4)
  VENDRAX_RECORD_FIELD(phone, setPhone, 5)
  VENDRAX_RECORD_FIELD(healthRateG, setHealthRateG, 6)
  VENDRAX_RECORD_FIELD(healthRateH, setHealthRateH, 7)
  VENDRAX_RECORD_FIELD(healthRateF, setHealthRateF, 8)
  VENDRAX_RECORD_FIELD(pensionRate, setPensionRate, 9)
  VENDRAX_RECORD_FIELD(unemploymentRate, setUnemploymentRate, 10)
  VENDRAX_RECORD_FIELD(healthCeiling, setHealthCeiling, 11)
  VENDRAX_RECORD_FIELD(pensionCeiling, setPensionCeiling, 12)
  VENDRAX_RECORD_FIELD(lowEarnerLimit, setLowEarnerLimit, 13)
  VENDRAX_RECORD_FIELD(marginalLimit, setMarginalLimit, 14)
  VENDRAX_RECORD_FIELD(levyRateU1, setLevyRateU1, 15)
  VENDRAX_RECORD_FIELD(levyRateU2, setLevyRateU2, 16)
  VENDRAX_RECORD_FIELD(fundMarker, setFundMarker, 17)

  // Reserved fields 18 to 22 as k = 1 to 5.
  std::string reserved(int k) const { return field(reservedField(k)); }
  void setReserved(int k, std::string_view v) { setField(reservedField(k), v); }

 private:
  static int reservedField(int k);
};

// Record n of "kasse.dat". A free record (first character "@"), and one
// past the end of a short file, sets n to 0 and is returned free.
FundRecord readFund(int& n);
// Writes rec as record n (a shorter file grows by free records); does
// nothing when n is 0 or below.
void writeFund(int n, const FundRecord& rec);

// The company numbers of one client, 15 characters per fund 1 to 99. The
// slot of fund n is positions 15·n to 15·n + 14. Fund 99's slot would end
// at 1499: its first character is kept at position 1485, the last of the
// record, and the other 14 in positions 1 to 14, which no other fund uses.
class CompanyNumberRecord : public FixedRecord<1485> {
 public:
  using FixedRecord::FixedRecord;

  std::string companyNo(int fund) const;
  void setCompanyNo(int fund, std::string_view v);
};

// Record clientNo of "kasse1.dat" and its write-back.
CompanyNumberRecord readCompanyNumbers(int clientNo);
void writeCompanyNumbers(int clientNo, const CompanyNumberRecord& rec);
// One slot, read or replaced (read the record, replace the slot, write it).
std::string readCompanyNo(int clientNo, int fund);
void writeCompanyNo(int clientNo, int fund, std::string_view companyNo);

// New files: 99 free fund records; 99 company-number records of blanks.
// Refused when the file exists.
void createFundFile();
void createCompanyNumberFile();

}  // namespace vendrax
