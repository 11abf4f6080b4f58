/*
 * Both searches cut the mask down with searchSpec and let findDosFiles do the matching. One
 * returns only how many entries came back, the other copies names and attribute bytes into two
 * parallel vectors.
 */
#include "ui/directory.h"

#include <algorithm>

#include "platform/dos_files.h"

namespace vendrax {

namespace {

// The file name or mask as the 43-character field of the DOS search holds it.
std::string_view searchSpec(std::string_view fileSpec) {
  // Cutting comes first, so blanks that the cut leaves at the end are removed too.
  fileSpec = fileSpec.substr(0, 43);
  while (!fileSpec.empty() && fileSpec.back() == ' ') fileSpec.remove_suffix(1);
  return fileSpec;
}

constexpr int maxEntries = 32767;

}  // namespace

int countFiles(std::string_view fileSpec, int attr) {
  const auto entries = findDosFiles(searchSpec(fileSpec), attr);
  return static_cast<int>(std::min<std::size_t>(entries.size(), maxEntries));
}

int listFiles(std::string_view fileSpec, int attr, int maxCount, std::vector<std::string>& names,
              std::vector<int>& attrs) {
  names.clear();
  attrs.clear();
  for (const auto& entry : findDosFiles(searchSpec(fileSpec), attr)) {
    // Tested before storing, so a maxCount of 0 stores nothing.
    if (static_cast<int>(names.size()) >= maxCount) break;
    names.push_back(entry.name);
    attrs.push_back(entry.attributes);
  }
  return static_cast<int>(names.size());
}

}  // namespace vendrax
