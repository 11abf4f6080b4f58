/*
 * Defines the shared session variables with their start values and a reset that restores them
 * between runs in one process. The reset repeats the start values by hand, so a changed default
 * must be entered in both places.
 */
#include "session/state.h"

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "session/backup_drives.h"
#include "session/run_environment.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace vendrax {

int activeClientNo = 1;
std::string activeClient;
std::string today;
int maxClients = 99;
int maxEmployees = 99;
std::string ownerName;
std::string accessPasswordHash;
bool installationSetUp = false;
std::string enteredPassword;
// Entry 0 is blank so that month numbers 1 to 12 index directly; März alone holds a letter outside
// ASCII and needs converting.
const std::array<std::string, 13> monthName = {
    "",         "Januar",    "Februar", std::string("März"_cp),
    "April",    "Mai",       "Juni",    "Juli",
    "August",   "September", "Oktober", "November",
    "Dezember",
};
std::array<std::string, 8> infoLines;
ResultItems resultItems;
EditorRunState editorRun;

void resetSessionState() {
  activeClientNo = 1;
  activeClient.clear();
  today.clear();
  maxClients = 99;
  maxEmployees = 99;
  ownerName.clear();
  accessPasswordHash.clear();
  installationSetUp = false;
  enteredPassword.clear();
  infoLines.fill("");
  editorRun = EditorRunState{};
  resultItems.clear();
  setBackupDrives({}, {});
  setDriveMap({});
  resetWindowStack();
  setMouseDisabled(false);
  forgetHeldButton();
  setDataDirectory(".");
  setFileFaultHook(nullptr);
}

}  // namespace vendrax
