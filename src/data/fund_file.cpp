/*
 * Maps fund and field numbers to fixed positions in two record files and moves the records between
 * disk and memory. The field tables are parallel arrays reached through one checked index, so a
 * field number outside 1 to 22 raises a ProcessingError before an array is touched. Company
 * numbers share one record per client, so changing one means reading, altering and writing back
 * the whole record.
 */
#include "data/fund_file.h"

#include <array>

#include "data/file_names.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

constexpr std::array<std::string_view, fundFieldCount> labels = {
    "     Nummer:",        "Bezeichnung:",           "    Strasse:",        "    PLZ/Ort:",
    "    Telefon:",        "Krankenver. G %:",       "Krankenver. H %:",    "Krankenver. F %:",
    "Rentenver.K/L %:",    "Arbeitsl.   M %:",       "Krankenversicher. :", "Rent.-Arbls.Vers. :",
    "Geringverdienergr.:", "Geringfügigkeitsg.:"_cp, "Krankheit U1 in % :", "Muttersch.U2 in % :",
    "Kennzeichen Kasse :", "frei              :",    "Krankenversicher. :", "Rent.-Arbls.Vers. :",
    "Geringverdienerg. :", "Geringfügigkeitsg.:"_cp,
};

constexpr std::array<int, fundFieldCount> widths = {2,  30, 30, 30, 15, 10, 10, 10, 10, 10, 10,
                                                    10, 10, 10, 10, 10, 2,  10, 10, 10, 10, 10};

// One separator position follows every field.
constexpr std::array<int, fundFieldCount> offsets = [] {
  std::array<int, fundFieldCount> out{};
  out[0] = 1;
  // Field 1 at position 1 with width 2 puts field 2 at 1 + 2 + 1 = 4, and field 3 follows at 4 +
  // 30 + 1 = 35.
  for (std::size_t j = 1; j < fundFieldCount; ++j) out[j] = out[j - 1] + widths[j - 1] + 1;
  return out;
}();
// A changed width moves the later fields away from where existing files hold them; the build stops
// if field 22 no longer covers 281 to 290.
static_assert(offsets[21] == 281 && offsets[21] + widths[21] == 291);

// Screen positions of the values of fields 6 to 22.
constexpr std::array<int, fundFieldCount> rows = {0,  0,  0,  0,  0,  5,  6,  7,  8,  9,  14,
                                                  15, 16, 17, 14, 15, 16, 17, 20, 21, 22, 23};
constexpr std::array<int, fundFieldCount> cols = {0,  0,  0,  0,  0,  66, 66, 66, 66, 66, 24,
                                                  24, 24, 24, 69, 69, 69, 69, 24, 24, 24, 24};

std::size_t fieldIndex(int j) {
  if (j < 1 || j > fundFieldCount) {
    throw ProcessingError(errorcode::illegalCall,
                          "Kassenfeld " + std::to_string(j) + " gibt es nicht");
  }
  return static_cast<std::size_t>(j - 1);
}

void checkFund(int fund) {
  if (fund < 1 || fund > fundCount) {
    throw ProcessingError(errorcode::illegalCall,
                          "Kassennummer " + std::to_string(fund) + " gibt es nicht");
  }
}

constexpr int slotWidth = 15;
constexpr int fund99Pos = 15 * fundCount;  // 1485, the last position

}  // namespace

std::string_view fundFieldLabel(int j) {
  return labels[fieldIndex(j)];
}
int fundFieldWidth(int j) {
  return widths[fieldIndex(j)];
}
int fundFieldOffset(int j) {
  return offsets[fieldIndex(j)];
}
int fundFieldRow(int j) {
  return rows[fieldIndex(j)];
}
int fundFieldCol(int j) {
  return cols[fieldIndex(j)];
}
int FundRecord::reservedField(int k) {
  // k = 1 gives field 18 and k = 5 field 22; without the check k = 0 would reach field 17, the
  // fund marker.
  if (k < 1 || k > 5)
    throw ProcessingError(errorcode::illegalCall, "reserviertes Kassenfeld gibt es nicht");
  return 17 + k;
}

FundRecord readFund(int& n) {
  FundRecord rec(
      readStoredRecord(fundFileName, n, FundRecord::length).value_or(FundRecord::freeText()));
  // The caller's n is overwritten here and writeFund ignores 0, so a caller that wants to fill a
  // free record must keep its number separately.
  if (rec.isFree()) n = 0;
  return rec;
}

void writeFund(int n, const FundRecord& rec) {
  if (n > 0) writeRecord(fundFileName, n, rec.text(), FundRecord::freeText());
}

std::string CompanyNumberRecord::companyNo(int fund) const {
  checkFund(fund);
  // Fund 98 ends at 15 · 98 + 14 = 1484, which leaves one position for fund 99; its other 14
  // characters come from the record's start.
  if (fund == fundCount) return slice(fund99Pos, 1) + slice(1, slotWidth - 1);
  return slice(slotWidth * fund, slotWidth);
}

void CompanyNumberRecord::setCompanyNo(int fund, std::string_view v) {
  checkFund(fund);
  // Fitted before it is split, so that even an empty value has 15 characters and substr(1) yields
  // the 14 for the front.
  const std::string value = fitText(v, slotWidth);
  if (fund == fundCount) {
    replaceSlice(fund99Pos, 1, value.substr(0, 1));
    replaceSlice(1, slotWidth - 1, value.substr(1));
  } else {
    replaceSlice(slotWidth * fund, slotWidth, value);
  }
}

CompanyNumberRecord readCompanyNumbers(int clientNo) {
  return CompanyNumberRecord(
      readRecord(companyNumberFileName, clientNo, CompanyNumberRecord::length));
}

void writeCompanyNumbers(int clientNo, const CompanyNumberRecord& rec) {
  writeRecord(companyNumberFileName, clientNo, rec.text());
}

std::string readCompanyNo(int clientNo, int fund) {
  return readCompanyNumbers(clientNo).companyNo(fund);
}

void writeCompanyNo(int clientNo, int fund, std::string_view companyNo) {
  CompanyNumberRecord rec = readCompanyNumbers(clientNo);
  // An invalid fund throws here, before anything is written; the client's other slots go back as
  // read.
  rec.setCompanyNo(fund, companyNo);
  writeCompanyNumbers(clientNo, rec);
}

void createFundFile() {
  createRecordFile(fundFileName, fundFileRecordCount, FundRecord::freeText());
}

void createCompanyNumberFile() {
  createRecordFile(companyNumberFileName, companyNumberFileRecordCount,
                   CompanyNumberRecord().text());
}

}  // namespace vendrax
