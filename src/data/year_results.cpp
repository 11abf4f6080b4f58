/*
 * Keeps the monthly result items in one fixed-layout text file, addressed by item and month. Reads
 * take the bytes into memory, pad them with blanks to the full length and cut out 20-character
 * slots. Month writes and clears go the other way: the whole file is loaded, the slots are
 * replaced in memory and the file is then replaced in one step. Item and month are checked before
 * an offset is computed from them.
 */
#include "data/year_results.h"

#include "data/fixed_record.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

// The offset formula does not notice a wrong month: item 1, month 13 gives offset 240, which is
// item 2, month 1. This check has to come first.
void checkMonth(int month) {
  if (month < 1 || month > 12) {
    throw ProcessingError(errorcode::illegalCall,
                          "Monat " + std::to_string(month) + " liegt nicht zwischen 1 und 12");
  }
}

void checkItem(int item) {
  if (item < 1 || item > resultItemCount) {
    throw ProcessingError(errorcode::illegalCall,
                          "Ergebnisposten " + std::to_string(item) + " gibt es nicht");
  }
}

// Byte offset of an item's slot of a month in the file.
std::size_t slotOffset(int item, int month) {
  // Items are the outer order, months the inner one: item 3, month 2 starts at 2 * 240 + 1 * 20 =
  // 500. The last slot, item 50, month 12, starts at 11980 and ends at 12000.
  return static_cast<std::size_t>(item - 1) * yearResultRecordLength +
         static_cast<std::size_t>(month - 1) * resultSlotWidth;
}

// The file's bytes, at least the 12000 of a complete file: a short file's
// missing part reads as blanks, a missing file as blanks throughout.
std::string wholeFile(std::string_view fileName) {
  std::string contents = readWholeFile(fileName).value_or(std::string());
  if (contents.size() < yearResultFileLength) contents.resize(yearResultFileLength, ' ');
  return contents;
}

// Rewrites the file with the given slots of the given months replaced; the
// bytes beyond the 12000 of a complete file are kept as well.
template <typename SlotText>
void rewriteMonths(std::string_view fileName, int firstMonth, int lastMonth, SlotText slotText) {
  // A missing file comes back as blanks, so the replacement below creates it. Callers that must
  // not create a file test for it first.
  std::string contents = wholeFile(fileName);
  for (int month = firstMonth; month <= lastMonth; ++month) {
    for (int item = 1; item <= resultItemCount; ++item) {
      // The new text must be exactly as wide as the old slot; any other width would shift every
      // slot behind it.
      contents.replace(slotOffset(item, month), resultSlotWidth,
                       fitText(slotText(item), resultSlotWidth));
    }
  }
  replaceFileAtomically(fileName, contents);
}

}  // namespace

// Backs both subscript operators, so an item number outside 1 to 50 raises a ProcessingError
// before the array is touched.
std::size_t ResultItems::index(int k) {
  checkItem(k);
  return static_cast<std::size_t>(k - 1);
}

void ResultItems::clear(int first, int last) {
  for (int k = first; k <= last; ++k) (*this)[k].clear();
}

YearResults::YearResults() : bytes_(yearResultFileLength, ' ') {}

YearResults::YearResults(std::string fileBytes) : bytes_(std::move(fileBytes)) {
  if (bytes_.size() < yearResultFileLength) bytes_.resize(yearResultFileLength, ' ');
}

// The view points into this object's bytes. It must not outlive the object, so don't take it from
// a temporary, and don't hold it across a setSlot.
std::string_view YearResults::slot(int item, int month) const {
  checkItem(item);
  checkMonth(month);
  return std::string_view(bytes_).substr(slotOffset(item, month), resultSlotWidth);
}

void YearResults::setSlot(int item, int month, std::string_view text) {
  checkItem(item);
  checkMonth(month);
  bytes_.replace(slotOffset(item, month), resultSlotWidth, fitText(text, resultSlotWidth));
}

void createYearResultFile(std::string_view fileName) {
  createRecordFile(fileName, resultItemCount, std::string(yearResultRecordLength, ' '));
}

// Reads just the item's record, not the whole file; within that record month 3 starts at offset
// 40.
std::string readResultSlot(std::string_view fileName, int item, int month) {
  checkItem(item);
  checkMonth(month);
  if (!findDosFile(fileName)) return std::string(resultSlotWidth, ' ');
  return readRecord(fileName, item, yearResultRecordLength)
      .substr(static_cast<std::size_t>(month - 1) * resultSlotWidth, resultSlotWidth);
}

namespace {

// Slots without a stored value become 20 blanks, not empty strings, so such a month does not
// compare equal to a freshly constructed ResultItems.
ResultItems monthOf(std::string contents, int month) {
  if (contents.size() < yearResultFileLength) contents.resize(yearResultFileLength, ' ');
  ResultItems items;
  for (int item = 1; item <= resultItemCount; ++item) {
    items[item] = contents.substr(slotOffset(item, month), resultSlotWidth);
  }
  return items;
}

}  // namespace

ResultItems readResultMonth(std::string_view fileName, int month) {
  checkMonth(month);
  return monthOf(readWholeFile(fileName).value_or(std::string()), month);
}

std::optional<ResultItems> readStoredResultMonth(std::string_view fileName, int month) {
  checkMonth(month);
  std::optional<std::string> contents = readRegularFile(fileName);
  if (!contents) return std::nullopt;
  return monthOf(std::move(*contents), month);
}

YearResults readResultYear(std::string_view fileName) {
  return YearResults(wholeFile(fileName));
}

std::optional<YearResults> readStoredResultYear(std::string_view fileName) {
  std::optional<std::string> contents = readWholeFile(fileName);
  if (!contents) return std::nullopt;
  if (contents->size() < yearResultFileLength) contents->resize(yearResultFileLength, ' ');
  return YearResults(std::move(*contents));
}

void storeResultMonth(std::string_view fileName, int month, const ResultItems& items) {
  checkMonth(month);
  // The explicit return type hands out a view of the caller's item; with a deduced type the lambda
  // would copy each string.
  rewriteMonths(fileName, month, month, [&](int item) -> std::string_view { return items[item]; });
}

void clearResultMonth(std::string_view fileName, int month) {
  checkMonth(month);
  // Without this test the rewrite would create a blank file.
  if (!findDosFile(fileName)) return;
  rewriteMonths(fileName, month, month, [](int) { return std::string_view(); });
}

void clearResultYear(std::string_view fileName) {
  if (!findDosFile(fileName)) return;
  // All twelve months go through a single rewrite, so a failure cannot leave the year half
  // cleared.
  rewriteMonths(fileName, 1, 12, [](int) { return std::string_view(); });
}

}  // namespace vendrax
