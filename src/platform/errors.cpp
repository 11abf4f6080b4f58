/*
 * Turns errno values into DOS-style numbers and German texts, and builds a ProcessingError from
 * both. There are two routes from an errno: errorCodeFromErrno reduces it to a coarse number, from
 * which errorName and errorAdvice pick their texts, while systemErrorText words the errno itself
 * and so keeps differences the number loses. fromErrno joins the two routes. The lookups are plain
 * switches with a default, so an unknown value still yields a usable result.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace vendrax {

// Several errno values share a number, so the mapping can't be reversed: EACCES and EROFS both
// become 70, and only systemErrorText still tells them apart. A value without a case, such as
// EINVAL or ENOMEM, becomes 5.
int errorCodeFromErrno(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
      return errorcode::fileNotFound;
    case ENOSPC:
    case EDQUOT:
    // Shares number 61 with a full disk, but isDiskFull leaves it out, so fromErrno attaches no
    // advice to it.
    case EFBIG:
      return errorcode::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return errorcode::permissionDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return errorcode::diskNotReady;
    case EISDIR:
    case EEXIST:
    case ENAMETOOLONG:
    case ELOOP:
    case EMFILE:
    case ENFILE:
    case EBUSY:
    case ETXTBSY:
      return errorcode::pathFileAccessError;
    case EIO:
      return errorcode::deviceIoError;
    default:
      return errorcode::illegalCall;
  }
}

// The views returned point to string literals and stay valid for the whole run. A number without a
// case gets the general word.
std::string_view errorName(int code) {
  switch (code) {
    case errorcode::fileNotFound:
      return "Datei nicht gefunden";
    case errorcode::diskFull:
      return "Datenträger voll";
    case errorcode::permissionDenied:
      return "Zugriff verweigert";
    case errorcode::diskNotReady:
      return "Laufwerk nicht bereit";
    case errorcode::pathFileAccessError:
      return "Fehler beim Zugriff auf Pfad oder Datei";
    case errorcode::deviceIoError:
      return "Ein-/Ausgabefehler";
    case errorcode::overflow:
      return "Überlauf";
    default:
      return "Fehler";
  }
}

std::string_view errorAdvice(int code) {
  switch (code) {
    case errorcode::fileNotFound:
      return "Prüfen Sie, ob die Datei im Datenverzeichnis liegt.";
    case errorcode::diskFull:
      return "Der Datenträger ist voll: schaffen Sie Platz auf dem Datenträger und wiederholen "
             "Sie den Vorgang.";
    case errorcode::permissionDenied:
      return "Prüfen Sie die Zugriffsrechte von Datei und Verzeichnis.";
    case errorcode::diskNotReady:
      return "Prüfen Sie das Laufwerk und wiederholen Sie den Vorgang.";
    // errorCodeFromErrno yields none of these three numbers, so this advice is reached only for
    // errors raised with the number given directly.
    case errorcode::deviceTimeout:
    case errorcode::deviceFault:
    case errorcode::outOfPaper:
      return "Prüfen Sie den Drucker und wiederholen Sie den Vorgang.";
    default:
      return "Wiederholen Sie den Vorgang; tritt der Fehler wieder auf, bewahren Sie diese "
             "Datei für den Kundendienst auf.";
  }
}

// A used-up quota counts as full, since freeing space helps in both cases. fromErrno relies on
// this test for its advice.
bool isDiskFull(int errnum) {
  return errnum == ENOSPC || errnum == EDQUOT;
}

namespace {

std::string_view systemErrorMeaning(int errnum) {
  switch (errnum) {
    case ENOSPC:
    case EDQUOT:
      return "Der Datenträger ist voll";
    case EFBIG:
      return "Die Datei ist zu groß für den Datenträger";
    case EACCES:
    case EPERM:
      return "Zugriff verweigert";
    case EROFS:
      return "Der Datenträger ist schreibgeschützt";
    case ENOENT:
      return "Datei oder Ordner nicht gefunden";
    case ENOTDIR:
      return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR:
      return "Das ist ein Ordner";
    case EEXIST:
      return "Der Name ist schon vergeben";
    case ENOTEMPTY:
      return "Der Ordner ist nicht leer";
    case ENAMETOOLONG:
      return "Der Name ist zu lang";
    case ELOOP:
      return "Eine symbolische Verknüpfung steht im Weg";
    case EMFILE:
    case ENFILE:
      return "Zu viele offene Dateien";
    case EBUSY:
    case ETXTBSY:
      return "Die Datei ist belegt";
    case EIO:
      return "Ein-/Ausgabefehler des Datenträgers";
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return "Das Gerät ist nicht bereit";
    case ENOMEM:
      return "Der Speicher reicht nicht";
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so a case of its own would be a duplicate
    // label and not compile.
    case EAGAIN:
      return "Das Gerät nimmt gerade nichts an";
    case EPIPE:
      return "Die Gegenseite hat die Verbindung beendet";
    case EXDEV:
      return "Datei und Ziel liegen auf verschiedenen Datenträgern";
    case EINVAL:
    case ENOTSUP:
      return "Der Datenträger kann das nicht";
    default:
      return "Systemfehler";
  }
}

}  // namespace

// Example: ENOENT gives "Datei oder Ordner nicht gefunden (No such file or directory)" where the
// system's messages are English. The text from strerror is copied into the result at once, because
// a later call may overwrite its buffer.
std::string systemErrorText(int errnum) {
  return std::string(systemErrorMeaning(errnum)) + " (" + std::strerror(errnum) + ")";
}

// Example: ENOSPC with "Schreiben von" and "x.dat" gives code 61 and the message "Schreiben von
// x.dat: Der Datenträger ist voll (...)". errnum is a copy, so calls made here can't change it
// even if they set errno.
ProcessingError ProcessingError::fromErrno(int errnum, const std::string& operation,
                                           const std::string& file) {
  std::string advice;
  // For other errors the advice stays empty, which tells the receiver that the failure brings none
  // of its own.
  if (isDiskFull(errnum)) advice = std::string(errorAdvice(errorcode::diskFull));
  return ProcessingError(errorCodeFromErrno(errnum),
                         operation + " " + file + ": " + systemErrorText(errnum), file, advice);
}

}  // namespace vendrax
