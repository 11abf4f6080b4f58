/*
 * Asks for a drive letter in a window, turns it into the folder set up for that drive, has the
 * archive written there and returns the message for the caller to show.
 */
#include "services/data_backup.h"

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "services/backup_archive.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace vendrax {

namespace fs = std::filesystem;

// An empty result means the user left with ESC; a finished backup always returns text.
std::string backupData(const RunSettings& settings) {
  drawWindow(10, 10, 60, 8, " Dateien sichern ", 112, 74, 4, 1);
  printAt(12, 11, "Es werden jetzt alle Dateien von Vendrax V3.2 gesichert.", 74);
  printAt(12, 13, "Legen Sie bitte Ihre formatierte Sicherungs-Diskette in ", 74);
  printAt(12, 14, "Laufwerk  : und bestätigen mit der Taste >RETURN<.  "_cp, 74);
  printAt(12, 16, "            Mit der Taste >ESC< zurück                 "_cp, 74);

  std::string drive = "a";
  // A letter wiped out is no drive: the field asks again.
  for (;;) {
    FieldState state{.cursorPos = 1, .overwrite = true};
    if (inputField(drive, 21, 14, 1, 1, state, "aAbB", keyEsc + keyEnter, 48) == keyEsc) return {};
    if (!drive.empty()) break;
  }

  // The field takes both cases, but the settings key and the option in the advice are lower case:
  // "B" becomes 'b'.
  const char letter = drive[0] == 'B' ? 'b' : drive[0] == 'A' ? 'a' : drive[0];
  setColour(7, 0);
  clearScreen();
  locate(1, 1);
  // Checked here although writeBackupArchive refuses an empty target too: its advice always names
  // --drive-a, while here the chosen letter is known.
  const fs::path target = settings.backupDrive(letter);
  if (target.empty()) {
    throw ProcessingError(errorcode::diskNotReady,
                          std::string("Sicherungslaufwerk ") + letter +
                              ": nicht eingerichtet (drive_" + letter + " in vendrax.cfg)",
                          {},
                          std::string("Laufwerk ") + letter +
                              ": ist nicht eingerichtet: vendrax setup --drive-" + letter +
                              " ORDNER");
  }
  // Failures throw, so the message below is built only for an archive already under its final
  // name.
  const WrittenBackup written = writeBackupArchive(target, std::time(nullptr));
  return "Gesichert: " + utf8ToCp437(shownPath(written.archive), '?') + " (" +
         std::to_string(written.files) + (written.files == 1 ? " Datei)" : " Dateien)");
}

}  // namespace vendrax
