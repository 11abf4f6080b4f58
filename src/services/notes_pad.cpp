#include "services/notes_pad.h"

#include <string>
#include <string_view>

#include "data/file_names.h"
#include "editor/text_editor.h"
#include "platform/keys.h"
#include "session/main_screen.h"
#include "ui/directory.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax {

namespace {

constexpr int pageLineLength = 74;

void showPage(EditorRunState& editor, const std::string& fileName, std::string_view status) {
  EditorText text;
  saveRect(1, 1, 80, 25);
  writeStatusLine(status);
  locate(1, 25);
  printText(std::string(80, ' '));
  if (countFiles(fileName) > 0) {
    loadText(text, fileName, pageLineLength, editor);
  } else {
    clearText(text);
  }
  const EditorWindow window{
      .col = 2, .row = 7, .width = 74, .height = 15, .title = "  Notizblock ", .info = ""};
  const EditorOptions options{.maxLineLength = pageLineLength, .exitKeys = keyEsc, .lineStyle = 4};
  const EditorResult result = editText(text, window, options, editor);
  if (result.changed) saveText(text, fileName);
  restoreRect(1, 1, 80, 25);
}

}  // namespace

void showNotesPad(EditorRunState& editor) {
  showPage(editor, "Notiz", " ESC=verlassen des Notizblockes ");
}

void showIndexCard(EditorRunState& editor, int clientNo, int employeeNo) {
  showPage(editor, indexCardFileName(clientNo, employeeNo), " ESC=verlassen der Karteikarte");
}

}  // namespace vendrax
