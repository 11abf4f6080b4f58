#include "shell/check_command.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "shell/command_options.h"
#include "shell/export_command.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

constexpr const char* commandName = "vendrax check";
constexpr const char* checkUsage = "Aufruf: vendrax check [--data DIR] [--read-only]\n";
// Highest client, employee and fund number alike; it bounds the loops over possible file names as
// well as the fund test.
constexpr int highest = 99;
// A data file is small; one larger than this is reported, not read.
constexpr std::uintmax_t largestFile = std::uintmax_t{16} << 20;

// Employee fields that the computation and the printouts read as numbers.
constexpr int employeeNumberFields[] = {13, 14, 15, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28,
                                        29, 31, 32, 33, 34, 36, 38, 40, 42, 44, 46, 48};

struct Findings {
  std::vector<std::string> lines;
  void add(const std::string& file, const std::string& text) {
    lines.push_back(file + ": " + text);
  }
};

// The files of the directory by lower-case name (several when names differ
// only in case).
using DirectoryFiles = std::map<std::string, std::vector<fs::path>>;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Of several files whose names differ only in case, this gives the first in sorted order;
// checkDirectory reports the clash itself. The pointer leads into the map and holds only while the
// map is unchanged.
const fs::path* fileNamed(const DirectoryFiles& files, std::string_view dosName) {
  const auto it = files.find(lower(std::string(dosName)));
  return it == files.end() ? nullptr : &it->second.front();
}

// The file's bytes, or nullopt after a finding.
std::optional<std::string> readData(const fs::path& file, Findings& findings) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  const std::string name = file.filename().string();
  // A failed file_size returns the largest value of its type, so both conditions hold then; ec
  // selects the message about reading instead of the one about size.
  if (ec || size > largestFile) {
    findings.add(name, ec ? "kann nicht gelesen werden (" + ec.message() + ")"
                          : "ist mit " + std::to_string(size) + " Bytes keine Datendatei");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  // Inserting an empty buffer sets failbit on bytes, not on in, so an empty file passes the test
  // below and comes back as an empty string rather than as a finding.
  bytes << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    findings.add(name, "kann nicht gelesen werden");
    return std::nullopt;
  }
  return bytes.str();
}

// A number field: blanks, or a number and nothing else. The program reads
// "12,50" as 12, so a decimal comma is a finding.
bool readsAsNumber(std::string_view text, bool slashAllowed = false) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  const auto last = text.find_last_not_of(' ');
  std::string value(text.substr(first, last - first + 1));
  // Slashes are dropped before the number test: "12/34" is judged as 1234, and a field holding
  // nothing but slashes counts as blank.
  if (slashAllowed) std::erase(value, '/');
  if (value.empty()) return true;
  // exactDecimal reads the longest leading number; the rest must be empty.
  std::size_t i = 0;
  if (value[i] == '-' || value[i] == '+') ++i;
  bool digits = false;
  bool point = false;
  for (; i < value.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(value[i]))) {
      digits = true;
    } else if (value[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so "-" and "." alone fail, while "5." and "-.5" pass. A blank
  // inside the number, as in "1 2", has already failed in the loop.
  return digits;
}

struct Layout {
  int length;
  // Field names and ranges (1-based start, width) for the findings.
  std::vector<std::pair<int, int>> fields;
  std::vector<std::string> labels;
};

// pos counts from 0 and the field starts from 1, hence pos + 1: a field with start 4 and width 30
// covers pos 3 to 32. A byte that lies in no field is named by its 1-based position.
std::string fieldName(const Layout& layout, std::size_t pos) {
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    const auto [start, width] = layout.fields[f];
    if (pos + 1 >= static_cast<std::size_t>(start) &&
        pos + 1 < static_cast<std::size_t>(start + width)) {
      std::string label = layout.labels[f];
      const auto begin = label.find_first_not_of(' ');
      label = begin == std::string::npos
                  ? ""
                  : label.substr(begin, label.find_last_not_of(' ') - begin + 1);
      return "Feld " + std::to_string(f + 1) +
             (label.empty() ? "" : " (" + cp437ToUtf8(label) + ")");
    }
  }
  return "Position " + std::to_string(pos + 1);
}

// The records of a record file; a length that is not a whole number of
// records and records with control bytes are findings.
std::vector<std::string> checkRecords(const std::string& name, const std::string& bytes,
                                      const Layout& layout, Findings& findings) {
  const auto length = static_cast<std::size_t>(layout.length);
  // The check goes on after this finding, and the loop below ignores the incomplete tail: 310
  // bytes at a record length of 153 give two records and 4 bytes too many. An empty file gives no
  // records and no finding.
  if (bytes.size() % length != 0) {
    findings.add(name, "Länge " + std::to_string(bytes.size()) +
                           " ist kein Vielfaches der Satzlänge " + std::to_string(length) + " (" +
                           std::to_string(bytes.size() % length) + " Bytes zu viel)");
  }
  std::vector<std::string> records;
  for (std::size_t r = 0; r + length <= bytes.size(); r += length) {
    std::string record = bytes.substr(r, length);
    const std::size_t n = r / length + 1;
    if (record[0] != freeRecordMarker) {
      const auto bad = std::find_if(record.begin(), record.end(), [](char c) {
        // Without the cast, a code page 437 umlaut such as 0x84 would be negative where char is
        // signed and would be taken for a control byte.
        const auto b = static_cast<unsigned char>(c);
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
    // Free and damaged records are kept too, because the callers and isFilled take the index plus
    // one as the record number.
    records.push_back(std::move(record));
  }
  return records;
}

void numberField(Findings& findings, const std::string& name, std::size_t record,
                 const Layout& layout, int field, const std::string& text,
                 bool slashAllowed = false) {
  if (readsAsNumber(text, slashAllowed)) return;
  std::string shown = text;
  // Blank text has already returned above, since readsAsNumber accepts it, so at least one
  // character is left to show after the trailing blanks are cut.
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
    // The table holds only starts, so a width is the distance to the next start. The last field
    // ends one past the record in 1-based counting: a record length of 153 gives the end 154.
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

// The labels are empty, so findings show the bare number, as in "Feld 5". One must still be added
// per field, because fieldName reads labels at the field's index without a bounds check.
Layout fundLayout() {
  Layout l{FundRecord::length, {}, {}};
  for (int f = 1; f <= fundFieldCount; ++f) {
    l.fields.emplace_back(fundFieldOffset(f), fundFieldWidth(f));
    l.labels.emplace_back();
  }
  return l;
}

// n counts from 1. A number outside the file and a free record give the same answer, so callers
// need no range check of their own.
bool isFilled(const std::vector<std::string>& records, int n) {
  return n >= 1 && n <= static_cast<int>(records.size()) &&
         records[static_cast<std::size_t>(n - 1)][0] != freeRecordMarker;
}

void checkDirectory(const DirectoryFiles& files, Findings& findings) {
  for (const auto& [name, paths] : files) {
    if (paths.size() < 2) continue;
    std::string names;
    for (const auto& p : paths) names += (names.empty() ? "" : ", ") + p.filename().string();
    findings.add(paths.front().filename().string(),
                 "Dateinamen unterscheiden sich nur in der Groß-/Kleinschreibung: " + names);
  }

  // Stays empty when the client file is missing or unreadable; isFilled then answers no for every
  // client number. A missing file is not a finding in itself.
  std::vector<std::string> clients;
  const Layout client = clientLayout();
  if (const fs::path* file = fileNamed(files, clientFileName)) {
    if (const auto bytes = readData(*file, findings)) {
      clients = checkRecords(file->filename().string(), *bytes, client, findings);
      for (std::size_t r = 0; r < clients.size(); ++r) {
        if (clients[r][0] == freeRecordMarker) continue;
        numberField(findings, file->filename().string(), r + 1, client, 1, clients[r].substr(0, 3));
      }
    }
  }

  std::vector<std::string> funds;
  const Layout fund = fundLayout();
  if (const fs::path* file = fileNamed(files, fundFileName)) {
    if (const auto bytes = readData(*file, findings)) {
      funds = checkRecords(file->filename().string(), *bytes, fund, findings);
      for (std::size_t r = 0; r < funds.size(); ++r) {
        if (funds[r][0] == freeRecordMarker) continue;
        const FundRecord record(funds[r]);
        for (int f = 1; f <= fundFieldCount; ++f) {
          // Fields 2 to 4 are exempt from the number test, and field 5 is the one field where
          // slashes are accepted.
          if (f >= 2 && f <= 4) continue;
          numberField(findings, file->filename().string(), r + 1, fund, f, record.field(f), f == 5);
        }
      }
    }
  }

  if (const fs::path* file = fileNamed(files, companyNumberFileName)) {
    if (const auto bytes = readData(*file, findings)) {
      // One unnamed field spans the whole record, so a control byte anywhere in it is reported
      // under "Feld 1".
      const Layout numbers{CompanyNumberRecord::length, {{1, CompanyNumberRecord::length}}, {""}};
      const auto records = checkRecords(file->filename().string(), *bytes, numbers, findings);
      for (std::size_t r = 0; r < records.size(); ++r) {
        // Record r + 1 belongs to the client of that number. A blank record claims no client, so
        // it is passed over even where the client does not exist.
        const bool used = records[r].find_first_not_of(' ') != std::string::npos;
        if (used && !isFilled(clients, static_cast<int>(r + 1))) {
          findings.add(file->filename().string(),
                       "Satz " + std::to_string(r + 1) + ": Betriebsnummern für Mandant " +
                           std::to_string(r + 1) + ", den es nicht gibt");
        }
      }
    }
  }

  // Employees by client; their funds.
  std::map<int, std::vector<std::string>> employees;
  const Layout employee = employeeLayout();
  for (int c = 1; c <= highest; ++c) {
    const fs::path* file = fileNamed(files, employeeFileName(c));
    if (!file) continue;
    const auto bytes = readData(*file, findings);
    if (!bytes) continue;
    const std::string name = file->filename().string();
    // The entry is made only after the file has been read, so a client missing from the map later
    // means that no employee file of it could be used. References into a std::map survive later
    // insertions, so records stays valid.
    auto& records = employees[c] = checkRecords(name, *bytes, employee, findings);
    for (std::size_t r = 0; r < records.size(); ++r) {
      if (records[r][0] == freeRecordMarker) continue;
      const EmployeeRecord record(records[r]);
      for (const int f : employeeNumberFields)
        numberField(findings, name, r + 1, employee, f, record.field(f));
      const std::string fundText = record.fundNo();
      const auto value = exactDecimal(fundText, '.');
      // std::stoi sees at most two characters and no decimal point, so it cannot overflow. A value
      // of "7" gives fund 7; "7.5" and "123" give 0, which the range test below reports as no
      // fund.
      const int fundNo = value && value->find('.') == std::string::npos && value->size() <= 2
                             ? std::stoi(*value)
                             : 0;
      if (fundNo < 1 || fundNo > highest) {
        findings.add(name, "Satz " + std::to_string(r + 1) + ", Feld 15 (Kassennr.): keine Kasse");
      } else if (!isFilled(funds, fundNo)) {
        findings.add(name, "Satz " + std::to_string(r + 1) + ", Feld 15 (Kassennr.): Kasse " +
                               std::to_string(fundNo) + " ist nicht erfaßt");
      }
    }
  }

  // Year files: by the name each client and employee would have.
  std::set<std::string> yearPrefixes;
  for (const auto& [name, paths] : files) {
    // The shortest name that passes is "ja.dat", so substr(2, 2) has two characters in every case;
    // its ".d" is dropped by the digit test below.
    if (name.size() > 4 && name.starts_with("ja") && name.ends_with(".dat"))
      yearPrefixes.insert(name.substr(2, 2));
  }
  std::map<std::string, std::pair<int, int>> owners;
  for (const std::string& yy : yearPrefixes) {
    // std::stoi would throw on letters, as for a name beginning "jaxy", so such prefixes are left
    // out here.
    if (!std::isdigit(static_cast<unsigned char>(yy[0])) ||
        !std::isdigit(static_cast<unsigned char>(yy[1])))
      continue;
    // File names are generated and compared instead of being parsed, which leaves their pattern to
    // yearResultFileName alone. Each two-digit year found costs 99 x 99 = 9801 names; "93" is
    // passed on as 1993. A file matching none of them is ignored.
    for (int c = 1; c <= highest; ++c) {
      for (int e = 1; e <= highest; ++e)
        owners[lower(yearResultFileName(1900 + std::stoi(yy), c, e))] = {c, e};
    }
  }
  for (const auto& [name, paths] : files) {
    const auto owner = owners.find(name);
    if (owner == owners.end()) continue;
    const std::string shown = paths.front().filename().string();
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(paths.front(), ec);
    // The size is the only test of a year file itself; its contents are not read.
    if (size != static_cast<std::uintmax_t>(yearResultFileLength)) {
      findings.add(shown, "Länge " + std::to_string(size) + " statt " +
                              std::to_string(yearResultFileLength) + " (50 Sätze zu 240 Zeichen)");
    }
    const auto [c, e] = owner->second;
    const auto it = employees.find(c);
    if (it == employees.end() || !isFilled(it->second, e)) {
      findings.add(shown, "Jahresdatei von Arbeitnehmer " + std::to_string(e) + " des Mandanten " +
                              std::to_string(c) + ", den es nicht gibt");
    }
  }
}

}  // namespace

int runCheckCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  fs::path dir = ".";
  try {
    const CommandOptions options(args, {"--data"});
    if (const auto d = options.dataDirectory()) dir = *d;
    chooseReadOnlyRun(dir);
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, checkUsage);
  }
  DirectoryFiles files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_regular_file(kind))
      files[lower(it->path().filename().string())].push_back(it->path());
  }
  if (ec) {
    err << commandName << ": Das Datenverzeichnis " << dir.string()
        << " kann nicht gelesen werden (" << ec.message() << ")\n";
    return 2;
  }
  for (auto& [name, paths] : files) std::sort(paths.begin(), paths.end());
  Findings findings;
  checkDirectory(files, findings);
  for (const std::string& line : findings.lines) out << line << "\n";
  if (findings.lines.empty()) {
    out << "Keine Befunde in " << dir.string() << ".\n";
    return 0;
  }
  out << findings.lines.size() << (findings.lines.size() == 1 ? " Befund" : " Befunde") << " in "
      << dir.string() << ".\n";
  return 1;
}

}  // namespace vendrax
