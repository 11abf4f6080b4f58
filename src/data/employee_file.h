// The employee file of a client: 99 records of 634 characters, record n is
// employee n. The layout follows from the built-in field list of 57 labels
// and 57 widths; the start positions are the running sums of the widths.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/fixed_record.h"
#include "platform/cp437.h"

namespace vendrax {

inline constexpr int employeeFileRecordCount = 99;
inline constexpr int employeeFieldCount = 57;

// The built-in field list: the 57 labels, then the 57 widths, in field
// order. Fields 49 to 57 are reserved and have empty labels.
inline constexpr std::array<std::string_view, employeeFieldCount> employeeFieldLabels = {
    "Name",
    "Strasse",
    "Plz Ort",
    "Telefon",
    "Geb.Dat",
    "Soz.Vers.Nr.",
    "Stellung",
    "Eintritt",
    "Austritt",
    "Bankverbind.",
    "BLZ",
    "Kontonr.",
    "Geringverd. ",
    "Zahlungsart",
    "Kassennr.",
    "Mitgl.Nr.",
    "Gruppe G/H/F ",
    "Berechn.n.St. :",
    "Angest./Arb.",
    "Fam.Stand",
    "Steuerkl.Arbeitn.",
    "Steuerkl.Ehegatte",
    "Kinderfreibetrag",
    "Sondersteuer in %",
    "VWL AG 20 v.H.",
    "VWL AN 20 v.H.",
    "VWL AG 10 v.H.",
    "VWL AN 10 v.H.",
    "Kirchenst.in %",
    "Religion",
    "Gehalt",
    "Freibetrag      ",
    "DM pro Überstunde"_cp,
    "davon % zu verst.",
    "Text steuerfrei",
    "     Betrag ",
    "Text steuerfrei",
    "     Betrag ",
    "Text steuerfrei",
    "     Betrag ",
    "zu Versteuern  ",
    "     Betrag ",
    "zu Versteuern",
    "     Betrag ",
    "Abzüge/Zul. :"_cp,
    "     Betrag ",
    "Abzüge/Zul. :"_cp,
    "     Betrag",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};
inline constexpr std::array<int, employeeFieldCount> employeeFieldWidths = {
    25, 25, 25, 15, 10, 12, 20, 10, 10, 25, 12, 12, 1,  1,  2,  12, 1,  1,  3,
    1,  1,  1,  5,  6,  6,  6,  6,  5,  3,  9,  9,  9,  5,  5,  25, 10, 25, 10,
    25, 10, 25, 10, 25, 10, 25, 10, 25, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

namespace detail {
constexpr std::array<int, employeeFieldCount> employeeOffsets() {
  std::array<int, employeeFieldCount> offsets{};
  offsets[0] = 1;
  for (std::size_t i = 1; i < employeeFieldCount; ++i) {
    offsets[i] = offsets[i - 1] + employeeFieldWidths[i - 1];
  }
  return offsets;
}
constexpr int employeeLength() {
  int sum = 0;
  for (int w : employeeFieldWidths) sum += w;
  return sum;
}
}  // namespace detail

inline constexpr std::array<int, employeeFieldCount> employeeFieldOffsets =
    detail::employeeOffsets();
inline constexpr int employeeRecordLength = detail::employeeLength();
static_assert(employeeRecordLength == 634);

// Field tables by field number i (1 to 57).
std::string_view employeeFieldLabel(int i);
int employeeFieldWidth(int i);
int employeeFieldOffset(int i);

class EmployeeRecord : public FixedRecord<employeeRecordLength> {
 public:
  using FixedRecord::FixedRecord;
  static EmployeeRecord freeRecord() { return EmployeeRecord(freeText()); }

  // Field i (1 to 57) by number; a replacement is filled or cut to the width.
  std::string field(int i) const { return slice(employeeFieldOffset(i), employeeFieldWidth(i)); }
  void setField(int i, std::string_view v) {
    replaceSlice(employeeFieldOffset(i), employeeFieldWidth(i), v);
  }

  VENDRAX_RECORD_FIELD(name, setName, 1)
  VENDRAX_RECORD_FIELD(street, setStreet, 2)
  VENDRAX_RECORD_FIELD(postcodeTown, setPostcodeTown, 3)
  VENDRAX_RECORD_FIELD(phone, setPhone, 4)
  VENDRAX_RECORD_FIELD(birthDate, setBirthDate, 5)
  VENDRAX_RECORD_FIELD(socialSecurityNo, setSocialSecurityNo, 6)
  VENDRAX_RECORD_FIELD(jobPosition, setJobPosition, 7)
  VENDRAX_RECORD_FIELD(entryDate, setEntryDate, 8)
  VENDRAX_RECORD_FIELD(leavingDate, setLeavingDate, 9)
  VENDRAX_RECORD_FIELD(bankName, setBankName, 10)
  VENDRAX_RECORD_FIELD(bankCode, setBankCode, 11)
  VENDRAX_RECORD_FIELD(accountNo, setAccountNo, 12)
  VENDRAX_RECORD_FIELD(lowEarnerSplit, setLowEarnerSplit, 13)
  VENDRAX_RECORD_FIELD(paymentMethod, setPaymentMethod, 14)
  VENDRAX_RECORD_FIELD(fundNo, setFundNo, 15)
  VENDRAX_RECORD_FIELD(memberNo, setMemberNo, 16)
  VENDRAX_RECORD_FIELD(contributionGroup, setContributionGroup, 17)
  VENDRAX_RECORD_FIELD(taxMethod, setTaxMethod, 18)
  VENDRAX_RECORD_FIELD(workerType, setWorkerType, 19)
  VENDRAX_RECORD_FIELD(maritalStatus, setMaritalStatus, 20)
  VENDRAX_RECORD_FIELD(taxClass, setTaxClass, 21)
  VENDRAX_RECORD_FIELD(spouseTaxClass, setSpouseTaxClass, 22)
  VENDRAX_RECORD_FIELD(childAllowances, setChildAllowances, 23)
  VENDRAX_RECORD_FIELD(surchargeRate, setSurchargeRate, 24)
  VENDRAX_RECORD_FIELD(vwlEmployer20, setVwlEmployer20, 25)
  VENDRAX_RECORD_FIELD(vwlEmployee20, setVwlEmployee20, 26)
  VENDRAX_RECORD_FIELD(vwlEmployer10, setVwlEmployer10, 27)
  VENDRAX_RECORD_FIELD(vwlEmployee10, setVwlEmployee10, 28)
  VENDRAX_RECORD_FIELD(churchTaxRate, setChurchTaxRate, 29)
  VENDRAX_RECORD_FIELD(religion, setReligion, 30)
  VENDRAX_RECORD_FIELD(payRate, setPayRate, 31)
  VENDRAX_RECORD_FIELD(taxAllowance, setTaxAllowance, 32)
  VENDRAX_RECORD_FIELD(overtimeRate, setOvertimeRate, 33)
  VENDRAX_RECORD_FIELD(overtimeTaxablePercent, setOvertimeTaxablePercent, 34)
  VENDRAX_RECORD_FIELD(taxFreeText1, setTaxFreeText1, 35)
  VENDRAX_RECORD_FIELD(taxFreeAmount1, setTaxFreeAmount1, 36)
  VENDRAX_RECORD_FIELD(taxFreeText2, setTaxFreeText2, 37)
  VENDRAX_RECORD_FIELD(taxFreeAmount2, setTaxFreeAmount2, 38)
  VENDRAX_RECORD_FIELD(taxFreeText3, setTaxFreeText3, 39)
  VENDRAX_RECORD_FIELD(taxFreeAmount3, setTaxFreeAmount3, 40)
  VENDRAX_RECORD_FIELD(taxableText1, setTaxableText1, 41)
  VENDRAX_RECORD_FIELD(taxableAmount1, setTaxableAmount1, 42)
  VENDRAX_RECORD_FIELD(taxableText2, setTaxableText2, 43)
  VENDRAX_RECORD_FIELD(taxableAmount2, setTaxableAmount2, 44)
  VENDRAX_RECORD_FIELD(adjustText1, setAdjustText1, 45)
  VENDRAX_RECORD_FIELD(adjustAmount1, setAdjustAmount1, 46)
  VENDRAX_RECORD_FIELD(adjustText2, setAdjustText2, 47)
  VENDRAX_RECORD_FIELD(adjustAmount2, setAdjustAmount2, 48)

  // Reserved fields 49 to 57 as k = 1 to 9.
  std::string reserved(int k) const { return field(reservedField(k)); }
  void setReserved(int k, std::string_view v) { setField(reservedField(k), v); }

 private:
  static int reservedField(int k);
};

// True for the fields the computation and the printouts read as numbers
// (codes, rates and amounts).
bool employeeFieldIsNumber(int field);

// Record n (1 or more) of the employee file of client clientNo; a record
// past the end of a short file is free.
EmployeeRecord readEmployee(int clientNo, int n);
// Writes rec as record n of that file (a shorter file grows by free records).
void writeEmployee(int clientNo, int n, const EmployeeRecord& rec);

// A new employee file of 99 free records; refused when the file exists.
void createEmployeeFile(int clientNo);
// Creates the file of clientNo when it does not exist yet (a client other
// than 1 gets its file when it first becomes active); true when it did.
bool ensureEmployeeFile(int clientNo);

}  // namespace vendrax
