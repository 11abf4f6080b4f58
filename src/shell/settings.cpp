#include "shell/settings.h"

#include <sodium.h>

#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

void ensureSodium() {
  if (sodium_init() < 0) throw ProcessingError(errorcode::illegalCall, "libsodium cannot start");
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

bool parseFlag(const std::string& value) {
  return value == "1" || value == "yes" || value == "on" || value == "true";
}

}  // namespace

Settings loadSettings() {
  Settings settings;
  const auto file = readWholeFile(settingsFileName);
  if (!file) return settings;
  settings.present = true;
  std::size_t from = 0;
  while (from < file->size()) {
    auto end = file->find('\n', from);
    if (end == std::string::npos) end = file->size();
    const std::string line = file->substr(from, end - from);
    from = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(std::string_view(line).substr(0, eq));
    // The value keeps inner blanks; one blank around "=" is layout.
    std::string value = line.substr(eq + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (key == "owner") {
      settings.ownerName = value.substr(0, maxOwnerNameLength);
    } else if (key == "password") {
      settings.passwordHash = trim(value);
    } else if (key == "bell") {
      settings.bell = parseFlag(trim(value));
    } else if (key == "mouse") {
      settings.mouse = parseFlag(trim(value));
    } else if (key.size() == 7 && key.starts_with("drive_") && key[6] >= 'a' && key[6] <= 'z') {
      settings.drives[key[6]] = trim(value);
    }
  }
  return settings;
}

void saveSettings(const Settings& settings) {
  std::string text;
  text += "# Vendrax installation settings (owner in code page 437)\n";
  text += "owner = " + settings.ownerName + "\n";
  text += "password = " + settings.passwordHash + "\n";
  text += std::string("bell = ") + (settings.bell ? "1" : "0") + "\n";
  text += std::string("mouse = ") + (settings.mouse ? "1" : "0") + "\n";
  for (const auto& [drive, dir] : settings.drives) {
    text += std::string("drive_") + drive + " = " + dir + "\n";
  }
  replaceFileAtomically(settingsFileName, text, true);
}

std::string normalisePassword(std::string_view password) {
  std::string out(password);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string hashPassword(std::string_view normalised, bool minimumCost) {
  ensureSodium();
  char hash[crypto_pwhash_STRBYTES];
  const auto ops = minimumCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const auto mem = minimumCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str_alg(hash, normalised.data(), normalised.size(), ops, mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw ProcessingError(errorcode::illegalCall, "password hashing ran out of memory");
  }
  return hash;
}

bool passwordMatches(const std::string& hash, std::string_view normalised) {
  ensureSodium();
  return crypto_pwhash_str_verify(hash.c_str(), normalised.data(), normalised.size()) == 0;
}

}  // namespace vendrax
