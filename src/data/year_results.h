// The result items of one employee's month and the year result file that
// stores them: 50 records of 240 characters, record k holding item k, month
// m in the 20 characters from position 20·m − 19. The name of the file is
// yearResultFileName (data/file_names.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vendrax {

inline constexpr int resultItemCount = 50;
inline constexpr int resultSlotWidth = 20;
inline constexpr int yearResultRecordLength = 12 * resultSlotWidth;
inline constexpr int yearResultFileLength = resultItemCount * yearResultRecordLength;

// Numbers of the named result items.
namespace resultitem {
inline constexpr int hoursWorked = 1;
inline constexpr int overtimeHours = 2;
inline constexpr int oneOffAllowance = 3;
inline constexpr int basePay = 4;
inline constexpr int overtimeTaxable = 5;
inline constexpr int alwaysEmpty = 6;  // kept empty by the computation
inline constexpr int vwlEmployerPay10 = 7;
inline constexpr int vwlEmployerPay20 = 8;
inline constexpr int taxableSupplement1 = 9;
inline constexpr int taxableSupplement2 = 10;
inline constexpr int taxCardAllowance = 11;
inline constexpr int taxableAfterAllowance = 12;
inline constexpr int overtimeTaxFree = 14;
inline constexpr int vwlSaving10 = 15;
inline constexpr int vwlSaving20 = 16;
inline constexpr int taxFreeSupplement1 = 17;
inline constexpr int taxFreeSupplement2 = 18;
inline constexpr int taxFreeSupplement3 = 19;
inline constexpr int adjustment1 = 20;
inline constexpr int adjustment2 = 21;
inline constexpr int levyU1 = 23;
inline constexpr int levyU2 = 24;
inline constexpr int wageTaxAmount = 30;
inline constexpr int churchTaxAmount = 31;
inline constexpr int specialTaxAmount = 32;
inline constexpr int healthEmployee = 33;
inline constexpr int unemploymentEmployee = 34;
inline constexpr int pensionEmployee = 35;
inline constexpr int totalGross = 36;
inline constexpr int statutoryDeductions = 37;
inline constexpr int taxGross = 38;
inline constexpr int socialGross = 39;
inline constexpr int payout = 40;
inline constexpr int healthEmployer = 41;
inline constexpr int unemploymentEmployer = 42;
inline constexpr int pensionEmployer = 43;
inline constexpr int fundNumberText = 44;
inline constexpr int taxClassText = 45;
inline constexpr int childAllowancesText = 46;
inline constexpr int fundMarkerText = 47;
}  // namespace resultitem

// The 50 result items of one month, texts indexed 1 to 50 (empty at first).
class ResultItems {
 public:
  std::string& operator[](int k) { return items_.at(index(k)); }
  const std::string& operator[](int k) const { return items_.at(index(k)); }
  // Empties items first to last (the main loop empties 1 to 43).
  void clear(int first = 1, int last = resultItemCount);

  friend bool operator==(const ResultItems&, const ResultItems&) = default;

 private:
  static std::size_t index(int k);
  std::array<std::string, resultItemCount> items_;
};

// Every slot of one file: [item 1..50][month 1..12], 20 characters each,
// held as the file's 12,000 bytes (blanks where nothing is stored).
class YearResults {
 public:
  YearResults();
  explicit YearResults(std::string fileBytes);
  std::string_view slot(int item, int month) const;
  // The text cut or filled with blanks to 20 characters.
  void setSlot(int item, int month, std::string_view text);

 private:
  std::string bytes_;
};

// A new file of 50 records of 240 blanks; refused when the file exists.
void createYearResultFile(std::string_view fileName);

// The 20 characters of item's slot in month. A file that does not exist
// means that no month is stored: its slots read as 20 blanks.
std::string readResultSlot(std::string_view fileName, int item, int month);
// The month's slot of every item, as 20-character texts.
ResultItems readResultMonth(std::string_view fileName, int month);
// readResultMonth with one open, nullopt when there is no year file (no
// regular file of that name).
std::optional<ResultItems> readStoredResultMonth(std::string_view fileName, int month);
YearResults readResultYear(std::string_view fileName);
// readResultYear, nullopt when there is no year file.
std::optional<YearResults> readStoredResultYear(std::string_view fileName);

// Puts item k, cut or filled with blanks to 20 characters, into the month's
// slot of record k for k = 1 to 50, creating the file when it does not
// exist. All or nothing: the file is replaced by a complete new version
// (written, flushed to disk, renamed over the old one), so a failure at any
// moment leaves the old file; every other byte stays as it was.
void storeResultMonth(std::string_view fileName, int month, const ResultItems& items);

// Overwrite the month's slots, or every slot, with blanks, in the same all
// or nothing way. The file keeps its length; a missing file is left missing.
void clearResultMonth(std::string_view fileName, int month);
void clearResultYear(std::string_view fileName);

}  // namespace vendrax
