// The editor on the in-memory console: a text to start from, a key script,
// the lines it leaves.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_colours.h"
#include "editor/text_editor.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "support/screen_fixture.h"

namespace vendrax::test {

// A key name repeated in a key script ("Down Down Down ").
inline std::string repeat(const std::string& key, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += key + " ";
  return out;
}

// Lines "Zeile 1" .. "Zeile count".
inline std::vector<std::string> numbered(int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back("Zeile " + std::to_string(i));
  return out;
}

class EditorFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    setupEditorColours();
  }

  // Lines 1.. as loadText leaves them (lastLine one after the last).
  void start(const std::vector<std::string>& lines) {
    clearText(page);
    std::copy(lines.begin(), lines.end(), page.lines.begin());
    page.lastLine = static_cast<int>(lines.size()) + 1;
  }

  // Runs the editor window of the notes pad (line drawing in lineStyle);
  // false when the script ran out
  // before the editor ended (the screen then stays as it was).
  bool edit(const std::string& script, int lineStyle = 4) {
    screen().type(script);
    try {
      const EditorResult result =
          editText(page, {2, 7, 74, 15, "  Notizblock ", ""},
                   {.maxLineLength = 74, .exitKeys = keyEsc, .lineStyle = lineStyle}, state.editor);
      lastKey = result.lastKey;
      changed = result.changed;
      return true;
    } catch (const KeyScriptExhausted&) {
      return false;
    }
  }

  // Lines 1 .. the last non-empty one.
  std::vector<std::string> lines() const {
    int last = maxTextLines;
    while (last >= 1 && page.lines[last].empty()) --last;
    return {page.lines.begin(), page.lines.begin() + last};
  }

  EditorText page;
  bool changed = false;
  std::string lastKey;
};

}  // namespace vendrax::test
