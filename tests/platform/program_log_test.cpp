#include "platform/program_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using ProgramLog = test::DataDirTest;

// The lines of the log without their "<date> <time> " stamp.
std::vector<std::string> logLines(const test::TempDir& dir) {
  std::vector<std::string> lines;
  const std::string text = dir.read(std::string(logFileName));
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start + 20, end - start - 20));
    start = end + 1;
  }
  return lines;
}

// A system error reads German first, the system's own text in parentheses;
// a full disk (a quota's included) is named as such with its advice.
TEST(SystemErrors, AreGermanAndAFullDiskIsNamed) {
  const struct {
    int errnum;
    int code;
    const char* meaning;
    bool full;
  } cases[] = {
      {ENOSPC, errorcode::diskFull, "Der Datenträger ist voll", true},
      {EDQUOT, errorcode::diskFull, "Der Datenträger ist voll", true},
      {EACCES, errorcode::permissionDenied, "Zugriff verweigert", false},
      {ENOENT, errorcode::fileNotFound, "Datei oder Ordner nicht gefunden", false},
  };
  for (const auto& c : cases) {
    const ProcessingError e = ProcessingError::fromErrno(c.errnum, "Schreiben von", "ja9312.dat");
    EXPECT_EQ(e.code(), c.code) << c.errnum;
    EXPECT_EQ(std::string(e.what()), std::string("Schreiben von ja9312.dat: ") + c.meaning + " (" +
                                         std::strerror(c.errnum) + ")");
    EXPECT_EQ(e.advice().find("Der Datenträger ist voll") == 0, c.full) << e.advice();
  }
}

// Bytes a terminal would act on never reach the log; German text stays.
TEST_F(ProgramLog, ControlBytesAndNonTextBecomeQuestionMarks) {
  const struct {
    std::string message;
    std::string logged;
  } cases[] = {
      {"Tempra.cfg: \x1b]0;Titel\x07 und \x1b[2J", "Tempra.cfg: ?]0;Titel? und ?[2J"},
      {std::string("NUL\0CR\rLF\nTAB\tDEL\x7f", 18), "NUL?CR?LF?TAB?DEL?"},
      {"C1 \xc2\x9b"
       "2J, Bytes \x9b\xff\xc3",
       "C1 ?2J, Bytes ???"},
      // The first and the last C1 control; the no-break space after them stays.
      {"\xc2\x80|\xc2\x9f|\xc2\xa0", "?|?|\xc2\xa0"},
      // A surrogate and an overlong "/" are no UTF-8 either.
      {"Ersatz \xed\xa0\x80, überlang \xe0\x80\xaf", "Ersatz ???, überlang ???"},
      {"Datenträger voll: Lohnbüro € \xf0\x9f\x99\x82",
       "Datenträger voll: Lohnbüro € \xf0\x9f\x99\x82"},
  };
  for (const auto& c : cases) appendLog(c.message);
  const auto lines = logLines(dir);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].logged) << i;
}

// A line is cut at maxLogLineLength characters (not bytes), the date
// included; one of exactly that length is whole.
TEST_F(ProgramLog, LongLinesAreCut) {
  const std::size_t room = maxLogLineLength - 20;  // after the stamp
  appendLog(std::string(room, 'x'));
  std::string umlauts;
  for (int i = 0; i < 5000; ++i) umlauts += "ä";
  appendLog(umlauts);
  logWarning(std::string(15 << 20, 'y'));
  const auto lines = logLines(dir);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(room, 'x'));
  std::string cut;
  for (std::size_t i = 0; i < room - 10; ++i) cut += "ä";
  EXPECT_EQ(lines[1], cut + " [gekürzt]");
  EXPECT_EQ(lines[2], "Warnung: " + std::string(room - 10 - 9, 'y') + " [gekürzt]");
}

TEST_F(ProgramLog, AFailureIsLoggedInGermanWithTheSystemsTextLast) {
  logProcessingError(ProcessingError(errorcode::diskFull,
                                     "write ja9312.dat: No space left on device", "ja9312.dat"));
  logProcessingError(
      ProcessingError(errorcode::diskNotReady, "backup drive b: not set up", {},
                      "Laufwerk b: ist nicht eingerichtet: vendrax setup --drive-b ORDNER"));
  const auto lines = logLines(dir);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0],
      "Fehlercode 61 (Datenträger voll), Datei ja9312.dat: Der Datenträger ist voll: schaffen "
      "Sie Platz auf dem Datenträger und wiederholen Sie den Vorgang. (Meldung: write ja9312.dat: "
      "No space "
      "left on device)");
  EXPECT_EQ(lines[1],
            "Fehlercode 71 (Laufwerk nicht bereit): Laufwerk b: ist nicht eingerichtet: vendrax "
            "setup --drive-b ORDNER (Meldung: backup drive b: not set up)");
}

}  // namespace
}  // namespace vendrax
