/*
 * Moves a text between its file, the numbered lines in memory and the editing session. Loading
 * stops at the line limit or when the memory budget runs low, and whatever was not taken in
 * travels along in unreadRest until saveText appends it again. Editing itself happens in an
 * EditorSession built for one call; its result tells the caller whether a save is due.
 */
#include "editor/text_editor.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>
#include <vector>

#include "editor/editor_session.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "ui/windows.h"

namespace vendrax {

std::size_t TextLines::index(int i) {
  if (i < 1 || i > maxTextLines) {
    throw ProcessingError(errorcode::illegalCall, "Editor: Zeile " + std::to_string(i) +
                                                      " liegt nicht im Text (1 bis 100)");
  }
  return static_cast<std::size_t>(i - 1);
}

void clearText(EditorText& text) {
  for (auto& line : text.lines) line.clear();
  text.lastLine = 1;
  text.unreadRest.clear();
}

void loadText(EditorText& text, std::string_view fileName, int maxLineLength,
              const EditorRunState& run) {
  // Cleared before the file is looked for, so after the missing-file error the text is empty and
  // does not show the previous contents.
  clearText(text);
  std::optional<std::string> contents = readWholeFile(fileName);
  if (!contents) throw ProcessingError::fromErrno(ENOENT, "Öffnen von", std::string(fileName));
  TextLineReader reader(std::move(*contents));
  int count = 0;
  long used = 0;
  std::string line;
  while (!reader.atEnd() && count < maxTextLines) {
    // The memory is looked at before every eleventh line.
    if ((count + 1) % 11 == 0 && run.textMemoryBudget - used < minFreeLoading) break;
    reader.next(line);
    if (static_cast<int>(line.size()) > maxLineLength)
      line.resize(static_cast<std::size_t>(maxLineLength));
    // Counted after the cut, so a line weighs on the budget with the characters that are kept.
    used += static_cast<long>(line.size());
    text.lines[++count] = std::move(line);
  }
  if (!reader.atEnd()) {
    text.unreadRest = reader.rest();
    const std::vector<std::string> notice = {
        "              Zu wenig Speicher",
        std::string("Datei konnte nicht vollständig geladen werden"_cp),
    };
    messageBox("", notice);
  }
  // After 7 lines lastLine is 8, an empty line to go on typing in; after 100 it stays 100, the
  // highest index TextLines accepts.
  text.lastLine = std::min(count + 1, maxTextLines);
}

void saveText(const EditorText& text, std::string_view fileName) {
  // Searches down from 100 without using lastLine. The test for last >= 1 comes first because
  // lines[0] would throw; a wholly empty text ends with last = 0 and an empty span.
  int last = maxTextLines;
  while (last >= 1 && text.lines[last].empty()) --last;
  std::string contents = joinTextLines(std::span<const std::string>(
                             text.lines.begin(), static_cast<std::size_t>(last))) +
                         text.unreadRest;
  replaceFileAtomically(fileName, contents);
}

EditorResult editText(EditorText& text, const EditorWindow& window, const EditorOptions& options,
                      EditorRunState& run) {
  EditorSession session(text, window, options, run);
  session.drawFrame(window.title, window.info);
  std::string lastKey = session.run();
  return {std::move(lastKey), session.changed()};
}

}  // namespace vendrax
