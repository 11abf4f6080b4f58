// The fund screen "Stammdaten Kasse": a fund's address, the active
// client's company number at that fund and the fund's rates and limits.
#pragma once

namespace vendrax {

// Runs the screen until the user leaves it with Esc on one of the address
// fields. A fund is written when its last rate is left (or by Esc on a
// rate); the company number when it is left.
void fundEntry();

}  // namespace vendrax
