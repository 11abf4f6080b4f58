#include "ui/input.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "platform/console.h"
#include "platform/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

using Clock = std::chrono::steady_clock;

// A button held down repeats its key only after this delay, as a held key
// does, so that the release of an ordinary click arrives first.
constexpr int buttonRepeatDelayMs = 400;
// When the button held now was first seen down; empty while none is.
std::optional<Clock::time_point> buttonDownSince;

// The cursor key of a move of the pointer by more than one cell from the
// resting point (300, 100), vertical winning; "" for none.
std::string pointerMoveKey(int x, int y) {
  // The comparison is strict: y = 108 is still at rest, 109 gives keyDown.
  if (y - 100 > 8) return keyDown;
  if (y - 100 < -8) return keyUp;
  if (x - 300 > 8) return keyRight;
  if (x - 300 < -8) return keyLeft;
  return "";
}

// Removes the character at pos (1-based) and appends a blank.
void removeAt(std::string& text, int pos) {
  text.erase(static_cast<std::size_t>(pos - 1), 1);
  text.push_back(' ');
}

}  // namespace

bool inKeyList(std::string_view list, std::string_view key) {
  return !key.empty() && list.find(key) != std::string_view::npos;
}

bool holdsKey(std::string_view list, std::string_view key) {
  for (std::size_t i = 0; i < list.size();) {
    // A zero byte opens a two-byte key, so the scan steps over both bytes and never starts a
    // comparison at the second one.
    const std::size_t size = list[i] == '\0' ? 2 : 1;
    if (list.substr(i, size) == key) return true;
    i += size;
  }
  return false;
}

void forgetHeldButton() {
  buttonDownSince.reset();
}

std::string waitKey() {
  Console& c = console();
  if (!mousePresent()) {
    for (;;) {
      std::string key = c.readKey(-1);
      if (!key.empty()) return key;
    }
  }
  // Reports already waiting count before the pointer is placed: a click's
  // release ends the held button here, not in the next wait. The mouse is
  // read as it is during the wait: when every report has been handed out
  // (to a screen that has no use for the mouse), a click among them is no
  // key; one whose report has still to be handed out came now.
  c.takeWaitingInput();
  if (!c.mouseReportQueued()) mouseForgetClicks();
  mouseSetPosition(300, 100);
  bool waitedForRelease = false;
  for (;;) {
    int x = 0, y = 0, buttons = 0;
    mouseRead(x, y, buttons);
    std::string key = pointerMoveKey(x, y);
    if (!key.empty()) return key;
    if (buttons == 0) {
      buttonDownSince.reset();
    } else {
      const std::string& buttonKey = buttons == 1 ? mouseLeftButtonKey() : mouseOtherButtonKey();
      const auto now = Clock::now();
      if (!buttonDownSince) {
        buttonDownSince = now;
        return buttonKey;
      }
      const auto repeatAt = *buttonDownSince + std::chrono::milliseconds(buttonRepeatDelayMs);
      if (waitedForRelease || now >= repeatAt) return buttonKey;
      // Down since its press: its release may still be on the way.
      waitedForRelease = true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(repeatAt - now).count();
      key = c.readKey(static_cast<int>(std::max<long long>(left, 1)));
      if (!key.empty()) return key;
      continue;
    }
    // Blocks until a key or a mouse report arrives.
    key = c.readKey(-1);
    if (!key.empty()) return key;
  }
}

std::string pollKey() {
  return console().readKey(0);
}

void typeFieldChar(std::string& text, int length, int& cursorPos, int overwrite, char c) {
  const int p = cursorPos;
  if (overwrite == 1 || p == length) {
    text[static_cast<std::size_t>(p - 1)] = c;
  } else {
    if (text[static_cast<std::size_t>(length - 1)] != ' ')
      return;  // field full: the insert is refused
    text.insert(text.begin() + (p - 1), c);
    text.resize(static_cast<std::size_t>(length));
  }
  if (p < length) cursorPos = p + 1;
}

bool applyFieldEditKey(std::string& text, int length, int& cursorPos, int& overwrite,
                       std::string_view key, std::string& deleted) {
  int& p = cursorPos;
  if (key == keyIns) {
    overwrite = 1 - overwrite;
  } else if (key == keyRight) {
    if (p < length) ++p;
  } else if (key == keyLeft) {
    if (p > 1) --p;
  } else if (key == keyHome) {
    p = 1;
  } else if (key == keyEnd) {
    p = std::min(static_cast<int>(trimRight(text).size()) + 1, length);
  } else if (key == keyDel) {
    removeAt(text, p);
    return true;
  } else if (key == keyBackspace) {
    if (p > 1) {
      removeAt(text, p - 1);
      --p;
    }
    return true;
  } else if (key == keyCtrlRight) {
    if (const int next = nextWordStart(text, p); next != 0) p = next;
  } else if (key == keyCtrlLeft) {
    const int prev = prevWordStart(text, p);
    p = prev != 0 ? prev : 1;
  } else if (key == keyCtrlT) {
    int end = nextWordStart(text, p);
    if (end == 0) end = length;
    const int count = std::max(end - p, 0);
    deleted = text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count));
    text.erase(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count));
    text = padRight(text, length);
    return true;
  } else if (key == keyCtrlY) {
    deleted = text;
    text.assign(static_cast<std::size_t>(length), ' ');
    p = 1;
    return true;
  } else if (key == keyCtrlP) {
    const int n = static_cast<int>(deleted.size());
    if (n <= length &&
        text.find_first_not_of(' ', static_cast<std::size_t>(length - n)) == std::string::npos) {
      text = insertChars(text, deleted, p, true);
    }
  }
  return false;
}

std::string inputField(std::string& text, int col, int row, int length, int visible,
                       FieldState& state, std::string_view allowed, std::string_view exitKeys,
                       int attr) {
  int& cursorPos = state.cursorPos;
  if (length < 1 || static_cast<int>(text.size()) > length || cursorPos < 1 || cursorPos > length) {
    throw std::invalid_argument("inputField: text or cursor outside the field");
  }
  // Letters and [ \ ] ^ _ ` never end a field: they are the second bytes of
  // two-byte keys and would otherwise match inside them.
  std::string oneKeyExits(exitKeys);
  for (char& c : oneKeyExits) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 65 && code <= 122) c = '\0';
  }
  text = padRight(text, length);
  state.changed = false;
  int overwrite = state.overwrite ? 1 : 0;
  int offset = 0;
  std::string deleted;
  std::string lastKey;

  for (;;) {
    if (cursorPos - offset > visible) offset = cursorPos - visible;
    if (offset >= cursorPos) offset = cursorPos - 1;
    printAt(col, row,
            std::string_view(text).substr(static_cast<std::size_t>(offset),
                                          static_cast<std::size_t>(visible)),
            attr);
    showCursor(col + cursorPos - offset - 1, row, overwrite == 1);

    lastKey = waitKey();
    if (lastKey.size() == 2 && inKeyList(exitKeys, lastKey)) break;
    hideCursor();
    const std::string key = state.decimal && lastKey == "," ? std::string(".") : lastKey;

    const bool typed = key.size() == 1 && inKeyList(allowed, key);
    if (!state.started) {
      state.started = true;
      if (typed && cursorPos == 1) text.assign(static_cast<std::size_t>(length), ' ');
    }
    if (typed) {
      typeFieldChar(text, length, cursorPos, overwrite, key[0]);
      state.changed = true;
    } else if (applyFieldEditKey(text, length, cursorPos, overwrite, key, deleted)) {
      state.changed = true;
    }
    state.overwrite = overwrite == 1;
    if (inKeyList(oneKeyExits, lastKey)) break;
  }
  text = trimRight(text);
  setNormalCursorShape();
  return lastKey;
}

std::string inputDialog(std::string_view title, std::span<const std::string> lines,
                        std::string_view prompt, std::string& text, int length, int visible,
                        std::string_view allowed, std::string_view exitKeys) {
  const int count = static_cast<int>(lines.size());
  const int promptLength = static_cast<int>(prompt.size());
  int longest = 0;
  for (const auto& line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  const int height = count + 5;
  const int width = std::max(promptLength + visible + 3, longest) + 4;
  const int col = 40 - width / 2;
  const int row = 22 - height;

  saveRect(col, row, width + 1, height + 1);
  drawWindow(col, row, width, height, title, inputFrameAttr(), inputTextAttr(), inputStyle(), 1);
  drawWindow(col + promptLength + 3, row + 1, visible + 2, 3, "", inputFrameAttr(), inputTextAttr(),
             inputStyle(), 0);
  printAt(col + 2, row + 2, prompt, inputTextAttr());
  for (int i = 0; i < count; ++i)
    printAt(col + 2, row + 4 + i, lines[static_cast<std::size_t>(i)], inputTextAttr());

  FieldState state{.overwrite = false};
  const std::string lastKey = inputField(text, col + promptLength + 4, row + 2, length, visible,
                                         state, allowed, exitKeys, 7);
  restoreRect(col, row, width + 1, height + 1);
  return lastKey;
}

}  // namespace vendrax
