// "Dienste" -> "Sichern": the dialog that writes the backup archive of the
// data directory to the folder that stands for drive A or B.
#pragma once

namespace vendrax {

// Asks for the drive letter (Esc: back without a backup), clears the screen
// and writes the archive. A drive that is not set up or cannot be written
// raises a ProcessingError for the processing error handler.
void backupData();

}  // namespace vendrax
