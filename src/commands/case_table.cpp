/*
 * Runs a tab-separated table of cases through the function a sub-command uses for a single case.
 * runCaseTable checks the heading row, then handles one line at a time: split it, turn its fields
 * into options, run the case, write the row. Rows go out as they are computed, so those before a
 * bad line stay in the output. The helpers throw ReadError or LineError without a line number;
 * runCaseTable keeps the count and turns them into a message and a status.
 */
#include "commands/case_table.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

#include "commands/command_options.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

// Gives one field more than there are tabs, so an empty line yields one empty field. Empty fields
// are kept because runLine matches fields to columns by position.
std::vector<std::string> splitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // At the last field tab is npos; the length is then far too large and substr cuts it at the
    // end of the line.
    fields.emplace_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The table stopped being readable (a read error, a folder).
struct ReadError {};

// The line without the CR of a CR LF ending; false at the end of the table.
bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) {
    // getline also fails at the plain end of the table; badbit tells a read error from that.
    if (in.bad()) throw ReadError{};
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

struct LineError {
  std::string message;
};

void writeFields(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i == 0 ? "" : "\t") << fields[i];
}

// Each column of the header is a known one, and only once.
void checkHeader(const std::vector<std::string>& header,
                 const std::vector<std::string_view>& columns) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (std::find(columns.begin(), columns.end(), header[i]) == columns.end()) {
      std::string known;
      for (const std::string_view c : columns) known += (known.empty() ? "" : " ") + std::string(c);
      throw LineError{"die Spalte \"" + header[i] + "\" gibt es nicht (erlaubt: " + known + ")."};
    }
    if (std::find(header.begin(), header.begin() + static_cast<long>(i), header[i]) !=
        header.begin() + static_cast<long>(i)) {
      throw LineError{"die Spalte \"" + header[i] + "\" steht zweimal da."};
    }
  }
}

// One line's case: its fields as options (an empty field leaves its option
// out), run as the single case runs.
CaseResults runLine(const std::vector<std::string>& header, const std::vector<std::string>& fields,
                    const CaseFunction& runCase) {
  // Trailing empty fields need their tabs: with three columns, a line with one tab has two fields
  // and is refused.
  if (fields.size() != header.size()) {
    throw LineError{std::to_string(fields.size()) + " Felder statt " +
                    std::to_string(header.size()) + " (durch Tabulatoren getrennt)."};
  }
  CommandArgs args;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].empty()) continue;
    args.push_back("--" + header[i]);
    args.push_back(fields[i]);
  }
  // A ProcessingError is not caught here; it goes up to runCaseTable, which gives status 1 instead
  // of 2.
  try {
    return runCase(args);
  } catch (const UsageError& e) {
    throw LineError{e.message};
  } catch (const CaseError& e) {
    throw LineError{e.message};
  }
}

}  // namespace

int runCaseTable(std::string_view commandName, const std::string& source,
                 const std::vector<std::string_view>& columns, const CaseFunction& runCase,
                 std::istream& in, std::ostream& out, std::ostream& err) {
  std::ifstream file;
  if (source != "-") {
    file.open(source, std::ios::binary);
    if (!file) {
      err << commandName << ": Die Tabelle " << source
          << " kann nicht gelesen werden; prüfen Sie den Namen.\n";
      return 1;
    }
  }
  std::istream& table = source == "-" ? in : file;
  long lineNo = 0;
  try {
    std::string line;
    const bool headed = readLine(table, line);
    ++lineNo;
    if (!headed) throw LineError{"die Kopfzeile mit den Spaltennamen fehlt."};
    const std::vector<std::string> header = splitTabs(line);
    checkHeader(header, columns);
    std::optional<std::vector<std::string>> resultNames;
    while (readLine(table, line)) {
      ++lineNo;
      if (line.empty()) continue;
      const std::vector<std::string> fields = splitTabs(line);
      const CaseResults results = runLine(header, fields, runCase);
      std::vector<std::string> names;
      for (const auto& r : results) names.push_back(r.first);
      // The heading row waits for the first case, whose results name the extra columns; a table
      // without cases writes nothing.
      if (!resultNames) {
        resultNames = names;
        std::vector<std::string> head = header;
        head.insert(head.end(), names.begin(), names.end());
        writeFields(out, head);
        out << '\n';
      } else if (names != *resultNames) {
        throw LineError{
            "dieser Fall hat andere Ergebnisse als der erste; teilen Sie die Tabelle nach Art "
            "der Fälle auf."};
      }
      // Written after the case has run and its names match, so a failing line leaves no half row.
      writeFields(out, fields);
      for (const auto& r : results) out << '\t' << r.second;
      out << '\n';
    }
  } catch (const ReadError&) {
    out.flush();
    err << commandName << ": Die Tabelle " << source
        << (lineNo == 0
                ? std::string(" kann nicht gelesen werden")
                : " kann nach Zeile " + std::to_string(lineNo) + " nicht weiter gelesen werden")
        << "; prüfen Sie, ob sie eine lesbare Datei ist.\n";
    return 1;
  } catch (const LineError& e) {
    out.flush();
    err << commandName << ": Zeile " << lineNo << " der Tabelle: " << e.message << '\n';
    return 2;
  } catch (const ProcessingError& e) {
    out.flush();
    err << commandName << ": Zeile " << lineNo << " der Tabelle: " << processingErrorText(e)
        << '\n';
    return 1;
  }
  // A stream that failed at an earlier write is still failed here, so lost rows also give status
  // 1.
  return out.flush() ? 0 : 1;
}

}  // namespace vendrax
