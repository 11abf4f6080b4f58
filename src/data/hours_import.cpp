/*
 * Fetches one employee's hours for a month from another program's files. The first item of the
 * configuration text becomes a local path prefix, employee number and year complete the file name,
 * and one record is read as a number. An unmapped drive or missing file yields 0 with a note,
 * while a month out of range throws.
 */
#include "data/hours_import.h"

#include <cctype>

#include "data/number_text.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

constexpr char ctrlZ = 26;
constexpr int hoursRecordLength = 6;

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::string firstInputItem(std::string_view text) {
  if (const auto end = text.find(ctrlZ); end != std::string_view::npos) text = text.substr(0, end);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '"') {
    const auto close = text.find('"', i + 1);
    // Blanks and commas inside the quotes are kept. Without a closing quote the item runs to the
    // end of the text, line ends included.
    return std::string(text.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
  }
  std::size_t end = i;
  while (end < text.size() && text[end] != ',' && !isLineEnd(text[end])) ++end;
  while (end > i && text[end - 1] == ' ') --end;
  return std::string(text.substr(i, end - i));
}

MappedPrefix mapDosPrefix(std::string_view prefix, const DriveMap& drives) {
  std::string path(prefix);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // "\ZEIT\" is the root of the current drive, C: in a DOS installation.
  if (!path.empty() && path[0] == '/') path.insert(0, "c:");
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    const auto it = drives.find(drive);
    // An empty directory counts as unmapped, which also keeps path.back() below off an empty
    // string.
    if (it == drives.end() || it->second.empty()) return {false, {}};
    std::string rest = path.substr(2);
    // With 'c' mapped to "/srv/zeiterfassung", "\ZEIT\" has become "c:/ZEIT/" and ends as
    // "/srv/zeiterfassung/ZEIT/", without a doubled slash.
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    path = it->second;
    if (path.back() != '/') path += '/';
    path += rest;
  }
  // The rest of the prefix stays as written: "zeit" gives "zeits71993.TMQ".
  return {true, path};
}

HoursImport importMonthHours(int employeeNo, int month, std::string_view year,
                             const DriveMap& drives) {
  if (month < 1 || month > 12) {
    throw ProcessingError(errorcode::illegalCall,
                          "Monat " + std::to_string(month) + " liegt nicht zwischen 1 und 12");
  }
  const std::string config = readWholeFile(hoursImportConfigName).value_or(std::string());
  // An empty configuration gives an empty prefix, so the file is then looked for by its bare name,
  // such as "s71993.TMQ".
  const std::string prefix = firstInputItem(config);
  const MappedPrefix mapped = mapDosPrefix(prefix, drives);
  if (!mapped.ok) {
    return {0, "Stundenübernahme: das Laufwerk von \"" + prefix +
                   "\" aus Tempra.cfg ist nicht eingerichtet (drive_ in vendrax.cfg); es wurden "
                   "0 Überstunden übernommen."};
  }
  const std::string name =
      mapped.path + "s" + std::to_string(employeeNo) + std::string(year) + ".TMQ";
  const auto found = findDosFile(name);
  if (!found) {
    return {0, "Stundenübernahme: " + name + " fehlt; es wurden 0 Überstunden übernommen."};
  }
  // December is record 43. A blank record reads as 0, and the note stays empty.
  return {readNumber(readRecord(name, 31 + month, hoursRecordLength)), {}};
}

}  // namespace vendrax
