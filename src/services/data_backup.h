// "Dienste" -> "Sichern": the dialog that writes the backup archive of the
// data directory to the folder that stands for drive A or B.
#pragma once

namespace vendrax {

// Asks for the drive letter (Esc: back without a backup; an emptied field
// asks again), clears the screen and writes the archive, which the bottom
// row of the main screen then names with its number of files. A drive that
// is not set up or cannot be written raises a ProcessingError, with a German
// line saying what to do, for the processing error handler.
void backupData();

}  // namespace vendrax
