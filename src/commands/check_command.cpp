/*
 * Checks a data directory and prints one line per finding, without changing the files.
 * runCheckCommand lists the entries by lower-case name, and checkDirectory then runs the checks in
 * a fixed order over one CheckedDirectory. Reading goes through readData, which refuses unsuitable
 * entries, and record files are cut up by checkRecords with a Layout that gives field positions
 * for the messages. The client, fund and employee records stay in CheckedDirectory, where later
 * checks look up whether a number referred to is filled. Problems in the data are collected in
 * Findings and do not stop the run; their count decides between status 0 and 1.
 */
#include "commands/check_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/command_options.h"
#include "data/client_file.h"
#include "data/decimal_text.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

constexpr const char* commandName = "vendrax check";
constexpr const char* checkUsage = "Aufruf: vendrax check [--data DIR] [--read-only]\n";
// Upper limit for client, employee and fund numbers alike; the loops over file names and the fund
// check rely on it.
constexpr int highest = 99;
// A data file is small; one larger than this is reported, not read.
constexpr std::uintmax_t largestFile = std::uintmax_t{16} << 20;

// Keeps the findings in the order the checks add them; they are printed after the last check.
struct Findings {
  std::vector<std::string> lines;
  void add(const std::string& file, const std::string& text) {
    lines.push_back(file + ": " + text);
  }
};

// The entries of the directory by lower-case name (several when names
// differ only in case), whatever they are.
using DirectoryFiles = std::map<std::string, std::vector<fs::path>>;

// What the check reads: the directory's entries and what the files hold.
struct CheckedDirectory {
  fs::path dir = ".";
  DirectoryFiles files;
  // Record n stands at index n - 1. The list stays empty when the file is absent or cannot be
  // read, and isFilled then answers no for each number. The same holds for funds.
  std::vector<std::string> clients;
  std::vector<std::string> funds;
  // By client number; a client has an entry once its employee file has been read, even if that
  // file holds no whole record.
  std::map<int, std::vector<std::string>> employees;
};

// tolower is undefined for negative values, and a char above 0x7F may be negative; hence the cast
// to unsigned char.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Points into the map, so it is valid while the map is unchanged. Where several names differ only
// in case, it takes the first in sorted order, which is why runCheckCommand sorts the paths before
// the checks.
const fs::path* fileNamed(const DirectoryFiles& files, std::string_view dosName) {
  const auto it = files.find(lower(std::string(dosName)));
  return it == files.end() ? nullptr : &it->second.front();
}

std::string systemText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Why the program cannot use the entry as a data file, or "" when it is a
// regular file or a link to one inside the directory or below it (the only
// links the program follows).
std::string kindName(mode_t mode) {
  // Expects a mode that is not a regular file, which unusableReason has ruled out; what is left
  // for the last line is, for example, a socket.
  if (S_ISDIR(mode)) return "ein Ordner";
  if (S_ISFIFO(mode)) return "eine benannte Pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "ein Gerät";
  return "keine gewöhnliche Datei";
}

// Looks at the entry itself first with lstat, and only for a link at its target. The result
// continues a sentence that begins with the file name, and an empty result lets readData go on to
// open the file.
std::string unusableReason(const fs::path& entry, const fs::path& dir) {
  struct stat st;
  if (::lstat(entry.c_str(), &st) != 0) return "ist nicht zu finden (" + systemText(errno) + ")";
  if (!S_ISLNK(st.st_mode)) {
    if (S_ISREG(st.st_mode)) return "";
    return "ist " + kindName(st.st_mode) + ", keine Datendatei";
  }
  std::error_code ec;
  const fs::path target = fs::canonical(entry, ec);
  // stat follows the link and overwrites st, so the tests below see the mode of the target and no
  // longer that of the link.
  if (ec || ::stat(entry.c_str(), &st) != 0) return "ist eine Verknüpfung, deren Ziel fehlt";
  if (!S_ISREG(st.st_mode)) {
    return "ist eine Verknüpfung auf " + target.string() + ", und das ist " + kindName(st.st_mode);
  }
  // The program follows a link to a file in the directory or below it.
  const fs::path base = fs::canonical(dir, ec);
  // Both paths are canonical, so a data directory that is itself reached through a link compares
  // correctly. The comparison goes by path elements, not characters: for the base /a/data, the
  // target /a/data/old/x is inside, while /a/data2/x differs at the second element and is outside.
  if (ec ||
      std::mismatch(base.begin(), base.end(), target.begin(), target.end()).first != base.end()) {
    return "ist eine Verknüpfung aus dem Verzeichnis hinaus (auf " + target.string() +
           "); das Programm folgt nur Verknüpfungen im Verzeichnis";
  }
  return "";
}

// The bytes of a regular file, opened without blocking (a FIFO that took
// its place meanwhile is refused, not waited on).
std::optional<std::string> readRegular(const fs::path& file, std::string& reason) {
  // The caller must pass an empty reason: at the end, any text in it means failure and the bytes
  // are dropped.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = "kann nicht gelesen werden (" + systemText(errno) + ")";
    return std::nullopt;
  }
  struct stat st;
  std::string bytes;
  // Asks the open descriptor, not the name, so type and size belong to the very file that is read
  // below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "ist keine gewöhnliche Datei";
  } else if (static_cast<std::uintmax_t>(st.st_size) > largestFile) {
    reason = "ist mit " + std::to_string(st.st_size) + " Bytes keine Datendatei";
  } else {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A signal can interrupt read before any byte arrives; the read is then repeated and not
      // reported as an error.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) reason = "kann nicht gelesen werden (" + systemText(errno) + ")";
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // After a read error part of the file may already be in bytes; it is discarded here so that no
  // check works on a cut file.
  if (!reason.empty()) return std::nullopt;
  return bytes;
}

// The file's bytes, or nullopt after a finding.
std::optional<std::string> readData(const fs::path& file, const fs::path& dir, Findings& findings) {
  const std::string name = file.filename().string();
  std::string reason = unusableReason(file, dir);
  if (reason.empty()) {
    if (auto bytes = readRegular(file, reason)) return bytes;
  }
  findings.add(name, reason);
  return std::nullopt;
}

// A number field: blanks, or a number and nothing else. The program reads
// "12,50" as 12, so a decimal comma is a finding.
bool readsAsNumber(std::string_view text, bool slashAllowed = false) {
  // With slashAllowed the slashes are taken out before the test, so 030/1234 is judged as 0301234.
  if (!slashAllowed) return isNumberText(text);
  std::string value(text);
  std::erase(value, '/');
  return isNumberText(value);
}

// fields and labels run in parallel: labels[f] belongs to fields[f], and fieldName reads both with
// one index, so a layout needs a label, even an empty one, for each field.
struct Layout {
  int length;
  // Field names and ranges (1-based start, width) for the findings.
  std::vector<std::pair<int, int>> fields;
  std::vector<std::string> labels;
};

// pos counts from 0 and the field starts from 1, hence the pos + 1. A field with start 4 and width
// 30 covers pos 3 to 32.
std::string fieldName(const Layout& layout, std::size_t pos) {
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    const auto [start, width] = layout.fields[f];
    if (pos + 1 >= static_cast<std::size_t>(start) &&
        pos + 1 < static_cast<std::size_t>(start + width)) {
      std::string label = layout.labels[f];
      // Labels may be padded with blanks; a label of blanks alone becomes empty, and the finding
      // then shows just the field number.
      const auto begin = label.find_first_not_of(' ');
      label = begin == std::string::npos
                  ? ""
                  : label.substr(begin, label.find_last_not_of(' ') - begin + 1);
      return "Feld " + std::to_string(f + 1) +
             (label.empty() ? "" : " (" + cp437ToUtf8(label) + ")");
    }
  }
  // Reached for a byte that lies in none of the layout's fields.
  return "Position " + std::to_string(pos + 1);
}

// The records of a record file; a length that is not a whole number of
// records and records with control bytes are findings.
std::vector<std::string> checkRecords(const std::string& name, const std::string& bytes,
                                      const Layout& layout, Findings& findings) {
  const auto length = static_cast<std::size_t>(layout.length);
  if (bytes.size() % length != 0) {
    findings.add(name, "Länge " + std::to_string(bytes.size()) +
                           " ist kein Vielfaches der Satzlänge " + std::to_string(length) + " (" +
                           std::to_string(bytes.size() % length) + " Bytes zu viel)");
  }
  std::vector<std::string> records;
  // Takes whole records only. With a record length of 100, a file of 250 bytes gives two records
  // and a finding for the 50 bytes left over; an empty file gives no records and no length
  // finding.
  for (std::size_t r = 0; r + length <= bytes.size(); r += length) {
    std::string record = bytes.substr(r, length);
    const std::size_t n = r / length + 1;
    // The rest of a free record is not examined, so old contents behind the marker cause no
    // finding.
    if (record[0] != freeRecordMarker) {
      const auto bad = std::find_if(record.begin(), record.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, since they are letters and signs in code page 437.
        return b < 0x20 || b == 0x7F;
      });
      if (bad != record.end()) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*bad));
        findings.add(name, "Satz " + std::to_string(n) + ", " +
                               fieldName(layout, static_cast<std::size_t>(bad - record.begin())) +
                               ": weder frei (\"@\") noch gefüllt (Steuerzeichen " + code + ")");
      }
    }
    // A record with a finding is kept too; leaving it out would shift the numbers of the records
    // after it.
    records.push_back(std::move(record));
  }
  return records;
}

// field counts from 1. Its start column, less one, is the position that fieldName expects, so the
// message names the field as a whole and not the offending character.
void numberField(Findings& findings, const std::string& name, std::size_t record,
                 const Layout& layout, int field, const std::string& text,
                 bool slashAllowed = false) {
  if (readsAsNumber(text, slashAllowed)) return;
  std::string shown = text;
  // Drops the padding on the right for the message; on a text of blanks alone find_last_not_of
  // gives npos, npos + 1 is 0, and the whole text goes.
  shown.erase(shown.find_last_not_of(' ') + 1);
  findings.add(
      name,
      "Satz " + std::to_string(record) + ", " +
          fieldName(layout, static_cast<std::size_t>(
                                layout.fields[static_cast<std::size_t>(field - 1)].first - 1)) +
          ": \"" + cp437ToUtf8(shown) + "\" ist keine Zahl");
}

Layout clientLayout() {
  Layout l{ClientRecord::length, {}, {"Nr.", "Firma", "Strasse", "Plz Ort", "Telefon", "Fax"}};
  for (int f = 0; f < 6; ++f) {
    const int start = clientFieldOffsets[f];
    // The offsets give just the starts, so a field ends where the next one begins. The last runs
    // to the end of the record, whose exclusive end is length + 1 when counting from 1: in a
    // record of 200, a field starting at 181 gets width 20.
    const int end = f < 5 ? clientFieldOffsets[f + 1] : ClientRecord::length + 1;
    l.fields.emplace_back(start, end - start);
  }
  return l;
}

Layout employeeLayout() {
  Layout l{employeeRecordLength, {}, {}};
  for (int f = 0; f < employeeFieldCount; ++f) {
    l.fields.emplace_back(employeeFieldOffsets[static_cast<std::size_t>(f)],
                          employeeFieldWidths[static_cast<std::size_t>(f)]);
    l.labels.emplace_back(employeeFieldLabels[static_cast<std::size_t>(f)]);
  }
  return l;
}

Layout fundLayout() {
  Layout l{FundRecord::length, {}, {}};
  for (int f = 1; f <= fundFieldCount; ++f) {
    l.fields.emplace_back(fundFieldOffset(f), fundFieldWidth(f));
    // Fund fields have no label text; the empty entry keeps labels as long as fields.
    l.labels.emplace_back();
  }
  return l;
}

// n counts from 1, as in the files. Numbers below 1 or beyond the records read are not filled, so
// callers may pass a number without checking its range first.
bool isFilled(const std::vector<std::string>& records, int n) {
  return n >= 1 && n <= static_cast<int>(records.size()) &&
         records[static_cast<std::size_t>(n - 1)][0] != freeRecordMarker;
}

// A file of fewer records than the program keeps in it: what the missing
// records read as.
void checkRecordCount(const std::string& name, const std::vector<std::string>& records,
                      int expected, const char* missingReadAs, Findings& findings) {
  // Looks for missing records only; a longer file passes. With 99 expected, 98 held gives "Satz 99
  // gilt", and 40 held gives "Satz 41 bis 99 gelten".
  const int held = static_cast<int>(records.size());
  if (held >= expected) return;
  const std::string missing = held + 1 == expected ? "Satz " + std::to_string(expected) + " gilt"
                                                   : "Satz " + std::to_string(held + 1) + " bis " +
                                                         std::to_string(expected) + " gelten";
  findings.add(name, "hält nur " + std::to_string(held) + " von " + std::to_string(expected) +
                         " Sätzen; " + missing + " als " + missingReadAs);
}

// Needs the map keyed by lower-case name: a key with two or more paths is a clash. The checks that
// go through fileNamed read just the first of them.
void checkNameCase(const DirectoryFiles& files, Findings& findings) {
  for (const auto& [name, paths] : files) {
    if (paths.size() < 2) continue;
    std::string names;
    for (const auto& p : paths) names += (names.empty() ? "" : ", ") + p.filename().string();
    findings.add(paths.front().filename().string(),
                 "Dateinamen unterscheiden sich nur in der Groß-/Kleinschreibung: " + names);
  }
}

// Leaves the records in d.clients for checkCompanyNumbers. A missing file is no finding, here and
// in the checks below.
void checkClients(CheckedDirectory& d, Findings& findings) {
  const fs::path* file = fileNamed(d.files, clientFileName);
  if (!file) return;
  const auto bytes = readData(*file, d.dir, findings);
  if (!bytes) return;
  const std::string name = file->filename().string();
  const Layout layout = clientLayout();
  d.clients = checkRecords(name, *bytes, layout, findings);
  checkRecordCount(name, d.clients, clientFileRecordCount, "frei", findings);
  for (std::size_t r = 0; r < d.clients.size(); ++r) {
    if (d.clients[r][0] == freeRecordMarker) continue;
    numberField(findings, name, r + 1, layout, 1, d.clients[r].substr(0, 3));
  }
}

// Fills d.funds, which checkEmployeeFund needs, so it has to run before checkEmployees.
void checkFunds(CheckedDirectory& d, Findings& findings) {
  const fs::path* file = fileNamed(d.files, fundFileName);
  if (!file) return;
  const auto bytes = readData(*file, d.dir, findings);
  if (!bytes) return;
  const std::string name = file->filename().string();
  const Layout layout = fundLayout();
  d.funds = checkRecords(name, *bytes, layout, findings);
  checkRecordCount(name, d.funds, fundFileRecordCount, "frei", findings);
  for (std::size_t r = 0; r < d.funds.size(); ++r) {
    if (d.funds[r][0] == freeRecordMarker) continue;
    const FundRecord record(d.funds[r]);
    for (int f = 1; f <= fundFieldCount; ++f) {
      // Name, street and town are texts; the phone may hold a "/".
      if (f >= 2 && f <= 4) continue;
      numberField(findings, name, r + 1, layout, f, record.field(f), f == 5);
    }
  }
}

void checkCompanyNumbers(const CheckedDirectory& d, Findings& findings) {
  const fs::path* file = fileNamed(d.files, companyNumberFileName);
  if (!file) return;
  const auto bytes = readData(*file, d.dir, findings);
  if (!bytes) return;
  const std::string name = file->filename().string();
  // The whole record counts as one field without a label, as this check does not look inside it.
  const Layout numbers{CompanyNumberRecord::length, {{1, CompanyNumberRecord::length}}, {""}};
  const auto records = checkRecords(name, *bytes, numbers, findings);
  checkRecordCount(name, records, companyNumberFileRecordCount, "leer", findings);
  for (std::size_t r = 0; r < records.size(); ++r) {
    // Position decides the owner: record 7 belongs to client 7. A record of blanks is unused and
    // needs no client; any other one must find record 7 of the client file filled.
    const bool used = records[r].find_first_not_of(' ') != std::string::npos;
    if (used && !isFilled(d.clients, static_cast<int>(r + 1))) {
      findings.add(name, "Satz " + std::to_string(r + 1) + ": Betriebsnummern für Mandant " +
                             std::to_string(r + 1) + ", den es nicht gibt");
    }
  }
}

// The employee's fund: a number of a fund that is filled.
void checkEmployeeFund(const CheckedDirectory& d, const std::string& name, std::size_t record,
                       const EmployeeRecord& employee, Findings& findings) {
  // Converts only a value of at most two characters without a decimal point, which keeps stoi
  // within range. Anything else, such as 100 or 1.5, becomes 0 and is reported as no fund.
  const auto value = exactDecimal(employee.fundNo(), '.');
  const int fundNo =
      value && value->find('.') == std::string::npos && value->size() <= 2 ? std::stoi(*value) : 0;
  const std::string where = "Satz " + std::to_string(record) + ", Feld 15 (Kassennr.): ";
  if (fundNo < 1 || fundNo > highest) {
    findings.add(name, where + "keine Kasse");
  } else if (!isFilled(d.funds, fundNo)) {
    findings.add(name, where + "Kasse " + std::to_string(fundNo) + " ist nicht erfaßt");
  }
}

// Tries the file name of each possible client number, whether or not the client file has that
// client.
void checkEmployees(CheckedDirectory& d, Findings& findings) {
  const Layout layout = employeeLayout();
  for (int c = 1; c <= highest; ++c) {
    const fs::path* file = fileNamed(d.files, employeeFileName(c));
    if (!file) continue;
    const auto bytes = readData(*file, d.dir, findings);
    if (!bytes) continue;
    const std::string name = file->filename().string();
    // The reference stays valid because a std::map does not move its elements; the records are
    // kept for checkYearFiles.
    const auto& records = d.employees[c] = checkRecords(name, *bytes, layout, findings);
    checkRecordCount(name, records, employeeFileRecordCount, "frei", findings);
    for (std::size_t r = 0; r < records.size(); ++r) {
      if (records[r][0] == freeRecordMarker) continue;
      const EmployeeRecord record(records[r]);
      for (int f = 1; f <= employeeFieldCount; ++f) {
        if (employeeFieldIsNumber(f))
          numberField(findings, name, r + 1, layout, f, record.field(f));
      }
      checkEmployeeFund(d, name, r + 1, record, findings);
    }
  }
}

// The result items the program reads as numbers.
bool isNumberItem(int k) {
  // Within the range from hoursWorked to childAllowancesText, the item alwaysEmpty and items 13,
  // 22 and 25 to 29 are exempt; checkYearSlots tests those for control bytes only.
  return (k >= resultitem::hoursWorked && k <= resultitem::childAllowancesText) &&
         k != resultitem::alwaysEmpty && k != 13 && k != 22 && (k < 25 || k > 29);
}

bool hasControlBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// Every slot of a year file: control bytes anywhere, and an item the
// program reads as a number that holds none. One finding names the first
// such slot and counts the others.
void checkYearSlots(const std::string& name, const std::string& bytes, Findings& findings) {
  const YearResults results(bytes);
  int bad = 0;
  std::string first;
  for (int k = 1; k <= resultItemCount; ++k) {
    for (int m = 1; m <= 12; ++m) {
      const std::string_view slot = results.slot(k, m);
      const bool control = hasControlBytes(slot);
      if (!control && (!isNumberItem(k) || isNumberText(slot))) continue;
      // Later bad slots are counted but not described; first keeps the text of the earliest, going
      // by item and then by month.
      if (++bad > 1) continue;
      // Columns count from 1 within the record: with slots 20 wide, month 3 covers 41 to 60.
      const int from = (m - 1) * resultSlotWidth + 1;
      std::string shown(slot.substr(0, slot.find_last_not_of(' ') + 1));
      first = "Satz " + std::to_string(k) + ", Monat " + std::to_string(m) + " (Stellen " +
              std::to_string(from) + "-" + std::to_string(from + resultSlotWidth - 1) + "): ";
      if (control) {
        char code[8];
        const auto at = std::find_if(slot.begin(), slot.end(), [](char c) {
          return hasControlBytes(std::string_view(&c, 1));
        });
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*at));
        first += std::string("Steuerzeichen ") + code;
      } else {
        first += "\"" + cp437ToUtf8(shown) + "\" ist keine Zahl";
      }
    }
  }
  if (bad == 0) return;
  // bad includes the slot already described, so five bad slots read as four more.
  if (bad > 1) first += " (und " + std::to_string(bad - 1) + " weitere Felder dieser Art)";
  findings.add(name, first);
}

// The year files by the name each client and employee would have.
std::map<std::string, std::pair<int, int>> yearFileOwners(const DirectoryFiles& files) {
  // Collects the two characters after "ja", so ja94 at the start of a name gives 94. A set holds
  // each year once, however many files it has.
  std::set<std::string> yearPrefixes;
  for (const auto& [name, paths] : files) {
    if (name.size() > 4 && name.starts_with("ja") && name.ends_with(".dat"))
      yearPrefixes.insert(name.substr(2, 2));
  }
  std::map<std::string, std::pair<int, int>> owners;
  for (const std::string& yy : yearPrefixes) {
    // Other names can match the pattern as well: jahr.dat gives "hr", on which stoi would throw.
    if (!std::isdigit(static_cast<unsigned char>(yy[0])) ||
        !std::isdigit(static_cast<unsigned char>(yy[1])))
      continue;
    for (int c = 1; c <= highest; ++c) {
      // Builds the 99 x 99 possible names of a year instead of taking a found name apart, so the
      // naming rule stays in yearResultFileName. They are put in lower case to match the keys of
      // DirectoryFiles.
      for (int e = 1; e <= highest; ++e)
        owners[lower(yearResultFileName(1900 + std::stoi(yy), c, e))] = {c, e};
    }
  }
  return owners;
}

void checkYearFiles(const CheckedDirectory& d, Findings& findings) {
  const auto owners = yearFileOwners(d.files);
  for (const auto& [name, paths] : d.files) {
    const auto owner = owners.find(name);
    // A file whose name fits no client and employee is not a year file and is passed over.
    if (owner == owners.end()) continue;
    const std::string shown = paths.front().filename().string();
    const auto bytes = readData(paths.front(), d.dir, findings);
    if (!bytes) continue;
    // A wrong length does not end the check of this file; its slots and its owner are still
    // examined.
    if (bytes->size() != static_cast<std::size_t>(yearResultFileLength)) {
      findings.add(shown, "Länge " + std::to_string(bytes->size()) + " statt " +
                              std::to_string(yearResultFileLength) + " (50 Sätze zu 240 Zeichen)");
    }
    checkYearSlots(shown, *bytes, findings);
    const auto [c, e] = owner->second;
    // Relies on d.employees, so checkEmployees must have run. A client without an employee file
    // that could be read counts as having no employees.
    const auto it = d.employees.find(c);
    if (it == d.employees.end() || !isFilled(it->second, e)) {
      findings.add(shown, "Jahresdatei von Arbeitnehmer " + std::to_string(e) + " des Mandanten " +
                              std::to_string(c) + ", den es nicht gibt");
    }
  }
}

// Files that users other than the owner may read or write: pay, social
// security and bank numbers are the owner's alone.
void checkFileRights(const DirectoryFiles& files, Findings& findings) {
  constexpr fs::perms others = fs::perms::group_all | fs::perms::others_all;
  for (const auto& [name, paths] : files) {
    for (const fs::path& path : paths) {
      std::error_code ec;
      // status follows links, so the rights shown are those of the target. This check covers the
      // regular files of the directory in general, not just those the program knows by name.
      const fs::file_status status = fs::status(path, ec);
      // Files the program cannot use have a finding of their own.
      if (ec || !fs::is_regular_file(status)) continue;
      const fs::perms perms = status.permissions();
      if ((perms & others) == fs::perms::none) continue;
      char mode[8];
      // The mask leaves the nine permission bits, so the text is three octal digits: 644 is called
      // readable, 620 readable or writable because the group may write.
      std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(perms) & 0777u);
      findings.add(
          path.filename().string(),
          std::string("auch für andere Benutzer ") +
              ((perms & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none
                   ? "les- oder schreibbar"
                   : "lesbar") +
              " (Rechte " + mode + "); mit chmod 600 " + path.filename().string() +
              " nur für den Besitzer freigeben");
    }
  }
}

// One check per kind of file; the later ones use what the earlier read.
void checkDirectory(CheckedDirectory& d, Findings& findings) {
  checkNameCase(d.files, findings);
  // Order matters from here on: company numbers are checked against the clients, employees against
  // the funds, and year files against the employees.
  checkClients(d, findings);
  checkFunds(d, findings);
  checkCompanyNumbers(d, findings);
  checkEmployees(d, findings);
  checkYearFiles(d, findings);
  checkFileRights(d.files, findings);
}

}  // namespace

// Gives status 0 without findings, 1 with findings and 2 when the directory cannot be listed; a
// usage error gives what reportUsageError returns.
int runCheckCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  CheckedDirectory d;
  try {
    const CommandOptions options(args, {"--data"});
    if (const auto dir = options.dataDirectory()) d.dir = *dir;
    chooseReadOnlyRun(d.dir);
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, checkUsage);
  }
  std::error_code ec;
  // Uses the forms that fill ec instead of throwing. An error on opening or on stepping ends the
  // loop, and the test after it handles both, so no check runs on a partial list.
  for (fs::directory_iterator it(d.dir, ec), end; !ec && it != end; it.increment(ec)) {
    d.files[lower(it->path().filename().string())].push_back(it->path());
  }
  if (ec) {
    err << commandName << ": Das Datenverzeichnis " << d.dir.string()
        << " kann nicht gelesen werden (" << ec.message() << ")\n";
    return 2;
  }
  // The order in which a directory lists its entries is not fixed; sorting makes front() the same
  // path on each run.
  for (auto& [name, paths] : d.files) std::sort(paths.begin(), paths.end());
  Findings findings;
  checkDirectory(d, findings);
  for (const std::string& line : findings.lines) out << line << "\n";
  if (findings.lines.empty()) {
    out << "Keine Befunde in " << d.dir.string() << ".\n";
    return 0;
  }
  out << findings.lines.size() << (findings.lines.size() == 1 ? " Befund" : " Befunde") << " in "
      << d.dir.string() << ".\n";
  return 1;
}

}  // namespace vendrax
