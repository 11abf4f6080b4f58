// "Dienste" -> "Sichern": the dialog that writes the backup archive of the
// data directory to the folder that stands for drive A or B of the settings.
#pragma once

#include <string>

#include "session/run_state.h"

namespace vendrax {

// Asks for the drive letter (Esc: back without a backup; an emptied field
// asks again), clears the screen and writes the archive. Returns the notice
// for the main screen's bottom row naming the archive and its number of
// files (code page 437: "Gesichert: sicherung/vendrax-….tar.gz (5 Dateien)"),
// empty after Esc. A drive that is not set up or cannot be written raises a
// ProcessingError, with a German line saying what to do, for the processing
// error handler.
std::string backupData(const RunSettings& settings);

}  // namespace vendrax
