// A print job: one document's print stream (code page 437, lines ended by
// CR LF, control codes 18, 15, 14 and 12) built in memory. A report writes
// its lines here and hands the finished job to deliverPrintJob; a failure
// on the way discards the job, so nothing half-printed reaches the printer.
#pragma once

#include <string>
#include <string_view>

#include "data/number_picture.h"

namespace vendrax {

namespace printcode {
inline constexpr char normal = 18;     // ends condensed print
inline constexpr char condensed = 15;  // condensed print
inline constexpr char wide = 14;       // double width to the end of the line
inline constexpr char formFeed = 12;   // next page
}  // namespace printcode

class PrintJob {
 public:
  // Every job starts in normal print (code 18) at width 80, so it never
  // inherits condensed print from an aborted one.
  PrintJob();

  // Characters at the print position; when the position passes the line
  // width the text continues on the next line.
  void text(std::string_view cp437) {
    if (column_ + static_cast<int>(cp437.size()) <= width_ + 1) {
      bytes_.append(cp437);
      column_ += static_cast<int>(cp437.size());
    } else {
      wrappedText(cp437);
    }
  }
  // text, then the line end.
  void line(std::string_view cp437 = {});
  void newLine();
  // To column n (1-based); on the next line when the position is past n.
  void tab(int column);
  void blanks(int n);
  // A number laid out by a picture ("######,.##"), from its number text or
  // a float; and the unformatted form (" 12.5 ").
  void number(std::string_view picture, std::string_view numberText);
  void number(std::string_view picture, float value);
  // The same with a picture taken apart once, for many amounts.
  void number(const NumberPicture& picture, std::string_view numberText);
  void number(const NumberPicture& picture, float value);
  void unformatted(float value);

  // Control codes; they take no column. normalPrint and condensedPrint set
  // the line width with them (80 and 130).
  void normalPrint();
  void condensedPrint();
  void doubleWidth();
  void formFeed();

  // The print position (1-based column) and the line width.
  int column() const { return column_; }
  int width() const { return width_; }
  const std::string& bytes() const { return bytes_; }
  // Room for a document of about this many bytes, made at once.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  void wrappedText(std::string_view cp437);

  std::string bytes_;
  int column_ = 1;
  int width_ = 80;
};

}  // namespace vendrax
