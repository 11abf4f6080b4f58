// Numbers laid out by a picture such as "######,.## DM", as every printout,
// the payroll form and the fund entry show them.
//
// The numeric field is the run of "#" with an optional "." and optional
// ","; the rest of the picture is literal text before and after it. The
// number is rounded on its decimal text (half away from zero) to the "#"
// after the point and right-aligned with leading blanks in the positions
// before it. A "," before the point groups the integer digits in threes
// (the "," is one more position). "-" stands directly before the first
// digit and uses a position; a value that rounds to zero has no "-"; "0"
// stands before the point when there is a position for it. A number that
// does not fit is printed in full after "%":
//   "######.##", " 2003.125"  -> "  2003.13"
//   "######,.## DM", " 1000000" -> "%1,000,000.00 DM"
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

// The number text as written into records and result items (" 2003.125",
// "-5", " 1.234568E+07"; anything the program reads as a number).
std::string formatNumber(std::string_view picture, std::string_view numberText);

// Room for one formatted number: the text is built in place, and only a
// number too long for it goes to the string.
struct NumberBuffer {
  char fixed[160];
  std::string spill;
};

// A picture taken apart once, for the printouts' many amounts in the same
// layout: format gives what formatNumber gives, without a new string.
class NumberPicture {
 public:
  explicit NumberPicture(std::string_view picture);
  // The view points into buffer.
  std::string_view format(std::string_view numberText, NumberBuffer& buffer) const;

  // Where the numeric field lies in the picture and what it asks for.
  struct Field {
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;
    int positions = 0;  // "#" and "," before the point
    bool point = false;
    std::size_t decimals = 0;
    bool comma = false;
  };

 private:
  std::string picture_;
  Field field_;
};

// A float from its 7-digit number text.
std::string formatNumber(std::string_view picture, float value);

// The form without a picture: blank or "-", the shortest text with at most
// 7 significant digits, one trailing blank (12.5 -> " 12.5 ").
std::string unformattedNumber(float value);

}  // namespace vendrax
