// The client dialog: the list of clients twenty at a time, choosing the
// active client, and recording or changing a client's address.
#pragma once

#include <functional>
#include <string>

#include "session/run_state.h"

namespace vendrax {

enum class ClientDialogMode { select = 1, enter = 2 };

// Shows clients start .. start + 19 (start first limited to 1..80) in the
// information window; start becomes start + 20.
void showClientList(int& start);

// Asks for a client number (1 to maxClientNo) and, in select mode, makes
// that recorded client the active one (active: in/out; its employee file is
// created when missing); in enter mode edits that client's record and writes
// it, after which the active client's record is read again. Esc keeps the
// active client. F8 calls notesPad.
void clientDialog(ClientDialogMode mode, int maxClientNo, ActiveClient& active,
                  const std::function<void()>& notesPad);

}  // namespace vendrax
