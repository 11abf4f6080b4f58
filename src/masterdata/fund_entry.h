// The fund screen "Stammdaten Kasse": a fund's address, the active
// client's company number at that fund and the fund's rates and limits.
#pragma once

#include <string_view>

#include "data/client_file.h"

namespace vendrax {

// The characters field j (1 to 22) of the fund screen accepts: the number
// and the rates numeric, the telephone numeric and "/", the rest all.
std::string_view fundFieldChars(int j);

// Runs the screen until the user leaves it with Esc on one of the address
// fields. A fund is written when its last rate is left (or by Esc on a
// rate); the company number (of the client's number in its record) when it
// is left.
void fundEntry(const ClientRecord& client);

}  // namespace vendrax
