#include "session/run_state.h"

#include "platform/dos_files.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace vendrax {

std::filesystem::path RunSettings::backupDrive(char letter) const {
  if (letter == 'a' || letter == 'A') return backupDriveA;
  if (letter == 'b' || letter == 'B') return backupDriveB;
  return {};
}

void resetSessionState() {
  resetWindowStack();
  setMouseDisabled(false);
  forgetHeldButton();
  setDataDirectory(".");
  setFileFaultHook(nullptr);
}

}  // namespace vendrax
