/*
 * Reads the stored months of one year and streams them as CSV or JSON rows to a file or the
 * standard output. Control runs from runExportCommand through forEachStoredMonth, which finds the
 * files, and employeeRows, which picks the months, into a callback that hands each row to
 * RowWriter. The amounts stay texts on the whole path, so no rounding can creep in. The output is
 * opened before the first record is read and committed only after RowWriter::finish has reported
 * at least one row; an error on the way skips the commit.
 */
#include "commands/export_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "commands/command_options.h"
#include "commands/json_text.h"
#include "data/decimal_text.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fixed_record.h"
#include "data/number_text.h"
#include "data/record_range.h"
#include "data/result_captions.h"
#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/document_output.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "ui/directory.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax export";
constexpr const char* exportUsage =
    "Aufruf: vendrax export --year JJJJ [--client C] [--data DIR] [--format csv|json]\n"
    "                       [--output DATEI] [--read-only]\n";
// Upper bound of client numbers and of employee numbers alike.
constexpr int highestNumber = 99;

enum class ExportFormat { csv, json };

// One output row. It borrows the year's results through a pointer, so a receiver must use the row
// during the call and not keep it.
struct ExportRow {
  int client = 0;
  int employee = 0;
  std::string name;  // UTF-8
  std::string fund;  // the fund number as stored with the month
  int month = 0;
  const YearResults* results = nullptr;

  std::string_view item(int k) const { return results->slot(k, month); }
};

// JSON key of item k; an item without a name gets its number, so k = 6 would become "item6" and
// the keys stay distinct.
std::string itemColumn(int k) {
  const std::string_view name = resultItemName(k);
  return name.empty() ? "item" + std::to_string(k) : std::string(name);
}

// The CSV header: the payroll account's captions, "Posten N" where the
// sheet prints no row.
std::string itemCaption(int k) {
  // Trimmed before the test for empty, so that a caption made only of blanks also gets the
  // "Posten" form.
  const std::string caption = trimRight(std::string(accountRowCaption(k)));
  return caption.empty() ? "Posten " + std::to_string(k) : cp437ToUtf8(caption);
}

// True for an empty text too, since no character other than a blank is found in it.
bool isBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Counted from 0 while months count from 1, hence the "- 1" at each use: month 3 is monthNames[2],
// "März".
const char* const monthNames[] = {"Januar",    "Februar", "März",     "April",
                                  "Mai",       "Juni",    "Juli",     "August",
                                  "September", "Oktober", "November", "Dezember"};

// Warnings on the standard error for what the export cannot show as it is
// stored: texts that are no number and months of a free employee record.
class ExportWarnings {
 public:
  explicit ExportWarnings(std::ostream& err) : err_(err) {}

  void noNumber(const ExportRow& r, int k) {
    err_ << commandName << ": Warnung: Mandant " << r.client << ", Arbeitnehmer " << r.employee
         << ", " << monthNames[r.month - 1] << ": Posten " << k << " (" << itemCaption(k) << ") \""
         << cp437ToUtf8(trimRight(std::string(r.item(k))))
         << "\" ist keine Zahl; die Zelle bleibt leer. Prüfen Sie den Monat mit vendrax check.\n";
  }
  void freeRecord(int client, int employee, const std::vector<int>& months) {
    err_ << commandName << ": Warnung: Mandant " << client << ", Arbeitnehmer " << employee
         << " ist frei (gelöscht), hat aber gespeicherte Monate (";
    for (std::size_t i = 0; i < months.size(); ++i) {
      err_ << (i == 0 ? "" : ", ") << monthNames[months[i] - 1];
    }
    err_ << "); sie werden nicht ausgegeben.\n";
  }

 private:
  std::ostream& err_;
};

// The one test for a stored month, used for free and occupied records alike, so that the warning
// and the export agree on what counts.
bool monthStored(const YearResults& results, int m) {
  return readNumber(results.slot(resultitem::hoursWorked, m)) != 0;
}

// The stored months of one employee's year file as rows; the months of a
// free record are only warned about.
void employeeRows(int c, int e, const EmployeeRecord& employee, const YearResults& results,
                  ExportWarnings& warnings, const std::function<void(const ExportRow&)>& row) {
  // A free record yields no rows; its stored months are collected first so that one warning names
  // them all.
  if (employee.isFree()) {
    std::vector<int> months;
    for (int m = 1; m <= 12; ++m) {
      if (monthStored(results, m)) months.push_back(m);
    }
    if (!months.empty()) warnings.freeRecord(c, e, months);
    return;
  }
  ExportRow r;
  r.client = c;
  r.employee = e;
  r.name = cp437ToUtf8(trimRight(employee.name()));
  r.results = &results;
  for (int m = 1; m <= 12; ++m) {
    // The same row object serves all twelve months; only month and fund change from one to the
    // next.
    if (!monthStored(results, m)) continue;
    r.month = m;
    for (int k = 1; k <= captionedResultItems; ++k) {
      // A blank item is an ordinary empty cell and passes silently; only a text that is there but
      // does not convert is reported. The row is still written.
      if (!isBlank(r.item(k)) && !exactDecimal(r.item(k), '.')) warnings.noNumber(r, k);
    }
    // Kept with a decimal point so that jsonRow can write it unquoted as a number; an empty text
    // becomes null there, and csvRow converts it to a decimal comma.
    r.fund = exactDecimal(r.item(resultitem::fundNumberText), '.').value_or("");
    row(r);
  }
}

// Every stored month of the year, by client, employee and month, handed to
// row as it is read: one employee file and one year file in memory at a
// time.
void forEachStoredMonth(int year, std::optional<int> onlyClient, ExportWarnings& warnings,
                        const std::function<void(const ExportRow&)>& row) {
  // One loop serves both cases: with client 5 it runs from 5 to 5, without a client from 1 to 99.
  for (int c = onlyClient.value_or(1); c <= onlyClient.value_or(highestNumber); ++c) {
    // A client without an employee file is passed over even if year files exist for it, as the
    // rows need the employee records.
    if (countFiles(employeeFileName(c)) == 0) continue;
    const std::vector<EmployeeRecord> employees = readEmployees(c, 1, highestNumber);
    for (int e = 1; e <= highestNumber; ++e) {
      const std::string file = yearResultFileName(year, c, e);
      if (countFiles(file) == 0) continue;
      // Employee e sits at index e - 1 because reading began at record 1. The year read here is a
      // temporary that lives until employeeRows returns, which covers every use of the row's
      // pointer.
      employeeRows(c, e, employees[static_cast<std::size_t>(e - 1)], readResultYear(file), warnings,
                   row);
    }
  }
}

// Quotes a field only when it needs it: Meier; "Co" becomes "Meier; ""Co""", while a plain name
// goes out unchanged.
std::string csvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Writes the rows one at a time; the head goes out with the first row, so
// that nothing is written when nothing is stored.
class RowWriter {
 public:
  RowWriter(std::ostream& out, ExportFormat format) : out_(out), format_(format) {}

  void row(const ExportRow& r) {
    // The counter goes up before the row is written, so jsonRow sees 1 for the first row and puts
    // a comma before each later one.
    if (rows_++ == 0) head();
    if (format_ == ExportFormat::csv) {
      csvRow(r);
    } else {
      jsonRow(r);
    }
  }
  // Ends the document; false when there was no row.
  bool finish() {
    // Without a row the head was not written either, so there is no array to close.
    if (rows_ == 0) return false;
    if (format_ == ExportFormat::json) out_ << "\n]\n";
    return true;
  }

 private:
  void head() {
    if (format_ == ExportFormat::json) {
      out_ << "[";
      return;
    }
    // A byte order mark: spreadsheets then read the file as UTF-8.
    out_ << "\xEF\xBB\xBF"
         << "Mandant;Arbeitnehmer;Name;Kasse;Monat";
    for (int k = 1; k <= captionedResultItems; ++k) out_ << ';' << csvField(itemCaption(k));
    out_ << "\r\n";
  }
  void csvRow(const ExportRow& r) {
    out_ << r.client << ';' << r.employee << ';' << csvField(r.name) << ';'
         << exactDecimal(r.fund, ',').value_or("") << ';' << r.month;
    // An item that is no number leaves its cell empty but keeps its semicolon, so the columns stay
    // under their captions.
    for (int k = 1; k <= captionedResultItems; ++k)
      out_ << ';' << exactDecimal(r.item(k), ',').value_or("");
    out_ << "\r\n";
  }
  void jsonRow(const ExportRow& r) {
    // The separator goes before the record, not after it, because a row cannot know whether
    // another one follows.
    out_ << (rows_ == 1 ? "\n" : ",\n") << "  {\"client\": " << r.client
         << ", \"employee\": " << r.employee << ", \"name\": " << jsonString(r.name)
         << ", \"fund\": " << (r.fund.empty() ? "null" : r.fund) << ", \"month\": " << r.month;
    for (int k = 1; k <= captionedResultItems; ++k) {
      out_ << ", \"" << itemColumn(k) << "\": " << exactDecimal(r.item(k), '.').value_or("null");
    }
    out_ << "}";
  }

  std::ostream& out_;
  ExportFormat format_;
  long rows_ = 0;
};

}  // namespace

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
    // The directory must be set before the read-only choice, which is made for that directory.
    // Both stand inside the try, so a UsageError raised here is reported with the usage text.
    if (const auto dir = options.dataDirectory()) setDataDirectory(*dir);
    chooseReadOnlyRun(dataDirectory());
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, exportUsage);
  }
  if (const auto refused = refuseDataDirectory(err, commandName, dataDirectory())) return *refused;
  // The directory is listed once for the whole run.
  const DirectoryIndexScope lookups;
  const std::filesystem::path target = output.value_or(standardOutputName);
  const std::string outputName = shownOutputName(target);
  // Opening and committing the output fail alike: a refused target is
  // status 2, a failed write 1.
  const auto withOutput = [&](const auto& step) {
    // Returns 0 on success, so the caller can test the result directly and pass on any other value
    // as the exit status.
    try {
      step();
      return 0;
    } catch (const OutputRefused& e) {
      err << commandName << ": " << e.what() << "\n";
      return 2;
    } catch (const ProcessingError& e) {
      err << commandName << ": " << outputName
          << " kann nicht geschrieben werden: " << processingErrorText(e) << "\n";
      return 1;
    }
  };
  // Optional, so that the output can be constructed inside withOutput and still live until the end
  // of the command.
  std::optional<DocumentOutput> opened;
  if (const int status = withOutput([&] { opened.emplace(target, out); })) return status;
  DocumentOutput& document = *opened;
  try {
    ExportWarnings warnings(err);
    RowWriter writer(document.stream(), format);
    forEachStoredMonth(year, client, warnings, [&](const ExportRow& r) {
      writer.row(r);
      // Checked after each row, so that a failed write, such as on a full disk, stops the run at
      // once instead of after all remaining files have been read.
      if (!document.stream()) {
        throw ProcessingError(errorcode::deviceIoError, "Schreiben von " + outputName, outputName,
                              "Die Ausgabe kann nicht geschrieben werden.");
      }
    });
    // Returns before the commit, so a year without stored months does not put an empty document in
    // place.
    if (!writer.finish()) {
      err << commandName << ": Für " << year
          << (client ? " ist bei Mandant " + std::to_string(*client) : std::string(" ist"))
          << " kein Monat gespeichert.\n";
      return 1;
    }
    // Failures of the commit are caught inside withOutput and name the output; the handler below
    // is for errors while reading and for the failed write thrown above.
    return withOutput([&] { document.commit(); });
  } catch (const ProcessingError& e) {
    err << commandName << ": " << processingErrorText(e) << "\n";
    return 1;
  }
}

}  // namespace vendrax
