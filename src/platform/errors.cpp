/*
 * Translates errno values into the DOS-style error numbers and those numbers into German texts. A
 * failed system call enters through fromErrno, which stores the mapped number and a detailed
 * message in the exception; name and advice are looked up later from the number alone. The
 * functions share no state and need no order of calls.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace vendrax {

int errorCodeFromErrno(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
      return errorcode::fileNotFound;
    case ENOSPC:
    case EDQUOT:
    // EFBIG is a size limit, so this number can appear while the disk still has free space.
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
    // Values without a case, such as EINVAL or even 0, end here as 5.
    default:
      return errorcode::illegalCall;
  }
}

// The views point to string literals, so they stay valid for the whole run.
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
      return "Schaffen Sie Platz auf dem Datenträger und wiederholen Sie den Vorgang.";
    case errorcode::permissionDenied:
      return "Prüfen Sie die Zugriffsrechte von Datei und Verzeichnis.";
    case errorcode::diskNotReady:
      return "Prüfen Sie das Laufwerk und wiederholen Sie den Vorgang.";
    // errorCodeFromErrno yields none of these three; they reach this switch only from code that
    // sets them directly.
    case errorcode::deviceTimeout:
    case errorcode::deviceFault:
    case errorcode::outOfPaper:
      return "Prüfen Sie den Drucker und wiederholen Sie den Vorgang.";
    default:
      return "Wiederholen Sie den Vorgang; tritt der Fehler wieder auf, bewahren Sie diese "
             "Datei für den Kundendienst auf.";
  }
}

ProcessingError ProcessingError::fromErrno(int errnum, const std::string& operation,
                                           const std::string& file) {
  // No advice is passed, so advice() stays empty and errorAdvice has to supply the text. EACCES
  // with "open" and "a.dat" gives number 70 and a message starting "open a.dat: ".
  return ProcessingError(errorCodeFromErrno(errnum),
                         operation + " " + file + ": " + std::strerror(errnum), file);
}

}  // namespace vendrax
