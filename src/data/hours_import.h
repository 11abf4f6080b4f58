// The monthly totals of the time-recording program: its configuration file
// "Tempra.cfg" names a DOS path prefix, under which each employee has a file
// "s" + number + four-digit year + ".TMQ" of 6-character records; record
// 31 + m holds the value of month m. Files are found without regard to case
// and only read.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vendrax {

inline constexpr std::string_view hoursImportConfigName = "Tempra.cfg";

// Drive letters (lower case) of DOS paths and the directories that stand for
// their roots ('c' -> "/srv/zeiterfassung").
using DriveMap = std::map<char, std::string>;

// The first item of a comma-separated text file, read as a list item:
// leading blanks skipped; a quoted item runs to the closing quote, any other
// up to a comma or the line end (CR LF, LF or CR), trailing blanks trimmed;
// Ctrl+Z ends the text.
std::string firstInputItem(std::string_view text);

// The DOS path prefix as a path of this machine, otherwise unchanged (the
// file name follows it directly, so "zeit" gives "zeits71993.TMQ"):
// backslashes become "/", a drive letter is replaced by its directory, and
// a path from the root without a drive is taken on drive C. A relative
// prefix stays relative (to the data directory). ok is false when the drive
// is not mapped.
struct MappedPrefix {
  bool ok = true;
  std::string path;
};
MappedPrefix mapDosPrefix(std::string_view prefix, const DriveMap& drives);

struct HoursImport {
  float hours = 0;
  // Why the value is 0 without a file read (for the log); empty otherwise.
  std::string note;
};

// The value of month (1 to 12) for employeeNo in the year (four digits).
// Call only when the configuration file exists. A missing time-recording
// file or an unmapped drive gives 0; nothing is ever created.
HoursImport importMonthHours(int employeeNo, int month, std::string_view year,
                             const DriveMap& drives);

}  // namespace vendrax
