#include "session/run_state.h"

#include "platform/dos_files.h"
#include "session/backup_drives.h"
#include "session/run_environment.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace vendrax {

void resetSessionState() {
  setBackupDrives({}, {});
  setDriveMap({});
  resetWindowStack();
  setMouseDisabled(false);
  forgetHeldButton();
  setDataDirectory(".");
  setFileFaultHook(nullptr);
}

}  // namespace vendrax
