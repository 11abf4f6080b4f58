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

ProcessingError ProcessingError::fromErrno(int errnum, const std::string& operation,
                                           const std::string& file) {
  return ProcessingError(errorCodeFromErrno(errnum),
                         operation + " " + file + ": " + std::strerror(errnum), file);
}

}  // namespace vendrax
