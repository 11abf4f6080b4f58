// The bottom row's notice of what the last action left behind (" Gesichert:
// …"), shown by the main screen once and then gone.
#pragma once

#include <string>

namespace vendrax {

// Code page 437 text, replacing a notice not yet shown.
void setActionNotice(std::string text);

// The notice, emptied by taking it.
std::string takeActionNotice();

}  // namespace vendrax
