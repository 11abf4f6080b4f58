#include "shell/password_gate.h"

#include <array>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "shell/settings.h"
#include "ui/screen.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// The typed text matches when it equals the password with a to z compared
// without regard to case; only the hash of the lowered text is compared.
bool matches(const std::string& passwordHash, const std::string& typed) {
  if (passwordHash.empty()) return typed.empty();
  if (typed.empty() || typed.size() > maxPasswordLength) return false;
  std::string normalised = normalisePassword(typed);
  const bool same = passwordMatches(passwordHash, normalised);
  wipePassword(normalised);
  return same;
}

}  // namespace

void passwordGate(RunState& run) {
  const std::array<std::string, 6> lines = {
      "",
      std::string("Sie müßen zuerst Ihr Paßwort eingeben"_cp),
      std::string(37, ' '),
      std::string("Ihr Paßwort:________"_cp),
      std::string(29, ' '),
      std::string("       Esc = zurück zum System"_cp),
  };
  for (;;) {
    saveRect(20, 10, 44, 10);
    drawWindow(20, 10, 42, 8, std::string(" Eingabe Paßwort "_cp), 74, 112, 4, 1);
    for (int i = 1; i <= 5; ++i) printAt(22, 11 + i, lines[static_cast<std::size_t>(i)], 112);

    // Room for every key the gate takes, so that the text is never moved
    // and leaves no copy behind; wiped once checked.
    std::string typed;
    typed.reserve(32);
    // No password: the empty entry matches before any key is read.
    bool accepted = matches(run.settings.passwordHash, typed);
    while (!accepted) {
      std::string key = console().readKey(-1);
      if (key.empty()) continue;
      typed += key;
      const bool esc = key == keyEsc;
      wipePassword(key);
      if (esc) {
        wipePassword(typed);
        clearScreen();
        throw ProgramExit{0, ""};
      }
      printAt(34, 14, std::string(typed.size(), '*'), 112);
      if (typed.size() > maxPasswordLength) break;
      accepted = matches(run.settings.passwordHash, typed);
    }

    restoreRect(20, 10, 44, 10);
    const std::size_t length = typed.size();
    wipePassword(typed);
    if (accepted) {
      // The gate is passed; what stays is a mask, never the password.
      run.enteredPassword.assign(length, '*');
      return;
    }
  }
}

}  // namespace vendrax
