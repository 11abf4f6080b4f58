// Directory queries over the data directory with DOS masks: the program's
// test whether a file exists, and the names of the files a mask matches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vendrax {

// The number of entries matching fileSpec (a name or a mask with "*" and "?",
// optionally preceded by a directory), matched without regard to case;
// attr 0 finds ordinary files only. Only the first 43 characters of fileSpec
// count, blanks after the name are not part of it. 0 when nothing matches
// or the directory does not exist.
int countFiles(std::string_view fileSpec, int attr = 0);

// The same search, storing at most maxCount entries: names[0], attrs[0] are
// the first entry found (the name as DOS reports it, upper case with the
// point, e.g. "KK010101.KKM"; its DOS attribute byte). Both vectors are
// replaced. Returns the number stored.
int listFiles(std::string_view fileSpec, int attr, int maxCount, std::vector<std::string>& names,
              std::vector<int>& attrs);

}  // namespace vendrax
