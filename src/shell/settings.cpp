#include "shell/settings.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "print/print_destination.h"
#include "shell/dates.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

void ensureSodium() {
  if (sodium_init() < 0)
    throw ProcessingError(errorcode::illegalCall,
                          "Die Verschlüsselungsbibliothek libsodium startet nicht");
}

std::string inQuotes(std::string_view cp437) {
  return "„" + cp437ToUtf8(cp437) + "“";
}

// How a key's value is kept: texts the program shows in code page 437 (the
// file holds them in UTF-8); paths, commands and hashes as in the file, for
// the system to use.
enum class ValueText { codePage437, system };

// One known key: how its value is read into the settings (raising
// InvalidSettingValue when it is not valid) and how it is written back
// (nothing for a value that is not set). Values reach read and leave write
// in the form of the settings (code page 437 for a ValueText::codePage437
// key).
struct KeyRule {
  std::string key;
  ValueText text;
  std::function<void(Settings&, const std::string& value)> read;
  // A value left out must equal the default in Settings, because the reader falls back on that
  // default and saveSettings compares the two.
  std::function<std::optional<std::string>(const Settings&)> write;
};

// The words are matched in lower case only, so "Yes" is refused. The flag keeps its old value when
// this throws.
void readFlag(bool& flag, const std::string& key, const std::string& value) {
  const std::string v = trim(value);
  if (v == "1" || v == "yes" || v == "on" || v == "true") {
    flag = true;
  } else if (v == "0" || v == "no" || v == "off" || v == "false") {
    flag = false;
  } else {
    throw InvalidSettingValue(inQuotes(key) + " muss 0 oder 1 sein, nicht " + inQuotes(v));
  }
}

void readOwner(Settings& s, const std::string& v) {
  if (v.size() > maxOwnerNameLength) {
    throw InvalidSettingValue("der Name hat mehr als 37 Zeichen");
  }
  s.ownerName = v;
}

void readPasswordHash(Settings& s, const std::string& v) {
  const std::string hash = trim(v);
  if (!hash.empty() && !isAcceptedPasswordHash(hash)) {
    throw InvalidSettingValue(
        "kein gültiger Paßwort-Hash (Argon2id mit " + std::to_string(maxPasswordHashLanes) +
        " Spur, höchstens " + std::to_string(maxPasswordHashPasses) + " Durchläufen und " +
        std::to_string(maxPasswordHashMemory >> 20) + " MiB, Durchläufe mal Speicher höchstens " +
        std::to_string(maxPasswordHashWork >> 20) + " MiB)");
  }
  s.passwordHash = hash;
}

void readPrinter(Settings& s, const std::string& v) {
  // Checked here, so that a destination not understood is named with its
  // line.
  try {
    parsePrinterSetting(v);
  } catch (const PrinterSettingError& e) {
    throw InvalidSettingValue(e.what());
  }
  s.printer = v;
}

void readPrinterTimeout(Settings& s, const std::string& v) {
  const std::string t = trim(v);
  int seconds = 0;
  bool digits = !t.empty() && t.size() <= 4;
  for (const char c : t) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) seconds = seconds * 10 + (c - '0');
  }
  if (!digits || seconds < 1 || seconds > 3600) {
    throw InvalidSettingValue(inQuotes("printer_timeout") +
                              " muss eine Zahl von Sekunden von 1 bis 3600 sein, nicht " +
                              inQuotes(t));
  }
  s.printerTimeout = seconds;
}

void readPdfMargin(Settings& s, const std::string& v) {
  const std::string mm = trim(v);
  int value = 0;
  const auto [end, ec] = std::from_chars(mm.data(), mm.data() + mm.size(), value);
  if (mm.empty() || ec != std::errc() || end != mm.data() + mm.size() || value < 8 || value > 100) {
    throw InvalidSettingValue(inQuotes("pdf_margin") +
                              " muss eine Zahl von 8 bis 100 (Millimeter) sein, nicht " +
                              inQuotes(mm));
  }
  s.pdfMargin = value;
}

// A text setting that is left out of the file while it is empty.
std::optional<std::string> unlessEmpty(const std::string& value) {
  if (value.empty()) return std::nullopt;
  return value;
}

// The table of keys: a new setting is one entry here.
const std::vector<KeyRule>& keyRules() {
  static const std::vector<KeyRule> rules = [] {
    std::vector<KeyRule> r = {
        {"owner", ValueText::codePage437, readOwner,
         [](const Settings& s) -> std::optional<std::string> { return s.ownerName; }},
        {"password", ValueText::system, readPasswordHash,
         [](const Settings& s) -> std::optional<std::string> { return s.passwordHash; }},
        {"bell", ValueText::system,
         [](Settings& s, const std::string& v) { readFlag(s.bell, "bell", v); },
         [](const Settings& s) -> std::optional<std::string> { return s.bell ? "1" : "0"; }},
        {"mouse", ValueText::system,
         [](Settings& s, const std::string& v) { readFlag(s.mouse, "mouse", v); },
         [](const Settings& s) -> std::optional<std::string> { return s.mouse ? "1" : "0"; }},
        {"printer", ValueText::system, readPrinter,
         [](const Settings& s) { return unlessEmpty(s.printer); }},
        {"printer_timeout", ValueText::system, readPrinterTimeout,
         [](const Settings& s) -> std::optional<std::string> {
           if (s.printerTimeout == 0) return std::nullopt;
           return std::to_string(s.printerTimeout);
         }},
        {"date", ValueText::system,
         [](Settings& s, const std::string& v) { s.date = checkedSettingDate(trim(v)); },
         [](const Settings& s) { return unlessEmpty(s.date); }},
        {"pdf_margin", ValueText::system, readPdfMargin,
         [](const Settings& s) -> std::optional<std::string> {
           if (s.pdfMargin == 20) return std::nullopt;
           return std::to_string(s.pdfMargin);
         }},
        {"print_dir", ValueText::system,
         [](Settings& s, const std::string& v) {
           const std::string dir = trim(v);
           if (dir.empty()) {
             throw InvalidSettingValue(inQuotes("print_dir") + " braucht einen Ordner");
           }
           s.printDir = dir;
         },
         [](const Settings& s) -> std::optional<std::string> {
           if (s.printDir.empty()) return std::nullopt;
           return s.printDir;
         }},
    };
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      r.push_back({std::string("drive_") + letter, ValueText::system,
                   [letter](Settings& s, const std::string& v) { s.drives[letter] = v; },
                   [letter](const Settings& s) -> std::optional<std::string> {
                     const auto it = s.drives.find(letter);
                     if (it == s.drives.end()) return std::nullopt;
                     return it->second;
                   }});
    }
    return r;
  }();
  return rules;
}

// "„€“ (U+20AC)": a character as messages name it.
std::string characterName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string shown;
  // Control characters, 0x7F and 0x80 to 0x9F are named by code alone, so that the message does
  // not carry them to a terminal: a bell character shows as "(U+0007)".
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) appendUtf8(shown, c);
  return (shown.empty() ? std::string() : "„" + shown + "“ ") + "(" + code + ")";
}

// Parses "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>" far
// enough to read the cost parameters.
bool readCost(std::string_view hash, unsigned long long& memoryKiB, unsigned long long& passes,
              unsigned long long& lanes) {
  constexpr std::string_view prefix = "$argon2id$v=19$m=";
  if (hash.substr(0, prefix.size()) != prefix) return false;
  hash.remove_prefix(prefix.size());
  // Reads one number and the literal text after it, and cuts both off the front of hash. From
  // "7168,t=5,p=1$" the first call takes 7168 and leaves "5,p=1$". A number too large for the type
  // makes from_chars fail, and the hash is refused.
  const auto number = [&](unsigned long long& out, std::string_view next) {
    if (hash.empty() || hash[0] < '0' || hash[0] > '9') return false;
    const auto [end, ec] = std::from_chars(hash.data(), hash.data() + hash.size(), out);
    if (ec != std::errc()) return false;
    hash.remove_prefix(static_cast<std::size_t>(end - hash.data()));
    if (hash.substr(0, next.size()) != next) return false;
    hash.remove_prefix(next.size());
    return true;
  };
  if (!number(memoryKiB, ",t=") || !number(passes, ",p=") || !number(lanes, "$")) return false;
  // Salt and hash in unpadded Base64 of the lengths libsodium writes (16
  // and 32 bytes): a shorter hash could never match.
  const auto base64 = [](std::string_view part, std::size_t length) {
    return part.size() == length && std::all_of(part.begin(), part.end(), [](char c) {
             return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
           });
  };
  const auto dollar = hash.find('$');
  // Six bits per character without padding: 16 bytes need 22 characters and 32 bytes need 43. A
  // further "$" is not in the alphabet, so nothing can follow the hash.
  return dollar != std::string_view::npos && base64(hash.substr(0, dollar), 22) &&
         base64(hash.substr(dollar + 1), 43);
}

}  // namespace

SettingsError::SettingsError(const std::string& file, int line, const std::string& problem)
    : std::runtime_error("Die Einstellungsdatei " + file +
                         (line > 0 ? ", Zeile " + std::to_string(line) : std::string()) + ": " +
                         problem + "."),
      line_(line) {}

bool hasControlBytes(std::string_view text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
    // umlaut would count as a control byte. A tab does count as one.
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!decodeUtf8(text, pos)) return false;
  }
  return true;
}

std::string settingTextToCp437(std::string_view utf8, std::string_view what) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto c = decodeUtf8(utf8, pos);
    if (!c) throw InvalidSettingValue(std::string(what) + " ist kein gültiger UTF-8-Text");
    const auto byte = unicodeToCp437(*c);
    if (!byte) {
      throw InvalidSettingValue(std::string(what) + " enthält " + characterName(*c) +
                                ", ein Zeichen, das das Programm nicht darstellen kann");
    }
    // In code page 437 "◙" is a line feed and "♪" a carriage return.
    if (*byte < 0x20) {
      throw InvalidSettingValue(std::string(what) + " enthält " + characterName(*c) +
                                ", in Codepage 437 ein Steuerzeichen (wie ◙ oder ♪)");
    }
    // One byte per character from here on: "Jürgen" comes in as seven bytes and leaves as six.
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string checkedSettingDate(std::string_view text) {
  const auto date = parseDateText(text);
  if (!date) {
    throw InvalidSettingValue("„" + std::string(text) +
                              "“ ist kein Datum TT.MM.JJJJ (z. B. 15.03.1993)");
  }
  return *date;
}

// The command line's date is passed on as given, so its caller must have checked it.
std::string dayOfRun(const std::optional<std::string>& commandLineDate, const Settings& settings) {
  if (commandLineDate) return *commandLineDate;
  if (!settings.date.empty()) return settings.date;
  return systemDateText();
}

Settings parseSettings(std::string_view text, const std::string& file) {
  Settings settings;
  // Set even for an empty file. runSetupCommand takes a false value as the first setup and then
  // asks for a password at a terminal.
  settings.present = true;
  // Some editors begin a UTF-8 file with a byte order mark; it is no part
  // of the first line.
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
    text.remove_prefix(byteOrderMark.size());
  }
  // A file of an earlier version holds its texts in code page 437 and is
  // seldom valid UTF-8; the next save writes it in UTF-8.
  const bool utf8 = isValidUtf8(text);
  std::set<std::string> seen;
  int lineNo = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    auto end = text.find('\n', from);
    // A last line without a line feed ends at the end of the text; from then becomes size() + 1,
    // which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNo;
    // Must come before the control byte check, which would refuse the carriage return of a file
    // with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The empty test comes first so that line[0] exists. Only a "#" in the first column starts a
    // comment.
    if (trim(line).empty() || line[0] == '#') continue;
    // Always throws. The code after each call relies on that, above all the use of rule once the
    // key has been looked up.
    const auto fail = [&](const std::string& problem) {
      throw SettingsError(file, lineNo, problem);
    };
    // The first "=" divides the line, so values may contain more of them, as the password hash
    // does in "m=7168,t=5,p=1".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) fail("die Zeile hat nicht die Form „Schlüssel = Wert“");
    const std::string key = trim(line.substr(0, eq));
    // The value keeps inner blanks; one blank around "=" is layout.
    std::string value(line.substr(eq + 1));
    // Removes exactly the one blank that settingsText writes after "=", so a value that itself
    // begins with a blank survives saving and loading.
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    const KeyRule* rule = nullptr;
    for (const KeyRule& r : keyRules()) {
      if (r.key == key) rule = &r;
    }
    if (!rule) fail("unbekannter Schlüssel " + inQuotes(key));
    if (!seen.insert(key).second) fail(inQuotes(key) + " steht mehr als einmal in der Datei");
    if (hasControlBytes(value)) fail("der Wert von " + inQuotes(key) + " enthält Steuerzeichen");
    try {
      // The owner's name in a file that is not UTF-8 takes neither branch, since its bytes already
      // have the form kept in memory. A path that is valid UTF-8 by itself stays as it is even in
      // such a file.
      if (rule->text == ValueText::codePage437 && utf8) {
        value = settingTextToCp437(value, "der Wert von " + inQuotes(key));
      } else if (rule->text == ValueText::system && !isValidUtf8(value)) {
        // A path or command typed in code page 437 in a file of an earlier
        // version: for the system, in UTF-8.
        value = cp437ToUtf8(value);
      }
      rule->read(settings, value);
    } catch (const InvalidSettingValue& e) {
      fail(e.what());
    }
  }
  return settings;
}

// Comments and line order of a file edited by hand are not carried over. Owner, password, bell and
// mouse are written even when empty or at their defaults.
std::string settingsText(const Settings& settings) {
  std::string text = "# Vendrax installation settings (UTF-8)\n";
  for (const KeyRule& rule : keyRules()) {
    if (const auto value = rule.write(settings)) {
      text += rule.key + " = " +
              (rule.text == ValueText::codePage437 ? cp437ToUtf8(*value) : *value) + "\n";
    }
  }
  return text;
}

Settings loadSettings() {
  // Both lookups from one listing, which a watched directory keeps for the
  // start-up that follows.
  const DirectoryIndexScope lookups;
  const auto file = readWholeFile(settingsFileName, maxSettingsFileSize);
  if (!file) return Settings();
  return parseSettings(*file, resolveDosFile(settingsFileName).string());
}

void saveSettings(const Settings& settings) {
  const std::string text = settingsText(settings);
  // What is written must read back as it is: a value with a line break
  // would add a line of its own.
  const std::string file = resolveDosFile(settingsFileName).string();
  Settings stored = settings;
  // parseSettings always sets present and the comparison includes it, so a first save would fail
  // without this.
  stored.present = true;
  // The parse may also throw by itself: a drive path "x\ny" puts "y" on a line without "=", and a
  // pdfMargin of 5 is out of range. Either way the old file is still untouched.
  if (parseSettings(text, file) != stored) {
    throw SettingsError(file, 0, "die Werte lassen sich nicht unverändert speichern");
  }
  replaceFileAtomically(settingsFileName, text, true);
}

void wipePassword(std::string& text) {
  // Growing to the capacity does not reallocate, and it brings the spare bytes into reach, where
  // the rest of a longer earlier text may lie.
  text.resize(text.capacity());
  // Unlike a plain memset before the clear, sodium_memzero is not optimised away.
  sodium_memzero(text.data(), text.size());
  text.clear();
}

// Only the ASCII letters change, so "Ä" and "ä" stay different. Stored hashes depend on this
// mapping: with another one, passwords already set could stop matching.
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
  const auto ops = minimumCost ? crypto_pwhash_OPSLIMIT_MIN : passwordHashPasses;
  const auto mem = minimumCost ? crypto_pwhash_MEMLIMIT_MIN : passwordHashMemory;
  if (crypto_pwhash_str_alg(hash, normalised.data(), normalised.size(), ops, mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw ProcessingError(errorcode::illegalCall, "Für das Paßwort reicht der Speicher nicht");
  }
  return hash;
}

bool passwordNeedsRehash(const std::string& hash) {
  if (hash.empty()) return false;
  ensureSodium();
  // libsodium returns 1 for other parameters and -1 for a string it cannot read; both count as
  // needing a new hash. So does a hash made with minimumCost.
  return crypto_pwhash_str_needs_rehash(hash.c_str(), passwordHashPasses, passwordHashMemory) != 0;
}

bool isAcceptedPasswordHash(std::string_view hash) {
  unsigned long long memoryKiB = 0, passes = 0, lanes = 0;
  // The buffer size of libsodium includes the final zero byte, hence ">=". The control byte check
  // also keeps out an embedded zero, at which c_str() below would end early.
  if (hash.size() >= crypto_pwhash_STRBYTES || hasControlBytes(hash) ||
      !readCost(hash, memoryKiB, passes, lanes)) {
    return false;
  }
  // The single limits are tested before the product, so it cannot overflow. In KiB the work limit
  // is 131072: 5 passes over 7168 make 35840 and pass, 2 over 65536 just pass, 3 over 65536 make
  // 196608 and are refused. Argon2 itself needs 8 KiB per lane.
  if (passes < 1 || passes > maxPasswordHashPasses || lanes != maxPasswordHashLanes ||
      memoryKiB < 8 * lanes || memoryKiB > maxPasswordHashMemory / 1024 ||
      passes * memoryKiB > maxPasswordHashWork / 1024) {
    return false;
  }
  // The rest (salt and hash in Base64 of the right lengths) as libsodium
  // reads it; -1 means it cannot read the string.
  ensureSodium();
  const std::string text(hash);
  // The hash is compared with its own parameters, so a readable one gives 0. The memory goes back
  // from KiB to the bytes libsodium expects.
  return crypto_pwhash_str_needs_rehash(text.c_str(), passes, memoryKiB * 1024) != -1;
}

// Salt and cost come from the hash string, so a hash made at another cost still verifies. An empty
// hash matches nothing, not even an empty password; callers must handle "no password" themselves.
bool passwordMatches(const std::string& hash, std::string_view normalised) {
  ensureSodium();
  return crypto_pwhash_str_verify(hash.c_str(), normalised.data(), normalised.size()) == 0;
}

}  // namespace vendrax
