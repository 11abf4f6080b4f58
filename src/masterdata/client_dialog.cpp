#include "masterdata/client_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/number_text.h"
#include "data/record_range.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/form.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr std::array<std::string_view, 6> fieldLabels = {"Nummer  :", "Firma   :", "Straße  :"_cp,
                                                         "PLZ/Ort :", "Telefon :", "Telefax :"};

// 500 Hz for one clock tick.
void beep() {
  console().tone(500, 55);
}

// The whole number typed: ".5" is 0, "9." is 9.
int typedNumber(const std::string& text) {
  return static_cast<int>(std::floor(readNumber(text)));
}

std::string fieldValue(const ClientRecord& rec, int field) {
  if (field == 1) return rec.number();
  return rec.text().substr(static_cast<std::size_t>(clientFieldOffsets[field - 1] - 1), 30);
}

void setFieldValue(ClientRecord& rec, int field, const std::string& value) {
  switch (field) {
    case 2:
      rec.setCompany(value);
      break;
    case 3:
      rec.setStreet(value);
      break;
    case 4:
      rec.setPostcodeTown(value);
      break;
    case 5:
      rec.setPhone(value);
      break;
    case 6:
      rec.setFax(value);
      break;
  }
}

// Colours: the windows' text, their frames, and the fields being edited.
constexpr int textAttr = 112;
constexpr int infoFrameAttr = 23;
constexpr int numberFrameAttr = 74;
constexpr int formFrameAttr = 30;
constexpr int fieldAttr = 48;
constexpr int windowStyle = 4;

void showField(int field, const std::string& value) {
  printAt(23, 13 + field, std::string(fieldLabels[static_cast<std::size_t>(field - 1)]) + value,
          textAttr);
}

// The status line, the information window with the first twenty clients,
// and the number window with the two lines of the mode.
void drawNumberDialog(ClientDialogMode mode, int maxClientNo, int& listPos) {
  writeStatusLine(std::string(" Esc = Menü              Bild "_cp) + "\x18\x19" +
                  std::string(" = Blättern      F8=Notiz"_cp));
  drawWindow(2, 11, 78, 12,
             " Information  Mandanten (maximal: " + std::to_string(maxClientNo) + ") ",
             infoFrameAttr, textAttr, windowStyle, 0);
  listPos = 1;
  showClientList(listPos);
  drawWindow(12, 4, 52, 5, " Auswahl  Mandanten ", numberFrameAttr, textAttr, windowStyle, 0);
  const std::string question =
      mode == ClientDialogMode::select
          ? std::string(" Wählen Sie bitte den ab jetzt aktiven Mandanten."_cp)
          : std::string("   Welchen Mandant wollen Sie erfassen/ändern ?  "_cp);
  printAt(13, 6, question, textAttr);
  printAt(13, 7, "       Mandant Nummer:", textAttr);
}

// Asks until a number 1 .. maxClientNo is typed (PgDn and PgUp page the
// list, F8 opens the notes pad, any other number beeps); none after Esc.
std::optional<int> askClientNumber(std::string& typed, int maxClientNo, int& listPos,
                                   const std::function<void()>& notesPad) {
  const std::string numberKeys = keyPgUp + keyPgDn + keyF[8] + keyEsc + keyEnter;
  while (true) {
    FieldState state;
    const std::string key =
        inputField(typed, 35, 7, 2, 2, state, charsNumeric, numberKeys, fieldAttr);
    if (key == keyPgDn || key == keyPgUp) {
      if (key == keyPgUp) listPos -= 40;
      showClientList(listPos);
    } else if (key == keyF[8]) {
      notesPad();
    } else if (key == keyEsc) {
      return std::nullopt;
    } else if (const int n = typedNumber(typed); n >= 1 && n <= maxClientNo) {
      return n;
    } else {
      beep();
    }
  }
}

enum class FormEnd { written, escaped, backToNumber };

// The entry form for client n on its own record; the record is written
// after its last field.
FormEnd editClientForm(int n, ClientRecord rec, const std::function<void()>& notesPad) {
  std::string number = std::to_string(n);
  number.resize(3, ' ');
  rec.setNumber(number);
  drawWindow(22, 13, 42, 8, " Mandant ändern/erfassen "_cp, formFrameAttr, textAttr, windowStyle,
             0);
  for (int field = 1; field <= 6; ++field) showField(field, fieldValue(rec, field));
  std::vector<FormField> fields;
  for (int field = 2; field <= 6; ++field) {
    FormField f;
    f.col = 32;
    f.row = 13 + field;
    f.length = 30;
    f.allowed = std::string(charsAll);
    f.attr = fieldAttr;
    fields.push_back(f);
  }
  // A field starts from the record when it is reached; after F8 it keeps
  // what was typed.
  bool fromRecord = true;
  FormHooks hooks;
  hooks.returnUpOnFirst = true;
  hooks.enter = [&](std::size_t i) {
    if (fromRecord) fields[i].text = fieldValue(rec, static_cast<int>(i) + 2);
    fromRecord = true;
  };
  // Label and value are shown as typed; Enter and cursor down store the
  // value, cursor up leaves it unstored.
  hooks.leave = [&](std::size_t i, const std::string& key) {
    const int field = static_cast<int>(i) + 2;
    std::string value = fields[i].text;
    value.resize(30, ' ');
    showField(field, value);
    if (key == keyF[8]) {
      notesPad();
      fields[i].text = value;
      fromRecord = false;
      return false;
    }
    if (key != keyUp && key != keyEsc) setFieldValue(rec, field, value);
    return true;
  };
  std::size_t current = 0;
  const std::string key = editForm(fields, current, keyF[8] + keyEsc, hooks);
  if (key == keyEsc) return FormEnd::escaped;
  if (key == keyUp) return FormEnd::backToNumber;
  writeClient(n, rec);
  return FormEnd::written;
}

}  // namespace

void showClientList(int& start) {
  start = std::clamp(start, 1, 80);
  const auto records = readClients(start, 20);
  for (int k = 0; k < 20; ++k) {
    const auto& rec = records[static_cast<std::size_t>(k)];
    std::string number = std::to_string(start + k);
    number.insert(0, 3 - number.size(), ' ');
    const std::string company = rec.isFree() ? std::string(30, ' ') : rec.company();
    printAt(k < 10 ? 3 : 40, 12 + k % 10, number + " " + company, textAttr);
  }
  start += 20;
}

void clientDialog(ClientDialogMode mode, int maxClientNo, ActiveClient& active,
                  const std::function<void()>& notesPad) {
  const int activeNo = active.number > 0 ? active.number : 1;
  // Esc, and the end of the entry form, read the active client again.
  const auto keepActive = [&] {
    active.number = activeNo;
    active.record = readClient(activeNo);
  };
  while (true) {
    int listPos = 1;
    drawNumberDialog(mode, maxClientNo, listPos);
    std::string typed = "  ";
    std::optional<int> n;
    ClientRecord rec;
    // Selection asks again until the number is that of a recorded client.
    while ((n = askClientNumber(typed, maxClientNo, listPos, notesPad))) {
      rec = readClient(*n);
      if (mode == ClientDialogMode::enter || typedNumber(rec.number()) == *n) break;
      beep();
    }
    if (!n) {
      keepActive();
      return;
    }
    if (mode == ClientDialogMode::select) {
      ensureEmployeeFile(*n);
      active.number = *n;
      active.record = rec;
      return;
    }
    // The form works on a record of its own: the active client stays what it
    // is until the record is written.
    if (editClientForm(*n, rec, notesPad) != FormEnd::backToNumber) {
      keepActive();
      return;
    }
  }
}

}  // namespace vendrax
