/*
 * Tests the command that checks a data directory, comparing its status and output: 0 for no
 * findings, 1 for findings, 2 when the directory cannot be read or an option is wrong. Most tests
 * write a demo installation into a temporary directory and then damage files or change their
 * rights. The record functions work on a process-wide data directory, which points at the
 * temporary one during the preparation and is set back to "." afterwards. checkAsUser runs the
 * check in a child process without root rights.
 */
#include "commands/check_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "commands/demo_command.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "platform/dos_files.h"
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Overwrites bytes of a file at offset, or cuts it to a length.
void patch(const fs::path& file, std::size_t offset, const std::string& bytes) {
  // Opening for reading as well as writing keeps the existing content; opening for writing alone
  // would empty the file. The offset counts from 0, so 4 * 1485 + 3 falls in the fifth record of
  // kasse1.dat.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the record and writes it back, so everything but the fund number stays as in the demo
// data.
void setEmployeeFund(int employee, const std::string& fund) {
  EmployeeRecord e = readEmployee(1, employee);
  e.setFundNo(fund);
  writeEmployee(1, employee, e);
}

TEST(CheckCommand, DamagedDirectories) {
  ::umask(077);  // as the program runs: the files are the owner's alone
  using Damage = std::function<void(const fs::path&)>;
  // The expected texts follow from the sizes. Cutting 10 bytes off 99 records of 299 leaves 29591
  // bytes, which is 98 whole records (29302) and 289 bytes more; a cut at the end of a record is
  // reported as missing records instead. In a name such as Ja9319.dat the digits are the year 93,
  // client 1 and employee 9.
  const struct {
    const char* what;
    Damage damage;
    std::string finding;    // "" for none
    bool wholeLine = true;  // else the start of a line
  } cases[] = {
      {"intact", [](const fs::path&) {}, ""},
      {"a stored month of an employee",
       [](const fs::path&) {
         ResultItems items;
         items[resultitem::hoursWorked] = "160";
         items[resultitem::basePay] = " 4906.724569999999";
         storeResultMonth(yearResultFileName(1993, 1, 2), 3, items);
       },
       ""},
      {"short fund file",
       [](const fs::path& d) { fs::resize_file(d / "kasse.dat", 99 * 299 - 10); },
       "kasse.dat: Länge 29591 ist kein Vielfaches der Satzlänge 299 (289 Bytes zu viel)"},
      {"control byte in a client",
       [](const fs::path& d) { patch(d / "mandant.dat", 10, std::string(1, '\0')); },
       "mandant.dat: Satz 1, Feld 2 (Firma): weder frei (\"@\") noch gefüllt (Steuerzeichen 0x00)"},
      {"fund number not a number", [](const fs::path&) { setEmployeeFund(2, "x1"); },
       "1arbne.dat: Satz 2, Feld 15 (Kassennr.): \"x1\" ist keine Zahl"},
      {"no fund", [](const fs::path&) { setEmployeeFund(3, ""); },
       "1arbne.dat: Satz 3, Feld 15 (Kassennr.): keine Kasse"},
      {"free fund", [](const fs::path&) { setEmployeeFund(1, "7"); },
       "1arbne.dat: Satz 1, Feld 15 (Kassennr.): Kasse 7 ist nicht erfaßt"},
      {"fund rate not a number",
       [](const fs::path&) {
         // The text begins with a digit, so reading up to the first wrong character would give 1;
         // the finding depends on the whole field being looked at.
         int n = 1;
         FundRecord f = readFund(n);
         f.setField(6, "1x.5");
         writeFund(n, f);
       },
       "kasse.dat: Satz 1, Feld 6: \"1x.5\" ist keine Zahl"},
      {"amount with a decimal comma, which reads as 12",
       [](const fs::path&) {
         EmployeeRecord e = readEmployee(1, 2);
         e.setField(36, "12,50");
         writeEmployee(1, 2, e);
       },
       "1arbne.dat: Satz 2, Feld 36 (Betrag): \"12,50\" ist keine Zahl"},
      {"pay rate not a number",
       [](const fs::path&) {
         EmployeeRecord e = readEmployee(1, 3);
         e.setField(31, "1O00");
         writeEmployee(1, 3, e);
       },
       "1arbne.dat: Satz 3, Feld 31 (Gehalt): \"1O00\" ist keine Zahl"},
      {"year file of a free employee",
       [](const fs::path& d) { std::ofstream(d / "Ja9319.dat") << std::string(12000, ' '); },
       "Ja9319.dat: Jahresdatei von Arbeitnehmer 9 des Mandanten 1, den es nicht gibt"},
      {"short year file",
       [](const fs::path& d) { std::ofstream(d / "Ja9311.dat") << std::string(11999, ' '); },
       "Ja9311.dat: Länge 11999 statt 12000 (50 Sätze zu 240 Zeichen)"},
      {"company numbers of a free client",
       [](const fs::path& d) { patch(d / "kasse1.dat", 4 * 1485 + 3, "12345678"); },
       "kasse1.dat: Satz 5: Betriebsnummern für Mandant 5, den es nicht gibt"},
      {"year file that is a FIFO",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "Ja9311.dat").c_str(), 0600), 0); },
       "Ja9311.dat: ist eine benannte Pipe (FIFO), keine Datendatei"},
      {"year file that is a folder",
       [](const fs::path& d) { fs::create_directory(d / "Ja9311.dat"); },
       "Ja9311.dat: ist ein Ordner, keine Datendatei"},
      {"year file that is a dangling link",
       [](const fs::path& d) { fs::create_symlink("fehlt.dat", d / "Ja9311.dat"); },
       "Ja9311.dat: ist eine Verknüpfung, deren Ziel fehlt"},
      {"year file that is a link to a device",
       [](const fs::path& d) { fs::create_symlink("/dev/null", d / "Ja9311.dat"); },
       "Ja9311.dat: ist eine Verknüpfung auf /dev/null, und das ist ein Gerät"},
      {"year file of random bytes",
       [](const fs::path& d) {
         std::string bytes(12000, ' ');
         unsigned seed = 1993;
         // The fixed seed gives the same bytes in every run; unsigned overflow wraps by
         // definition, and the shift takes higher bits, which vary better than the lowest ones.
         // Only the start of the finding is compared, so the control byte's value need not be
         // spelled out.
         for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
         std::ofstream(d / "Ja9311.dat", std::ios::binary) << bytes;
       },
       "Ja9311.dat: Satz 1, Monat 1 (Stellen 1-20): Steuerzeichen 0x", false},
      {"stored slot that is no number",
       [](const fs::path&) {
         // A year file has 50 records of 240 characters, and each record holds 12 months of 20
         // characters. Month 3 therefore takes positions 41 to 60, as the finding says.
         ResultItems items;
         items[resultitem::hoursWorked] = "160";
         items[resultitem::basePay] = "ABCDEFG";
         storeResultMonth(yearResultFileName(1993, 1, 1), 3, items);
       },
       "Ja9311.dat: Satz 4, Monat 3 (Stellen 41-60): \"ABCDEFG\" ist keine Zahl"},
      {"employee file of three records",
       [](const fs::path& d) { fs::resize_file(d / "1arbne.dat", 3 * 634); },
       "1arbne.dat: hält nur 3 von 99 Sätzen; Satz 4 bis 99 gelten als frei"},
      {"fund file of one record", [](const fs::path& d) { fs::resize_file(d / "kasse.dat", 299); },
       "kasse.dat: hält nur 1 von 99 Sätzen; Satz 2 bis 99 gelten als frei"},
      {"fund file one record short",
       [](const fs::path& d) { fs::resize_file(d / "kasse.dat", 98 * 299); },
       "kasse.dat: hält nur 98 von 99 Sätzen; Satz 99 gilt als frei"},
      {"code of the last item read as a number that is none",
       [](const fs::path&) {
         ResultItems items;
         items[resultitem::hoursWorked] = "160";
         items[resultitem::childAllowancesText] = "ABC";
         storeResultMonth(yearResultFileName(1993, 1, 1), 3, items);
       },
       "Ja9311.dat: Satz 46, Monat 3 (Stellen 41-60): \"ABC\" ist keine Zahl"},
      {"texts in items that are not read as numbers",
       [](const fs::path&) {
         ResultItems items;
         items[resultitem::hoursWorked] = "160";
         items[13] = "x";
         items[resultitem::fundMarkerText] = "AO";
         storeResultMonth(yearResultFileName(1993, 1, 1), 3, items);
       },
       ""},
      {"data file that is a link out of the directory",
       [](const fs::path& d) {
         // The file moves beside the temporary directory, under a name that starts with the
         // directory's own, so that different directories do not share it. The link's target thus
         // changes with the directory, and only the start of the finding is compared.
         fs::rename(d / "kasse.dat", d.parent_path() / (d.filename().string() + "-kasse.dat"));
         fs::create_symlink(d.parent_path() / (d.filename().string() + "-kasse.dat"),
                            d / "kasse.dat");
       },
       "kasse.dat: ist eine Verknüpfung aus dem Verzeichnis hinaus (auf ", false},
      {"data file that is a link inside the directory",
       [](const fs::path& d) {
         // The target is relative and resolved from the link's own folder, so it stays inside the
         // directory and is no finding.
         fs::rename(d / "kasse.dat", d / "kasse.bak");
         fs::create_symlink("kasse.bak", d / "kasse.dat");
       },
       ""},
      {"data file that is a link into a folder of the directory",
       [](const fs::path& d) {
         fs::create_directory(d / "alt");
         fs::rename(d / "kasse.dat", d / "alt" / "kasse.dat");
         fs::create_symlink("alt/kasse.dat", d / "kasse.dat");
       },
       ""},
      {"names that differ in case",
       [](const fs::path& d) { fs::copy_file(d / "kasse.dat", d / "KASSE.DAT"); },
       "KASSE.DAT: Dateinamen unterscheiden sich nur in der Groß-/Kleinschreibung: KASSE.DAT, "
       "kasse.dat"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    // Must come before the demo files and the damage: writeDemoInstallation and the record
    // functions take no directory and use the current one.
    setDataDirectory(dir.path());
    writeDemoInstallation();
    c.damage(dir.path());
    // Every case leaves a kasse.dat that can be reached, if only through a link, and then the
    // target's time is read. The same time after the run shows that the check did not write to the
    // file.
    const auto before = fs::last_write_time(dir.path() / "kasse.dat");
    std::ostringstream out, err;
    const int status = runCheckCommand({"--data", dir.path().string()}, out, err);
    setDataDirectory(".");
    EXPECT_EQ(fs::last_write_time(dir.path() / "kasse.dat"), before) << c.what;
    if (c.finding.empty()) {
      EXPECT_EQ(status, 0) << c.what << "\n" << out.str();
      EXPECT_EQ(out.str(), "Keine Befunde in " + dir.path().string() + ".\n");
      continue;
    }
    // The search below puts a newline before both the output and the finding, so the finding must
    // start a line, even the first one; with wholeLine it must also end there.
    EXPECT_EQ(status, 1) << c.what;
    // The finding, and only the findings that follow from it.
    EXPECT_NE(("\n" + out.str()).find("\n" + c.finding + (c.wholeLine ? "\n" : "")),
              std::string::npos)
        << c.what << "\n"
        << out.str();
    // Only the case with the link out of the directory leaves this file; for the others remove
    // finds nothing and returns false.
    fs::remove(dir.path().parent_path() / (dir.path().filename().string() + "-kasse.dat"));
    EXPECT_NE(out.str().find(" in " + dir.path().string() + ".\n"), std::string::npos);
  }
}

// The check run by an ordinary user (root reads everything): status and
// standard output.
std::pair<int, std::string> checkAsUser(const fs::path& dir) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, "pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // The group goes first: once the user id is given up, the process may no longer change its
    // group. Exit codes 99 and 98 mark a failure of this helper, not a result of the check. _exit
    // ends the child without running the test program's exit handlers or flushing its copied
    // buffers.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    std::ostringstream out, err;
    const int status = runCheckCommand({"--data", dir.string()}, out, err);
    const std::string text = out.str() + err.str();
    if (::write(pipeFds[1], text.data(), text.size()) < 0) ::_exit(98);
    ::_exit(status);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  // End of file arrives only because the parent has closed its own write end above. Reading has to
  // come before waitpid: a child with more text than the pipe holds would block in write while the
  // parent waited for it.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // A child ended by a signal has no exit status and gives -1.
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, text};
}

TEST(CheckCommand, AnUnreadableFileIsAFindingAnUnreadableDirectoryStatus2) {
  test::TempDir dir;
  setDataDirectory(dir.path());
  writeDemoInstallation();
  setDataDirectory(".");
  // Lets the child's user enter and list the directory; the loop below opens the files to it as
  // well.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
  }
  std::ofstream(dir.path() / "Ja9311.dat") << std::string(12000, ' ');
  // Has to follow the loop, which would give the rights back.
  fs::permissions(dir.path() / "Ja9311.dat", fs::perms::none);
  const auto [status, out] = checkAsUser(dir.path());
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("Ja9311.dat: kann nicht gelesen werden (Permission denied)\n"),
            std::string::npos)
      << out;

  // Takes the directory's rights from group and others, so a child that gave up root is refused at
  // the directory itself. That is status 2, where a single unreadable file was a finding with
  // status 1.
  fs::permissions(dir.path(), fs::perms::owner_all);
  const auto [dirStatus, dirOut] = checkAsUser(dir.path());
  EXPECT_EQ(dirStatus, 2) << dirOut;
  EXPECT_NE(dirOut.find("Das Datenverzeichnis " + dir.path().string() +
                        " kann nicht gelesen werden (Permission denied)"),
            std::string::npos)
      << dirOut;
}

TEST(CheckCommand, ADirectoryThatCannotBeReadIsStatus2) {
  test::TempDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(runCheckCommand({"--data", (dir.path() / "fehlt").string()}, out, err), 2);
  EXPECT_NE(err.str().find("kann nicht gelesen werden"), std::string::npos) << err.str();
  // A FIFO in place of the directory is not opened (which would wait).
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(runCheckCommand({"--data", (dir.path() / "pipe").string()}, out, err), 2);
  EXPECT_EQ(runCheckCommand({"--datei"}, out, err), 2);
}

// Data files that others may read or write are named with their rights;
// the owner's own rights are no finding.
TEST(CheckCommand, FilesOthersMayReadAreNamed) {
  ::umask(077);
  test::TempDir dir;
  setDataDirectory(dir.path());
  writeDemoInstallation();
  setDataDirectory(".");
  // The umask above leaves the demo files to the owner alone, so only mandant.dat can cause a
  // finding about rights. The numbers in the texts are octal: reading and writing by the owner is
  // 600, reading by others adds 4, writing by the group adds 20.
  const struct {
    fs::perms perms;
    const char* finding;  // "" for none
  } cases[] = {
      {fs::perms::owner_read | fs::perms::owner_write, ""},
      {fs::perms::owner_read, ""},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
       "mandant.dat: auch für andere Benutzer lesbar (Rechte 604); mit chmod 600 mandant.dat nur "
       "für den Besitzer freigeben\n"},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
       "mandant.dat: auch für andere Benutzer lesbar (Rechte 640); mit chmod 600 mandant.dat nur "
       "für den Besitzer freigeben\n"},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write,
       "mandant.dat: auch für andere Benutzer les- oder schreibbar (Rechte 620); mit chmod 600 "
       "mandant.dat nur für den Besitzer freigeben\n"},
  };
  for (const auto& c : cases) {
    fs::permissions(dir.path() / "mandant.dat", c.perms);
    std::ostringstream out, err;
    const int status = runCheckCommand({"--data", dir.path().string()}, out, err);
    // The whole output is compared, so a second finding would fail the test too.
    const std::string expected = std::string(c.finding) +
                                 (*c.finding ? "1 Befund in " : "Keine Befunde in ") +
                                 dir.path().string() + ".\n";
    // On failure the rights are printed in decimal: 604 shows as 388.
    EXPECT_EQ(out.str(), expected) << static_cast<unsigned>(c.perms);
    EXPECT_EQ(status, *c.finding ? 1 : 0);
  }
}

}  // namespace
}  // namespace vendrax
