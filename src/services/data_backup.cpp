#include "services/data_backup.h"

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "services/backup_archive.h"
#include "session/backup_drives.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace vendrax {

void backupData() {
  drawWindow(10, 10, 60, 8, " Dateien sichern ", 112, 74, 4, 1);
  printAt(12, 11, "Es werden jetzt alle Dateien von Vendrax V3.2 gesichert.", 74);
  printAt(12, 13, "Legen Sie bitte Ihre formatierte Sicherungs-Diskette in ", 74);
  printAt(12, 14, "Laufwerk  : und bestätigen mit der Taste >RETURN<.  "_cp, 74);
  printAt(12, 16, "            Mit der Taste >ESC< zurück                 "_cp, 74);

  std::string drive = "a";
  FieldState state{.cursorPos = 1, .overwrite = true};
  // A field emptied with Backspace or Del names no drive: the dialog waits
  // for a letter.
  do {
    if (inputField(drive, 21, 14, 1, 1, state, "aAbB", keyEsc + keyEnter, 48) == keyEsc) return;
  } while (drive.empty());

  setColour(7, 0);
  clearScreen();
  locate(1, 1);
  const char letter = drive[0];
  const std::filesystem::path target = backupDrive(letter);
  if (target.empty()) {
    const char lower = letter == 'B' || letter == 'b' ? 'b' : 'a';
    throw ProcessingError(errorcode::diskNotReady,
                          std::string("Das Sicherungslaufwerk ") + letter +
                              ": ist nicht eingerichtet. Tragen Sie den Ordner als drive_" + lower +
                              " in vendrax.cfg ein.");
  }
  writeBackupArchive(target, std::time(nullptr));
}

}  // namespace vendrax
