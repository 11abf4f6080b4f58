#include "shell/menu_table.h"

#include <vector>

#include "services/notes_pad.h"
#include "shell/main_loop.h"

namespace vendrax {

namespace {

struct MenuEntry {
  int menu;
  int item;
  MenuAction action;
};

// Menu 1 Lohnabrechnung: 1 Lohnabrechnung drucken, 2 Kassenmeldung drucken,
// 3 Lohnkonto drucken. Menu 2 Arbeitnehmer: 1 to 4 the employee pages, 5 the
// employee list. Menu 3 Krankenkasse: 1 fund entry, 2 the fund list. Menu 4
// Mandant: 1 Auswählen, 2 Erfassen/ändern. Menu 5 Dienste: 1 Sichern,
// 2 Jahr löschen. Items count without separators.
std::vector<MenuEntry> menuTable() {
  return {};
}

}  // namespace

void installMenuActions() {
  clearMenuActions();
  for (auto& entry : menuTable()) setMenuAction(entry.menu, entry.item, std::move(entry.action));
  setNotesPadAction(showNotesPad);
}

}  // namespace vendrax
