// Installation settings, kept in "vendrax.cfg" in the data directory as
// plain "key = value" lines. The password is kept only as a salted, slow
// hash; the owner's name is stored in code page 437.
#pragma once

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
  // "drive_c = /srv/zeiterfassung": the directory that stands for the root
  // of a DOS drive named in other programs' files (the hours import).
  DriveMap drives;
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

// Hash of an already normalised password; the cost parameters are stored in
// the hash. Slow on purpose (interactive limits); tests may ask for the
// minimum cost.
std::string hashPassword(std::string_view normalised, bool minimumCost = false);

// True when the normalised text matches the hash.
bool passwordMatches(const std::string& hash, std::string_view normalised);

}  // namespace vendrax
