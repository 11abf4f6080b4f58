// The program's entry: command line, sub-commands, and the interactive run.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "commands/command_options.h"
#include "commands/commands.h"
#include "commands/sub_commands.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/read_only.h"
#include "platform/terminal_console.h"
#include "platform/version.h"
#include "shell/dates.h"
#include "shell/menu_table.h"
#include "shell/program.h"
#include "shell/settings.h"

namespace {

// The whole help text, kept by hand: nothing derives it from the option lists or the sub-command
// table, so a new option or sub-command has to be entered here too. The calls stand in the order
// of that table.
constexpr const char* usageText =
    "Aufruf: vendrax [--data DIR] [--date TT.MM.JJJJ] [--read-only] [--print-dir ORDNER]\n"
    "        vendrax setup [--data DIR] [--owner NAME]\n"
    "                      [--password | --password-stdin | --no-password]\n"
    "                      [--date TT.MM.JJJJ | --no-date]\n"
    "                      [--drive-a ORDNER] [--drive-b ORDNER] [--printer ZIEL]\n"
    "        vendrax wagetax --period 1|2|year|month --wage PFENNIG [--allowance PFENNIG]\n"
    "                        --class 0..6 [--children N] [--church PROZENT] [--one-off PFENNIG]\n"
    "        vendrax wagetax --table DATEI|-\n"
    "        vendrax compute [--data DIR] --client C --employee E --month M [--hours H]\n"
    "                        [--overtime O] [--one-off DM] [--date TT.MM.JJJJ]\n"
    "                        [--format items|table|json]\n"
    "        vendrax compute [--data DIR] [--date TT.MM.JJJJ] --table DATEI|-\n"
    "        vendrax print DATEI.prn [--output DATEI.pdf] [--margin MM]\n"
    "        vendrax view DATEI.prn [--read-only]\n"
    "        vendrax export --year JJJJ [--client C] [--data DIR] [--format csv|json]\n"
    "                       [--output DATEI] [--read-only]\n"
    "        vendrax report statement --month M [--year JJJJ] [--client N|all]\n"
    "        vendrax report account [--employee E|all] [--year JJJJ] [--client N|all]\n"
    "        vendrax report payslip --employee E|all --month M|all [--year JJJJ]\n"
    "                               [--client N|all]\n"
    "        vendrax report employees [--cards] [--client N|all]\n"
    "        vendrax report funds\n"
    "                       (report jeweils mit [--output DIR] [--data DIR])\n"
    "        vendrax check [--data DIR] [--read-only]\n"
    "        vendrax restore ARCHIV [--data DIR] [--replace] [--settings]\n"
    "        vendrax demo [--data DIR]\n"
    "        vendrax --help | --version\n"
    "\n"
    "  --data DIR    Datenverzeichnis (Vorgabe: das aktuelle Verzeichnis)\n"
    "  --date DATUM  Tagesdatum statt des Systemdatums, z. B. 15.03.1993 (Vorgabe:\n"
    "                \"date\" in vendrax.cfg, sonst das Systemdatum)\n"
    "  --read-only   nichts ins Datenverzeichnis schreiben (so auch von selbst, wenn es\n"
    "                schreibgeschützt ist); Aktionen, die Daten ändern, werden abgelehnt\n"
    "  --print-dir ORDNER  Ordner der Ausdrucke (PDF, Druckdatei) statt Druck/ (Vorgabe\n"
    "                beim Nur-lesen: \"print_dir\" in vendrax.cfg, sonst ~/vendrax-druck)\n"
    "\n"
    "report: Ausdrucke der Menüs aus den gespeicherten Daten, ohne Bildschirm.\n"
    "  statement  Beitragsnachweise eines Monats    account   Lohnkonten des Jahres\n"
    "  payslip    gespeicherte Lohnabrechnungen erneut, mit \"Nachdruck vom\"\n"
    "  employees  Liste der Arbeitnehmer (--cards: mit Karteikarten)\n"
    "  funds      Liste der Krankenkassen\n"
    "  --year     Vorgabe: das Jahr des Tagesdatums   --client  Vorgabe: 1; all = alle\n"
    "  --output   Ordner für die Dokumente (wird angelegt), sonst wie \"printer\"\n"
    "\n"
    "restore: die Dateien einer Sicherung zurück ins Datenverzeichnis, alle oder keine.\n"
    "  --replace   vorhandene Daten ersetzen (vorher wird ihr Stand gesichert)\n"
    "  --settings  auch vendrax.cfg aus dem Archiv übernehmen\n"
    "\n"
    "wagetax: Lohnsteuer eines Zeitraums (1 = year = Jahr, 2 = month = Monat).\n"
    "  --wage, --allowance, --one-off  ganze Pfennig ab 0 (Lohn, Freibetrag, Einmalzahlung)\n"
    "  --class 0..6  Steuerklasse   --children  Kinderfreibeträge, z. B. 1.5\n"
    "  --church      Kirchensteuersatz in Prozent (0 bis 99), z. B. 9\n"
    "  Ausgabe: wageTax, churchTax, wageAfterAllowances in Pfennig;\n"
    "           churchTaxBase, stepLower, stepUpper in DM;\n"
    "           mit --one-off auch oneOffWageTax, oneOffChurchTax in DM\n"
    "           (ohne --period gelten --wage und --allowance für den Monat).\n"
    "  --table DATEI|-  viele Fälle: eine Kopfzeile der Optionsnamen ohne \"--\" (period\n"
    "                wage allowance class children church one-off), dann ein Fall je\n"
    "                Zeile, durch Tabulatoren getrennt; die Ausgabe wiederholt die\n"
    "                Spalten und hängt die Ergebnisse an.\n"
    "\n"
    "compute: die Abrechnung eines Monats, ohne etwas zu speichern.\n"
    "  --client, --employee 1..99  --month 1..12\n"
    "  --hours, --overtime  Stunden, --one-off  Einmalige Zulage in DM, wie im\n"
    "                       Abrechnungsformular (Komma oder Punkt, z. B. 160,25)\n"
    "  --format items  46 Zeilen \"Nr Text\" (Vorgabe); table  Posten mit Bezeichnung,\n"
    "                  Beträge in DM; json  Posten nach Nummer und Name\n"
    "  --table DATEI|-  viele Fälle wie bei wagetax, Spalten client employee month\n"
    "                hours overtime one-off; Ergebnis: die 46 Posten nach Namen.\n";

// The text goes out through fputs as it stands, so a percent sign in it would need no escaping.
void printUsage(std::FILE* out) {
  std::fputs(usageText, out);
}

// Names the mistake and points to --help instead of printing the long text. Status 2 sets a wrong
// call apart from a failed run, which ends with 1. The message is passed as an argument, not as
// the format, because it may repeat what the user typed.
int usageError(const std::string& message) {
  std::fprintf(stderr, "vendrax: %s (Aufrufe: vendrax --help)\n", message.c_str());
  return 2;
}

// The interactive program on the terminal.
int runInteractive(const std::filesystem::path& dataDir, const std::optional<std::string>& date,
                   const std::string& printDir) {
  namespace fs = std::filesystem;
  // Carries the outcome of the next steps. It stays clear when a read-only run skips the creation,
  // and also when the directory already exists, which create_directories does not count as an
  // error.
  std::error_code ec;
  // A read-only run makes no data directory either.
  if (!vendrax::isReadOnlyRun()) fs::create_directories(dataDir, ec);
  // Covers what creation leaves open: a read-only run with a missing directory, or a path that
  // names a file. is_directory may answer false without setting an error, so one is put in here
  // for the test and the message below.
  if (!ec && !fs::is_directory(dataDir, ec))
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
  if (ec) {
    std::fprintf(stderr,
                 "vendrax: Das Datenverzeichnis %s kann nicht angelegt werden; prüfen Sie "
                 "den Namen und die Rechte des Ordners darüber, oder wählen Sie "
                 "mit --data ein anderes Verzeichnis (%s)\n",
                 dataDir.c_str(), vendrax::systemErrorText(ec.value()).c_str());
    return 1;
  }
  // A working directory that has been deleted has no absolute path.
  fs::path absolute = fs::absolute(dataDir, ec);
  if (ec) {
    std::fprintf(stderr,
                 "vendrax: Das Datenverzeichnis %s ist nicht erreichbar; wechseln Sie in ein "
                 "bestehendes Verzeichnis oder geben Sie --data mit vollem Pfad an (%s)\n",
                 dataDir.c_str(), vendrax::systemErrorText(ec.value()).c_str());
    return 1;
  }
  // Works on the text of the path alone, without following links. With the default ".", a working
  // directory /srv/lohn gives /srv/lohn/. first and /srv/lohn/ after this step.
  absolute = absolute.lexically_normal();
  // Has to come before the lock and the settings: both are called without a path and depend on the
  // directory set here. The path is absolute by now, so it does not hang on the working directory
  // any more.
  vendrax::setDataDirectory(absolute);
  vendrax::chooseReadOnlyRun(absolute);
  // An optional, so that the lock can be taken inside the try block and still be held after it. It
  // is given up when this function returns, after the interactive program has ended and its
  // message is printed.
  std::optional<vendrax::DataDirectoryLock> lock;
  try {
    lock.emplace();
  } catch (const vendrax::DataDirectoryInUse& e) {
    // The exception brings its complete text, so nothing is added but the program's name.
    std::fprintf(stderr, "vendrax: %s\n", e.what());
    return 1;
  } catch (const vendrax::ProcessingError& e) {
    // A journal that is still there is taken as the sign that finishing an interrupted restore
    // failed, rather than the locking itself, and that needs different advice. The form with ec
    // keeps this check from throwing out of the handler.
    if (fs::exists(absolute / std::string(vendrax::fileSetJournalName), ec)) {
      // The advice names the file that blocks it and what to do.
      std::fprintf(stderr,
                   "vendrax: Eine unterbrochene Wiederherstellung in %s kann nicht abgeschlossen "
                   "werden; die Dateien bleiben, wie sie sind: %s\n",
                   absolute.c_str(), vendrax::processingErrorText(e).c_str());
      return 1;
    }
    // The error's own advice, where it has one, says what to do.
    std::fprintf(stderr, "vendrax: Das Datenverzeichnis %s kann nicht gesperrt werden%s: %s\n",
                 absolute.c_str(),
                 e.advice().empty() ? "; prüfen Sie, ob Sie darin schreiben dürfen" : "",
                 vendrax::processingErrorText(e).c_str());
    return 1;
  }
  // Filled by runProgram or by one of the handlers, and printed after the block. The console lives
  // inside the block, so it is gone before a handler runs or the message is written.
  vendrax::ProgramResult result;
  try {
    // Read once the lock is held and an interrupted restore has been dealt with, since a restore
    // with --settings can replace vendrax.cfg.
    const vendrax::Settings settings = vendrax::loadSettings();
    // The command line's and the settings' dates are checked when read.
    const std::string day = vendrax::dayOfRun(date, settings);
    const std::optional<vendrax::Date> today = vendrax::parseDate(day);
    // The exception ends in the last handler below, which puts the program's name before the text
    // and sets status 1.
    if (!today) {
      throw std::runtime_error("Das Tagesdatum " + day +
                               " ist kein Datum TT.MM.JJJJ; geben Sie es mit --date an.");
    }
    // The console is made last, when settings and date are known to be good. A mistake in either
    // is thus reported without the terminal having been taken over.
    vendrax::TerminalOptions options;
    options.bell = settings.bell;
    options.mouse = settings.mouse;
    vendrax::TerminalConsole terminal(options);
    // The lock holds a value here, because both handlers above leave the function. Its notice
    // about an interrupted restore goes along for the program to use. An empty printDir means that
    // --print-dir was not given.
    result = vendrax::runProgram(terminal, {absolute, *today, settings, printDir},
                                 vendrax::mainMenu(), lock->interrupted().notice());
  } catch (const vendrax::SettingsError& e) {
    // The error's own text is enough here; the next handler adds advice about vendrax.cfg, because
    // its error comes without any.
    result = {1, std::string("vendrax: ") + e.what()};
  } catch (const vendrax::ProcessingError& e) {
    result = {1, std::string("vendrax: Die Einstellungen können nicht gelesen werden; prüfen "
                             "Sie, ob vendrax.cfg im Datenverzeichnis eine lesbare "
                             "Einstellungsdatei ist, oder legen Sie sie mit vendrax setup neu "
                             "an: ") +
                     e.what()};
  } catch (const std::runtime_error& e) {
    result = {1, std::string("vendrax: ") + e.what()};
  }
  // The terminal is restored here, so the message stays visible.
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  // The status is independent of the message: a run may end with a message whatever its status is.
  return result.status;
}

}  // namespace

// The command line: a sub-command or the interactive program.
int runCommandLine(int argc, char** argv) {
  // Leaves out the program's name. A call without arguments gives an empty list, which the next
  // test has to check before it looks at the first word.
  const vendrax::CommandArgs args(argv + 1, argv + argc);
  // Only the first word can name a sub-command. In "vendrax --data DIR setup" the search is for
  // "--data", finds nothing, and the whole line goes to the option parser of the interactive
  // program.
  if (const vendrax::SubCommand* command =
          args.empty() ? nullptr : vendrax::findSubCommand(args[0])) {
    const vendrax::CommandArgs rest(args.begin() + 1, args.end());
    // Answers --help here for every sub-command, but just when it is the sole argument. Next to
    // other arguments it is passed on like the rest.
    if (rest.size() == 1 && rest[0] == "--help") {
      printUsage(stdout);
      return 0;
    }
    // Stands outside the try block below, so each sub-command has to report its own UsageError.
    // One that escaped would end in main with status 1 instead of 2.
    return command->run(rest, std::cout, std::cerr);
  }
  try {
    // The first list names the options that take a value, the second the plain switches.
    const vendrax::CommandOptions options(args, {"--data", "--date", "--print-dir"},
                                          {"--help", "--version"});
    // Help and version are answered before a data directory is made or locked, so they work
    // without one. If both are given, help wins.
    if (options.has("--help")) {
      printUsage(stdout);
      return 0;
    }
    if (options.has("--version")) {
      std::printf("Vendrax %s\n", vendrax::versionText);
      return 0;
    }
    // Without --data the run uses the current directory, as the usage text says.
    const std::filesystem::path dataDir = options.dataDirectory().value_or(".");
    const std::string printDir = options.text("--print-dir").value_or("");
    // value_or gives the same empty text for a missing option and for --print-dir "". Asking has()
    // tells them apart, so the empty folder is refused as a usage error and a missing one is
    // accepted.
    if (options.has("--print-dir") && printDir.empty()) {
      throw vendrax::UsageError{"leerer Ordner für --print-dir"};
    }
    // The date is read inside the try block, so a UsageError from it also gives status 2.
    return runInteractive(dataDir, options.date(), printDir);
  } catch (const vendrax::UsageError& e) {
    return usageError(e.message);
  }
}

// Every failure ends here at the latest, with a message and status 1; the
// terminal is restored by then, as the console is undone while unwinding.
int main(int argc, char** argv) {
  // Everything the program creates (the data directory, data and year
  // files, the print folder, documents, exports) is its owner's alone;
  // files that exist keep their rights. Set before anything is made.
  ::umask(077);
  // A printer device or pipe whose reader has gone away gives EPIPE, which
  // the print layer reports, instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The order of the handlers matters: bad_alloc is itself a std::exception and would otherwise
  // get the general text. All three fall through to the return of 1 below.
  try {
    return runCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    // A fixed text through fputs, so that the report does not have to build a string when memory
    // has run out.
    std::fputs("vendrax: Nicht genug Arbeitsspeicher, das Programm wird beendet.\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vendrax: Unerwarteter Fehler, das Programm wird beendet: %s\n", e.what());
  } catch (...) {
    // Takes what is thrown without being a std::exception, and so has no text to show.
    std::fputs("vendrax: Unerwarteter Fehler, das Programm wird beendet.\n", stderr);
  }
  return 1;
}
