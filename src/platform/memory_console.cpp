/*
 * Replays scripted input through one queue that holds keys, mouse reports and timeouts in the
 * order they were pushed. readKey consumes one entry per call, while takeWaitingInput applies
 * waiting reports ahead of time and leaves a marker in their place. Both pass reports to
 * applyMouse, whose result mouseState hands out.
 */
#include "platform/memory_console.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace vendrax {

std::vector<std::string> parseKeyScript(std::string_view script) {
  std::vector<std::string> keys;
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ') {
      ++i;
      continue;
    }
    if (script[i] == '"') {
      // The text runs to the next quote with no escape for one, so a quote itself cannot be typed
      // this way.
      const auto end = script.find('"', i + 1);
      if (end == std::string_view::npos)
        throw std::invalid_argument("unterminated text in key script");
      for (char c : utf8ToCp437(script.substr(i + 1, end - i - 1))) keys.emplace_back(1, c);
      i = end + 1;
      continue;
    }
    auto end = script.find(' ', i);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view token = script.substr(i, end - i);
    i = end;
    if (auto key = namedKey(token)) {
      keys.push_back(std::move(*key));
    } else if (token.size() == 6 && token.substr(0, 5) == "Ctrl+" && token[5] >= 'A' &&
               token[5] <= 'Z') {
      // Control keys are the letter's position in the alphabet: "Ctrl+C" gives 'C' - 'A' + 1 = 3.
      keys.emplace_back(1, static_cast<char>(token[5] - 'A' + 1));
    } else {
      throw std::invalid_argument("unknown key in script: " + std::string(token));
    }
  }
  return keys;
}

void MemoryConsole::type(std::string_view script) {
  for (auto& key : parseKeyScript(script)) input_.emplace_back(std::move(key));
}

void MemoryConsole::pushKey(std::string key) {
  input_.emplace_back(std::move(key));
}

void MemoryConsole::pushMouse(MouseState state) {
  input_.emplace_back(state);
}

// Presents the screen before looking at the queue, so each call counts as a present even when it
// throws. An empty string stands for anything that is not a key, and such entries leave keysRead_
// unchanged.
std::string MemoryConsole::readKey(int timeoutMs) {
  lastTimeoutMs_ = timeoutMs;
  present();
  if (input_.empty()) {
    // A poll that does not wait finds no key; a wait for one cannot end.
    if (timeoutMs == 0) return "";
    throw KeyScriptExhausted{};
  }
  auto next = std::move(input_.front());
  input_.pop_front();
  if (auto* mouse = std::get_if<MouseState>(&next)) {
    applyMouse(*mouse);
    return "";
  }
  if (auto* waiting = std::get_if<WaitingMouse>(&next)) {
    applyMouse(waiting->state);
    return "";
  }
  if (std::holds_alternative<Timeout>(next) || std::holds_alternative<TakenMouse>(next)) return "";
  ++keysRead_;
  return std::get<std::string>(next);
}

void MemoryConsole::pushWaitingMouse(MouseState state) {
  input_.emplace_back(WaitingMouse{state});
}

void MemoryConsole::pushTimeout() {
  input_.emplace_back(Timeout{});
}

// Stops at the first entry that is neither waiting nor taken, so a report never overtakes a key
// queued before it. An applied entry is replaced, not erased: readKey still returns "" once for
// it, and a second call here does not apply it again.
void MemoryConsole::takeWaitingInput() {
  for (auto& next : input_) {
    if (std::holds_alternative<TakenMouse>(next)) continue;
    const auto* waiting = std::get_if<WaitingMouse>(&next);
    if (!waiting) return;
    applyMouse(waiting->state);
    next = TakenMouse{};
  }
}

// True for an empty queue too; pendingInputs, by contrast, still counts the taken reports.
bool MemoryConsole::scriptDone() const {
  return std::all_of(input_.begin(), input_.end(),
                     [](const auto& next) { return std::holds_alternative<TakenMouse>(next); });
}

bool MemoryConsole::mouseReportQueued() const {
  return std::any_of(input_.begin(), input_.end(),
                     [](const auto& next) { return std::holds_alternative<TakenMouse>(next); });
}

// Collects the buttons that were up before and are down now, so a click that ends before anyone
// asks is not lost. With reports 1 and then 0, mouseNow_.buttons is 0 but buttonsPressed_ keeps 1.
void MemoryConsole::applyMouse(const MouseState& state) {
  buttonsPressed_ |= state.buttons & ~mouseNow_.buttons;
  mouseNow_ = state;
}

// Reading clears the collected presses: after that click the first call returns 1 and the next 0.
MouseState MemoryConsole::mouseState() {
  MouseState state = mouseNow_;
  state.buttons |= std::exchange(buttonsPressed_, 0);
  return state;
}

}  // namespace vendrax
