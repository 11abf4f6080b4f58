// Turns what a terminal sends for key presses into the program's key
// strings: escape sequences of the xterm, VT220, rxvt and Linux console
// families, control bytes, and UTF-8 characters (as code page 437 bytes).
// Sequences it does not know are dropped whole, invalid UTF-8 bytes and
// characters without a code-page-437 form are dropped.
#pragma once

#include <deque>
#include <string>

namespace vendrax {

class KeyDecoder {
 public:
  // One byte from the terminal.
  void feed(unsigned char byte);
  // A key the terminal library has already recognised ("" for one it knows
  // but the program has no use for); ends a sequence in progress first.
  void feedKey(const std::string& key);
  // The input has paused: a lone Esc becomes keyEsc, an unfinished sequence
  // or character is dropped.
  void flush();

  // True while only an Esc has arrived (it may still start a sequence).
  bool escapePending() const { return state_ == State::escape; }
  // True while a sequence or UTF-8 character is incomplete, beyond a lone Esc.
  bool sequencePending() const { return state_ != State::ground && state_ != State::escape; }

  bool hasKey() const { return !keys_.empty(); }
  std::string takeKey();

 private:
  enum class State { ground, escape, csi, ss3, linuxFunction, x10Mouse, utf8 };

  void ground(unsigned char byte);
  void afterEscape(unsigned char byte);
  void csiByte(unsigned char byte);
  void utf8Byte(unsigned char byte);
  void startUtf8(unsigned char lead);
  void finishCsi(char final);
  void emit(const std::string& key);
  void reset();

  State state_ = State::ground;
  std::deque<std::string> keys_;
  std::string sequence_;  // parameters and intermediates of a CSI sequence
  std::string utf8_;      // bytes of an unfinished UTF-8 character
  std::size_t utf8Needed_ = 0;
  bool altPrefix_ = false;  // the character being decoded followed an Esc
  int x10Remaining_ = 0;
};

}  // namespace vendrax
