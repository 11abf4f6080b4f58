// Installation settings, kept in "vendrax.cfg" in the data directory as
// plain "key = value" lines in UTF-8. The password is kept only as a
// salted, slow hash. Texts the program shows (the owner's name) are held in
// code page 437 in memory and converted at reading and writing; a file of an
// earlier version, which held them in code page 437, is still read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/hours_import.h"

namespace vendrax {

struct Settings {
  // True when the settings file exists.
  bool present = false;
  // Code page 437, at most 37 characters.
  std::string ownerName;
  // Hash of the password with a to z lowered (libsodium's Argon2id string
  // form); empty when there is no password.
  std::string passwordHash;
  // Terminal bell for tones, and mouse reporting.
  bool bell = true;
  bool mouse = true;
  // The printer ("printer"), empty when not set.
  std::string printer;
  // Seconds a printer command may run and a printer device may refuse data
  // ("printer_timeout", 1 to 3600); 0 when not set (60 s and 30 s).
  int printerTimeout = 0;
  // The left binding margin of PDF pages in millimetres ("pdf_margin").
  int pdfMargin = 20;
  // Paths for the DOS drive letters ("drive_a" to "drive_z"), by lower-case
  // letter; only those set: the backup's drives A and B, and the roots of
  // drives named in other programs' files (the hours import).
  std::map<char, std::string> drives;
  // The day of the run when no --date is given ("date", dd.mm.yyyy); empty
  // for the system date.
  std::string date;
  // The folder of PDF and raw printouts instead of the printer setting's
  // ("print_dir"; a relative one lies in the data directory); empty when not
  // set. A read-only run prints there, or to a folder outside the data
  // directory.
  std::string printDir;

  bool operator==(const Settings&) const = default;
};

inline constexpr std::string_view settingsFileName = "vendrax.cfg";
inline constexpr std::size_t maxOwnerNameLength = 37;
inline constexpr std::size_t maxPasswordLength = 8;
// A settings file is a few lines; anything larger is not one.
inline constexpr std::size_t maxSettingsFileSize = 64 * 1024;

// The costliest password hash the settings may hold: Argon2id, one lane, at
// most this many passes and this much memory, and passes times memory no
// more than the dearest hash the program ever wrote (two passes over 64 MiB,
// before the cost was lowered; now five over 7 MiB). This bounds the time
// the password gate spends on a key.
inline constexpr unsigned long long maxPasswordHashPasses = 5;
inline constexpr std::size_t maxPasswordHashMemory = std::size_t{64} << 20;  // bytes
inline constexpr unsigned long long maxPasswordHashWork = 2 * (std::size_t{64} << 20);
inline constexpr unsigned maxPasswordHashLanes = 1;

// A settings file or value the program does not understand. The message is
// German, in UTF-8, and names the file and the line.
class SettingsError : public std::runtime_error {
 public:
  SettingsError(const std::string& file, int line, const std::string& problem);
  // The line concerned (1 or more), 0 for the whole file.
  int line() const { return line_; }

 private:
  int line_;
};

// A value the settings cannot hold; what() says why, in German (UTF-8),
// without naming a file or line.
class InvalidSettingValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the settings in the data directory of the run; no file gives the
// defaults (no owner, no password). A file that cannot be read raises a
// ProcessingError, one that is not understood a SettingsError.
Settings loadSettings();

// Writes them there atomically, readable only by the file's owner. Values
// the file cannot hold raise a SettingsError before anything is written.
void saveSettings(const Settings& settings);

// The settings in the text of a settings file; file names the file in
// errors. Every line must be empty, a comment ("#" first) or a known key
// with a valid value, each key at most once. A text that is not valid UTF-8
// is a file of an earlier version, its texts in code page 437.
Settings parseSettings(std::string_view text, const std::string& file);

// The text of a settings file holding them, in UTF-8.
std::string settingsText(const Settings& settings);

// True when the text is valid UTF-8 (as paths and commands of the settings
// must be, so that the file stays UTF-8).
bool isValidUtf8(std::string_view text);

// A text typed in UTF-8 (what, e.g. "Der Name", names it in messages) in
// code page 437. Raises InvalidSettingValue naming the first character that
// has no code-page-437 form, or a control character.
std::string settingTextToCp437(std::string_view utf8, std::string_view what);

// A date of the settings or of setup: dd.mm.yyyy, a real calendar date.
// Raises InvalidSettingValue otherwise.
std::string checkedSettingDate(std::string_view text);

// The day of the run: the date of the command line, else the settings'
// date, else the system's.
std::string dayOfRun(const std::optional<std::string>& commandLineDate, const Settings& settings);

// True when the text contains a control byte (below 0x20), which a
// settings value cannot hold.
bool hasControlBytes(std::string_view text);

// Overwrites the text of a password with zeros in all the memory the string
// holds, then empties it.
void wipePassword(std::string& text);

// The password as the gate compares it: a to z lowered, nothing else.
std::string normalisePassword(std::string_view password);

// Cost of the password hash (Argon2id, one lane): 7 MiB and five passes,
// one of the least settings that still count as memory-hard (of the same
// strength as 19 MiB and two passes, and the quickest of them), so that
// the gate's check of one key stays under 30 ms.
inline constexpr std::size_t passwordHashMemory = 7u * 1024 * 1024;
inline constexpr unsigned long long passwordHashPasses = 5;
static_assert(passwordHashPasses <= maxPasswordHashPasses &&
              passwordHashMemory <= maxPasswordHashMemory &&
              passwordHashPasses * passwordHashMemory <= maxPasswordHashWork);

// Hash of an already normalised password; the cost parameters are stored in
// the hash, so hashes of other parameters still verify. Tests may ask for
// the minimum cost.
std::string hashPassword(std::string_view normalised, bool minimumCost = false);

// True when a stored hash was made with other parameters (or another
// algorithm) than hashPassword uses now; "" needs none.
bool passwordNeedsRehash(const std::string& hash);

// True when the text is an Argon2id hash string whose cost lies within the
// limits above.
bool isAcceptedPasswordHash(std::string_view hash);

// True when the normalised text matches the hash.
bool passwordMatches(const std::string& hash, std::string_view normalised);

}  // namespace vendrax
