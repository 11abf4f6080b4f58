/*
 * Collects stored payroll months into rows, renders them as CSV or JSON, and sends the result to
 * the given stream or to a file. storedMonths does the reading of the data files and keeps the
 * items as raw text; the two writers pass them through exactDecimal, which moves characters
 * instead of calculating, so no binary rounding creeps in. The rendered text is complete in memory
 * before the first byte goes out, and a file is replaced only by renaming a finished temporary
 * one.
 */
#include "shell/export_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fixed_record.h"
#include "data/number_text.h"
#include "data/result_captions.h"
#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "shell/command_options.h"
#include "shell/json_text.h"
#include "ui/directory.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax export";
constexpr const char* exportUsage =
    "Aufruf: vendrax export --year JJJJ [--client C] [--data DIR] [--format csv|json]\n"
    "                       [--output DATEI] [--read-only]\n";
constexpr int highestNumber = 99;
// Exponents beyond this are no amount of a payroll: such a text is none.
constexpr int maxShift = 400;

enum class ExportFormat { csv, json };

// The items stay as stored text because the decimal sign depends on the format; fund has already
// been through exactDecimal with a point and is empty if the stored text held no number.
struct ExportRow {
  int client = 0;
  int employee = 0;
  std::string name;  // UTF-8
  std::string fund;  // the fund number as stored with the month
  int month = 0;
  ResultItems items;
};

// Serves as CSV heading and as JSON key, so a column has the same name in both formats.
std::string itemColumn(int k) {
  const std::string_view name = resultItemName(k);
  return name.empty() ? "item" + std::to_string(k) : std::string(name);
}

// Every stored month of the year, by client, employee and month.
std::vector<ExportRow> storedMonths(int year, std::optional<int> onlyClient) {
  std::vector<ExportRow> rows;
  // With a client given both bounds are that number and the loop runs once; otherwise it covers 1
  // to 99.
  for (int c = onlyClient.value_or(1); c <= onlyClient.value_or(highestNumber); ++c) {
    if (countFiles(employeeFileName(c)) == 0) continue;
    for (int e = 1; e <= highestNumber; ++e) {
      const EmployeeRecord employee = readEmployee(c, e);
      // A free record is passed over even if a year file for that employee number still exists.
      if (employee.isFree()) continue;
      const std::string file = yearResultFileName(year, c, e);
      if (countFiles(file) == 0) continue;
      const YearResults results = readResultYear(file);
      for (int m = 1; m <= 12; ++m) {
        // A month counts as stored only if its hours read as something other than 0; its other
        // items are not looked at.
        if (readNumber(results.slot(resultitem::hoursWorked, m)) == 0) continue;
        ExportRow row;
        row.client = c;
        row.employee = e;
        row.name = cp437ToUtf8(trimRight(employee.name()));
        row.month = m;
        for (int k = 1; k <= resultItemCount; ++k) row.items[k] = results.slot(k, m);
        const auto fund = exactDecimal(row.items[resultitem::fundNumberText], '.');
        row.fund = fund.value_or("");
        rows.push_back(std::move(row));
      }
    }
  }
  return rows;
}

// Text without a separator, quote or line break goes out as it is. Otherwise it is wrapped and
// inner quotes are doubled: A "B" becomes "A ""B""".
std::string csvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void writeCsv(std::ostream& out, const std::vector<ExportRow>& rows) {
  out << "client;employee;name;fund;month";
  for (int k = 1; k <= captionedResultItems; ++k) out << ';' << itemColumn(k);
  out << "\r\n";
  for (const ExportRow& r : rows) {
    // fund holds a decimal point, so it is converted once more for the comma. Numbers need no
    // csvField, as they contain only digits, a minus sign and a comma.
    out << r.client << ';' << r.employee << ';' << csvField(r.name) << ';'
        << exactDecimal(r.fund, ',').value_or("") << ';' << r.month;
    for (int k = 1; k <= captionedResultItems; ++k)
      out << ';' << exactDecimal(r.items[k], ',').value_or("");
    out << "\r\n";
  }
}

void writeJson(std::ostream& out, const std::vector<ExportRow>& rows) {
  out << "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExportRow& r = rows[i];
    // The comma is written before an object, except the first, so none is left over after the
    // last. JSON forbids leading zeros in numbers; exactDecimal has removed them, so a stored "07"
    // appears as 7.
    out << (i == 0 ? "\n" : ",\n") << "  {\"client\": " << r.client
        << ", \"employee\": " << r.employee << ", \"name\": " << jsonString(r.name)
        << ", \"fund\": " << (r.fund.empty() ? "null" : r.fund) << ", \"month\": " << r.month;
    for (int k = 1; k <= captionedResultItems; ++k) {
      out << ", \"" << itemColumn(k) << "\": " << exactDecimal(r.items[k], '.').value_or("null");
    }
    out << "}";
  }
  out << "\n]\n";
}

// The text to a file beside which it is written first under a name of its
// own, then renamed.
bool writeFile(const std::filesystem::path& file, const std::string& text, std::ostream& err) {
  const auto failed = [&](int errnum) {
    err << commandName << ": " << notWrittenText(file, errnum) << "\n";
    return false;
  };
  std::filesystem::path temp;
  try {
    temp = createTemporaryBeside(file);
  } catch (const ProcessingError& e) {
    err << commandName << ": " << file.string()
        << " kann nicht geschrieben werden: " << processingErrorText(e) << "\n";
    return false;
  }
  // The stream tells only that it failed, so the reason is taken from errno. It is cleared first,
  // or an older error could be reported; if it is still 0 after a failure, EIO stands in.
  errno = 0;
  std::ofstream f(temp, std::ios::binary | std::ios::trunc);
  f << text;
  // Buffered text may reach the disk only on close, so the stream is tested afterwards and the
  // rename depends on that test.
  f.close();
  int errnum = f ? 0 : (errno != 0 ? errno : EIO);
  std::error_code ec;
  if (f) std::filesystem::rename(temp, file, ec);
  if (ec) errnum = ec.value();
  if (errnum != 0) {
    // remove overwrites ec, which does no harm because errnum already holds the reason to report.
    std::filesystem::remove(temp, ec);
    return failed(errnum);
  }
  return true;
}

}  // namespace

// Rewrites a stored number, possibly with an exponent, as a plain decimal by gathering the digits
// and shifting the position of the point. "1.5E+02" gives digits "15" with the point after 1,
// moved to 3, so "150"; "5E-03" gives "5" with the point at -2, padded to "005", so "0.005".
// Without a digit the result is nullopt.
std::optional<std::string> exactDecimal(std::string_view text, char point) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  int pointAt = -1;  // digits before the decimal point
  // Reading stops at the first character that does not fit, including a second point; what follows
  // is ignored unless it is an exponent.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == '.' && pointAt < 0) {
      pointAt = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  // An exponent "E+07" or "D-03" moves the point.
  if (i + 1 < text.size() && isExponentLetter(text[i])) {
    std::size_t j = i + 1;
    const bool down = text[j] == '-';
    if (text[j] == '-' || text[j] == '+') ++j;
    int exponent = 0;
    // An exponent letter without digits, as in "5E+", leaves the point where it was.
    bool any = false;
    for (; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j) {
      any = true;
      // The cap of maxShift + 1 keeps a long exponent from overflowing int and still marks it as
      // too large for the test below.
      exponent = std::min(exponent * 10 + (text[j] - '0'), maxShift + 1);
    }
    if (any && exponent > maxShift) return std::nullopt;
    if (any) pointAt += down ? -exponent : exponent;
  }
  // Zeros to make room for the point on either side.
  if (pointAt < 0) {
    digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
    pointAt = 0;
  }
  if (pointAt > static_cast<int>(digits.size()))
    digits.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<std::size_t>(pointAt));
  const std::string fraction = digits.substr(static_cast<std::size_t>(pointAt));
  // For a whole part of zeros only, find_first_not_of gives npos; the min turns that into the full
  // length, and the emptied text becomes "0".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  // A zero loses its sign, so "-0.00" comes out as "0.00". Trailing zeros of the fraction are
  // kept.
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero ? "-" : "") + whole;
  if (!fraction.empty()) out += point + fraction;
  return out;
}

int runExportCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  int year = 0;
  std::optional<int> client;
  ExportFormat format = ExportFormat::csv;
  std::optional<std::string> output;
  try {
    const CommandOptions options(args, {"--year", "--client", "--data", "--format", "--output"});
    year = options.integer("--year", 1900, 2099);
    if (options.has("--client")) client = options.integer("--client", 1, highestNumber);
    format =
        static_cast<ExportFormat>(options.choice("--format",
                                                 {{"csv", static_cast<int>(ExportFormat::csv)},
                                                  {"json", static_cast<int>(ExportFormat::json)}},
                                                 static_cast<int>(ExportFormat::csv)));
    output = options.text("--output");
    // The directory must be set first, because chooseReadOnlyRun is given the result of
    // dataDirectory().
    if (const auto dir = options.dataDirectory()) setDataDirectory(*dir);
    chooseReadOnlyRun(dataDirectory());
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, exportUsage);
  }
  std::vector<ExportRow> rows;
  try {
    rows = storedMonths(year, client);
  } catch (const ProcessingError& e) {
    err << commandName << ": " << processingErrorText(e) << "\n";
    return 1;
  }
  // Leaving here, before any output is opened, keeps an existing output file as it was when there
  // is nothing to export.
  if (rows.empty()) {
    err << commandName << ": Für " << year
        << (client ? " ist bei Mandant " + std::to_string(*client) : std::string(" ist"))
        << " kein Monat gespeichert.\n";
    return 1;
  }
  std::ostringstream text;
  if (format == ExportFormat::csv) {
    writeCsv(text, rows);
  } else {
    writeJson(text, rows);
  }
  if (!output) {
    out << text.str();
    return out ? 0 : 1;
  }
  return writeFile(*output, text.str(), err) ? 0 : 1;
}

}  // namespace vendrax
