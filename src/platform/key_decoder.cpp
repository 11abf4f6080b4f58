#include "platform/key_decoder.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace vendrax {

namespace {

constexpr unsigned char esc = 0x1B;
// Longest parameter string kept of a CSI sequence; longer ones are junk and
// only consumed up to their final byte.
constexpr std::size_t maxSequence = 32;

// Modifier parameter of xterm's sequences: 1 + shift 1 + alt 2 + ctrl 4.
// Shift alone leaves the cursor and editing keys as they are (as on the old
// keyboard), but makes other function keys.
enum class Modifier { none, shift, ctrl, other };

Modifier modifierOf(int param) {
  if (param <= 1) return Modifier::none;  // missing or none
  if (param == 2) return Modifier::shift;
  if (param == 5 || param == 6) return Modifier::ctrl;  // ctrl, with or without shift
  return Modifier::other;
}

std::vector<int> parseParams(std::string_view text) {
  std::vector<int> params;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) value = 100000;
    } else {  // ';' or ':' separate parameters
      params.push_back(value);
      value = -1;
    }
  }
  params.push_back(value);
  return params;
}

// Cursor and editing keys by the final letter of CSI / SS3 sequences.
std::optional<std::string> letterKey(char final, Modifier mod) {
  if (mod == Modifier::other) return std::nullopt;
  const bool ctrl = mod == Modifier::ctrl;
  switch (final) {
    case 'A':
      return ctrl ? std::nullopt : std::optional(keyUp);
    case 'B':
      return ctrl ? std::nullopt : std::optional(keyDown);
    case 'C':
      return ctrl ? keyCtrlRight : keyRight;
    case 'D':
      return ctrl ? keyCtrlLeft : keyLeft;
    case 'H':
      return ctrl ? keyCtrlHome : keyHome;
    case 'F':
      return ctrl ? keyCtrlEnd : keyEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return mod == Modifier::none ? std::optional(keyF[static_cast<std::size_t>(final - 'P' + 1)])
                                   : std::nullopt;
    default:
      return std::nullopt;
  }
}

// VT220 style "CSI n ~" keys.
std::optional<std::string> tildeKey(int n, Modifier mod) {
  if (mod == Modifier::other) return std::nullopt;
  const bool ctrl = mod == Modifier::ctrl;
  switch (n) {
    case 1:
    case 7:
      return ctrl ? keyCtrlHome : keyHome;
    case 4:
    case 8:
      return ctrl ? keyCtrlEnd : keyEnd;
    case 5:
      return ctrl ? keyCtrlPgUp : keyPgUp;
    case 6:
      return ctrl ? keyCtrlPgDn : keyPgDn;
    case 2:
      return ctrl ? std::nullopt : std::optional(keyIns);
    case 3:
      return ctrl ? std::nullopt : std::optional(keyDel);
    default:
      break;
  }
  if (mod != Modifier::none) return std::nullopt;
  if (n >= 11 && n <= 15) return keyF[static_cast<std::size_t>(n - 10)];
  if (n >= 17 && n <= 21) return keyF[static_cast<std::size_t>(n - 11)];
  return std::nullopt;
}

// A key reported by code point and modifier (xterm's modifyOtherKeys form
// "CSI 27;m;code~" and the "CSI code;m u" form of newer terminals).
std::optional<std::string> otherKey(int code, int modParam) {
  const int bits = modParam > 0 ? modParam - 1 : 0;
  const bool alt = bits & 2, ctrl = bits & 4;  // shift alone changes nothing
  if (bits & ~7) return std::nullopt;
  if (alt) {
    if (!ctrl && (code == 'x' || code == 'X')) return keyAltX;
    return std::nullopt;
  }
  if (ctrl) {
    if (code == 13) return keyCtrlEnter;
    if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code - 'a' + 1));
    if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code - 'A' + 1));
    return std::nullopt;
  }
  switch (code) {
    case 13:
      return keyEnter;
    case 9:
      return keyTab;
    case 27:
      return keyEsc;
    case 8:
    case 127:
      return keyBackspace;
    default:
      break;
  }
  if (code < 32 || code > 0x10FFFF) return std::nullopt;
  if (auto b = unicodeToCp437(static_cast<char32_t>(code)))
    return std::string(1, static_cast<char>(*b));
  return std::nullopt;
}

// Keys of the application keypad and rxvt's Ctrl+arrows, "ESC O x".
std::optional<std::string> ss3Key(char final) {
  switch (final) {
    case 'M':
      return keyEnter;
    case 'c':
      return keyCtrlRight;
    case 'd':
      return keyCtrlLeft;
    case 'j':
      return "*";
    case 'k':
      return "+";
    case 'l':
      return ",";
    case 'm':
      return "-";
    case 'n':
      return ".";
    case 'o':
      return "/";
    case 'X':
      return "=";
    default:
      break;
  }
  if (final >= 'p' && final <= 'y') return std::string(1, static_cast<char>('0' + final - 'p'));
  return letterKey(final, Modifier::none);
}

}  // namespace

std::string KeyDecoder::takeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::emit(const std::string& key) {
  keys_.push_back(key);
}

void KeyDecoder::reset() {
  state_ = State::ground;
  sequence_.clear();
  utf8_.clear();
  utf8Needed_ = 0;
  altPrefix_ = false;
  x10Remaining_ = 0;
}

void KeyDecoder::flush() {
  if (state_ == State::escape) emit(keyEsc);
  reset();
}

void KeyDecoder::feedKey(const std::string& key) {
  flush();
  if (!key.empty()) emit(key);
}

void KeyDecoder::feed(unsigned char byte) {
  switch (state_) {
    case State::ground:
      ground(byte);
      break;
    case State::escape:
      afterEscape(byte);
      break;
    case State::csi:
    case State::ss3:
      csiByte(byte);
      break;
    case State::linuxFunction:
      // Linux console F1..F5: "ESC [ [ A" .. "ESC [ [ E".
      reset();
      if (byte >= 'A' && byte <= 'E') emit(keyF[byte - 'A' + 1]);
      break;
    case State::x10Mouse:
      // A mouse report in the old encoding: three raw bytes, dropped.
      if (--x10Remaining_ == 0) reset();
      break;
    case State::utf8:
      utf8Byte(byte);
      break;
  }
}

void KeyDecoder::ground(unsigned char byte) {
  if (byte == esc) {
    state_ = State::escape;
  } else if (byte == 0x7F || byte == 0x08) {
    emit(keyBackspace);
  } else if (byte == 0x0D) {
    emit(keyEnter);
  } else if (byte == 0x0A) {
    emit(keyCtrlEnter);
  } else if (byte == 0x00) {
    // Ctrl+Space: a lone NUL would read as the start of an extended key.
  } else if (byte < 0x80) {
    emit(std::string(1, static_cast<char>(byte)));
  } else {
    startUtf8(byte);
  }
}

void KeyDecoder::afterEscape(unsigned char byte) {
  if (byte == '[') {
    state_ = State::csi;
    sequence_.clear();
  } else if (byte == 'O') {
    state_ = State::ss3;
    sequence_.clear();
  } else if (byte == esc) {
    // Two Esc in a row: the first was a key of its own.
    emit(keyEsc);
  } else if (byte == 'x' || byte == 'X') {
    reset();
    emit(keyAltX);
  } else if (byte >= 0x80) {
    // Alt with a non-ASCII character: decoded, then dropped.
    startUtf8(byte);
    altPrefix_ = true;
  } else {
    // Alt with any other key has no meaning here.
    reset();
  }
}

void KeyDecoder::csiByte(unsigned char byte) {
  if (byte == esc) {
    // An unfinished sequence followed by a new one: drop the first.
    reset();
    state_ = State::escape;
    return;
  }
  if (byte < 0x20 || byte >= 0x7F) {
    reset();
    feed(byte);
    return;
  }
  const bool onlyDigits = sequence_.find_first_not_of("0123456789") == std::string::npos;
  // rxvt ends its shifted keys with '$', which is otherwise an intermediate.
  const bool rxvtShift = byte == '$' && state_ == State::csi && !sequence_.empty() && onlyDigits;
  if (byte >= 0x40 || rxvtShift) {
    finishCsi(static_cast<char>(byte));
    return;
  }
  if (sequence_.size() < maxSequence) {
    sequence_ += static_cast<char>(byte);
  } else {
    sequence_[0] = '!';  // marks the sequence as junk: dropped at its final byte
  }
}

void KeyDecoder::finishCsi(char final) {
  const bool ss3 = state_ == State::ss3;
  const std::string text = sequence_;
  reset();
  if (!ss3 && text.empty() && final == 'M') {
    state_ = State::x10Mouse;
    x10Remaining_ = 3;
    return;
  }
  if (!ss3 && text.empty() && final == '[') {
    state_ = State::linuxFunction;
    return;
  }
  // Private parameters ("<", "?", ...) and intermediates are never keys.
  if (text.find_first_not_of("0123456789;:") != std::string::npos) return;
  const std::vector<int> params = parseParams(text);
  const auto param = [&](std::size_t i) { return i < params.size() ? params[i] : -1; };

  std::optional<std::string> key;
  if (ss3) {
    key = text.empty() ? ss3Key(final) : letterKey(final, modifierOf(param(params.size() - 1)));
  } else if (final == '~') {
    if (param(0) == 27 && params.size() >= 3) {
      key = otherKey(param(2), param(1));
    } else {
      key = tildeKey(param(0), modifierOf(param(1)));
    }
  } else if (final == 'u') {
    key = otherKey(param(0), param(1));
  } else if (final == '^') {
    // rxvt's Ctrl forms of the editing keys.
    switch (param(0)) {
      case 5:
        key = keyCtrlPgUp;
        break;
      case 6:
        key = keyCtrlPgDn;
        break;
      case 7:
        key = keyCtrlHome;
        break;
      case 8:
        key = keyCtrlEnd;
        break;
      default:
        break;
    }
  } else if (final == '$') {
    // rxvt's Shift forms: the plain editing key.
    if (param(0) <= 8) key = tildeKey(param(0), Modifier::none);
  } else if (final >= 'a' && final <= 'd') {
    // rxvt's Shift+arrows.
    key = letterKey(static_cast<char>(final - 'a' + 'A'), Modifier::none);
  } else if (params.size() <= 2 && (param(0) <= 1)) {
    key = letterKey(final, modifierOf(param(1)));
  }
  if (key) emit(*key);
}

void KeyDecoder::startUtf8(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    utf8Needed_ = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    utf8Needed_ = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    utf8Needed_ = 4;
  } else {
    reset();  // a stray continuation byte or an invalid lead byte
    return;
  }
  state_ = State::utf8;
  utf8_.assign(1, static_cast<char>(lead));
}

void KeyDecoder::utf8Byte(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) {
    // The character broke off: drop it and take the byte afresh.
    reset();
    feed(byte);
    return;
  }
  utf8_ += static_cast<char>(byte);
  if (utf8_.size() < utf8Needed_) return;
  const bool alt = altPrefix_;
  std::size_t pos = 0;
  const auto cp = decodeUtf8(utf8_, pos);
  reset();
  if (!cp || alt) return;
  if (auto b = unicodeToCp437(*cp)) emit(std::string(1, static_cast<char>(*b)));
}

}  // namespace vendrax
