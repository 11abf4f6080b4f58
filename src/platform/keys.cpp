/*
 * Translates between key strings and readable names in both directions from one shared table, so a
 * name that keyName gives for a table key is accepted by namedKey. Keys outside the table get a
 * name computed from their bytes.
 */
#include "platform/keys.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace vendrax {

namespace {

// The names of the named keys, one table for keyName and the key scripts.
const std::vector<std::pair<std::string, std::string>>& keyNames() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string, std::string>> names = [] {
    std::vector<std::pair<std::string, std::string>> table = {
        {"Esc", keyEsc},
        {"Enter", keyEnter},
        {"Backspace", keyBackspace},
        {"Tab", keyTab},
        {"CtrlEnter", keyCtrlEnter},
        {"Right", keyRight},
        {"Left", keyLeft},
        {"Up", keyUp},
        {"Down", keyDown},
        {"Home", keyHome},
        {"End", keyEnd},
        {"Del", keyDel},
        {"Ins", keyIns},
        {"CtrlRight", keyCtrlRight},
        {"CtrlLeft", keyCtrlLeft},
        {"CtrlHome", keyCtrlHome},
        {"CtrlEnd", keyCtrlEnd},
        {"PgUp", keyPgUp},
        {"PgDn", keyPgDn},
        {"CtrlPgUp", keyCtrlPgUp},
        {"CtrlPgDn", keyCtrlPgDn},
        {"AltX", keyAltX},
    };
    for (int i = 1; i <= 10; ++i)
      table.emplace_back("F" + std::to_string(i), keyF[static_cast<std::size_t>(i)]);
    return table;
  }();
  return names;
}

}  // namespace

std::optional<std::string> namedKey(std::string_view name) {
  for (const auto& [keyNameText, key] : keyNames()) {
    if (keyNameText == name) return key;
  }
  return std::nullopt;
}

// The table goes first because Enter, Tab, Backspace and CtrlEnter are also control bytes: "\r" is
// 13 and would otherwise come out as CtrlM.
std::string keyName(const std::string& key) {
  for (const auto& [name, namedKeyText] : keyNames()) {
    if (namedKeyText == key) return name;
  }
  char buf[16];
  if (key.size() == 1) {
    auto c = static_cast<unsigned char>(key[0]);
    // Byte 2 gives 'A' + 2 - 1, so "CtrlB".
    if (c >= 1 && c <= 26) return std::string("Ctrl") + static_cast<char>('A' + c - 1);
    if (c >= 32 && c < 127) return std::string("'") + key + "'";
    std::snprintf(buf, sizeof buf, "0x%02X", c);
    return buf;
  }
  // Longer keys are listed as decimal bytes: NUL and scan code 120 give "<0,120>".
  std::string out = "<";
  for (char ch : key) {
    std::snprintf(buf, sizeof buf, "%s%d", out.size() > 1 ? "," : "",
                  static_cast<unsigned char>(ch));
    out += buf;
  }
  return out + ">";
}

}  // namespace vendrax
