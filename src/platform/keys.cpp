#include "platform/keys.h"

#include <cstdio>
#include <map>

namespace vendrax {

std::string keyName(const std::string& key) {
  static const std::map<std::string, std::string> names = {
      {keyEsc, "Esc"},
      {keyEnter, "Enter"},
      {keyBackspace, "Backspace"},
      {keyTab, "Tab"},
      {keyCtrlEnter, "CtrlEnter"},
      {keyRight, "Right"},
      {keyLeft, "Left"},
      {keyUp, "Up"},
      {keyDown, "Down"},
      {keyHome, "Home"},
      {keyEnd, "End"},
      {keyDel, "Del"},
      {keyIns, "Ins"},
      {keyCtrlRight, "CtrlRight"},
      {keyCtrlLeft, "CtrlLeft"},
      {keyCtrlHome, "CtrlHome"},
      {keyCtrlEnd, "CtrlEnd"},
      {keyPgUp, "PgUp"},
      {keyPgDn, "PgDn"},
      {keyCtrlPgUp, "CtrlPgUp"},
      {keyCtrlPgDn, "CtrlPgDn"},
      {keyAltX, "AltX"},
  };
  if (auto it = names.find(key); it != names.end()) return it->second;
  for (int i = 1; i <= 10; ++i) {
    if (key == keyF[i]) return "F" + std::to_string(i);
  }
  char buf[16];
  if (key.size() == 1) {
    auto c = static_cast<unsigned char>(key[0]);
    if (c >= 1 && c <= 26) return std::string("Ctrl") + static_cast<char>('A' + c - 1);
    if (c >= 32 && c < 127) return std::string("'") + key + "'";
    std::snprintf(buf, sizeof buf, "0x%02X", c);
    return buf;
  }
  std::string out = "<";
  for (char ch : key) {
    std::snprintf(buf, sizeof buf, "%s%d", out.size() > 1 ? "," : "",
                  static_cast<unsigned char>(ch));
    out += buf;
  }
  return out + ">";
}

}  // namespace vendrax
