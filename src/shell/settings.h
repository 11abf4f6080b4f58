// Installation settings, kept in "vendrax.cfg" in the data directory as
// plain "key = value" lines. The password is kept only as a salted, slow
// hash; the owner's name is stored in code page 437.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
  // Where print jobs go ("pdf", "file", "device PATH", "command PROGRAM
  // ARGS", ...); empty for the default, PDF files in "Druck".
  std::string printer;
  // The folders that stand for the backup's drives A and B, as written
  // (a relative path is taken from the data directory); empty: not set up.
  std::string driveA;
  std::string driveB;
};

inline constexpr std::string_view settingsFileName = "vendrax.cfg";
inline constexpr std::size_t maxOwnerNameLength = 37;
inline constexpr std::size_t maxPasswordLength = 8;

// Reads the settings in the data directory of the run; no file gives the
// defaults (no owner, no password). A file that cannot be read raises a
// ProcessingError.
Settings loadSettings();

// Writes them there atomically; a new file is readable only by its owner.
void saveSettings(const Settings& settings);

// The password as the gate compares it: a to z lowered, nothing else.
std::string normalisePassword(std::string_view password);

// Cost of the password hash (Argon2id, one lane): 7 MiB and five passes,
// one of the least settings that still count as memory-hard (of the same
// strength as 19 MiB and two passes, and the quickest of them), so that
// the gate's check of one key stays under 30 ms.
inline constexpr std::size_t passwordHashMemory = 7u * 1024 * 1024;
inline constexpr unsigned long long passwordHashPasses = 5;

// Hash of an already normalised password; the cost parameters are stored in
// the hash, so hashes of other parameters still verify. Tests may ask for
// the minimum cost.
std::string hashPassword(std::string_view normalised, bool minimumCost = false);

// True when a stored hash was made with other parameters (or another
// algorithm) than hashPassword uses now; "" needs none.
bool passwordNeedsRehash(const std::string& hash);

// True when the normalised text matches the hash.
bool passwordMatches(const std::string& hash, std::string_view normalised);

}  // namespace vendrax
