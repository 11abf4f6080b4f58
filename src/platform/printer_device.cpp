/*
 * Talks to a printer through its device path, either asking for the status byte or sending a raw
 * stream. Both open the path anew for each call and without blocking, so waiting happens in poll,
 * where writePrinterDevice can limit it. Write failures go through failPrinter, which picks the
 * error number and advice.
 */
#include "platform/printer_device.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace {

UniqueFd openDevice(const std::string& path) {
  int fd;
  do {
    // There is no O_CREAT, so a mistyped path fails instead of leaving a new file behind. O_NOCTTY
    // keeps a terminal device from becoming the controlling terminal.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

// The printer errors by their DOS numbers: paper out and device fault
// are what the lp driver reports with ENOSPC and EIO. A printer setting
// that names a file on a full disk gets the full disk.
[[noreturn]] void failPrinter(int errnum, const std::string& path, bool device = true) {
  int code = errorCodeFromErrno(errnum);
  std::string advice;
  // Needs to come before the disk test: ENOSPC means no paper on a device but a full disk on a
  // regular file, which device = false lets through to the last branch.
  if (errnum == ENOSPC && device) {
    code = errorcode::outOfPaper;
    advice = "Der Drucker " + path +
             " hat kein Papier mehr: Papier einlegen und den Druck "
             "wiederholen.";
  } else if (errnum == EIO && device) {
    code = errorcode::deviceFault;
    advice = "Der Drucker " + path +
             " meldet einen Fehler: Drucker und Kabel prüfen und den "
             "Druck wiederholen.";
  } else if (isDiskFull(errnum)) {
    advice = std::string(errorAdvice(errorcode::diskFull));
  }
  throw ProcessingError(code, "Drucken auf " + path + ": " + systemErrorText(errnum), path, advice);
}

}  // namespace

PrinterDeviceStatus printerDeviceStatus(const std::string& path) {
  const UniqueFd fd = openDevice(path);
  if (!fd) {
    return {printerStatusNoDevice,
            "Der Drucker " + path +
                " kann nicht geöffnet werden; prüfen Sie die Einstellung printer (Meldung: " +
                systemErrorText(errno) + ")"};
  }
  int status = 0;
  if (::ioctl(fd.get(), LPGETSTATUS, &status) != 0) {
    // Saved at once, because building the message may change errno.
    const int err = errno;
    // These errors mean that the opened file does not know the request, as with a plain file, so
    // it is not treated as a fault.
    if (err == ENOTTY || err == EINVAL) return {printerStatusWithoutPort, {}};
    return {printerStatusNoDevice, "Der Drucker " + path +
                                       " meldet keinen Zustand; prüfen Sie Drucker und Kabel "
                                       "(Meldung: " +
                                       systemErrorText(err) + ")"};
  }
  return {status & 0xFF, {}};
}

void writePrinterDevice(const std::string& path, std::string_view bytes, int timeoutMs) {
  // A "device" that is a file in the data directory of a read-only run.
  refuseReadOnlyWrite(path);
  UniqueFd fd = openDevice(path);
  if (!fd) failPrinter(errno, path);
  struct stat st;
  // When fstat fails the target counts as a device.
  const bool device = ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    // A write may take just a part: if 4096 of 10000 bytes go out, the loop continues with the
    // other 5904.
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN and a write of 0 bytes fall through to the wait below.
    if (n < 0 && errno != EAGAIN) failPrinter(errno, path, device);
    // The printer's buffer is full: wait until it takes data again.
    pollfd p{fd.get(), POLLOUT, 0};
    int ready;
    do {
      // The limit applies to each wait, not to the whole job, so a slow printer that keeps taking
      // data does not time out. An error state also ends the wait, and the next write then reports
      // it.
      ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      throw ProcessingError(errorcode::deviceTimeout,
                            "Drucken auf " + path + ": der Drucker nimmt keine Daten an", path,
                            "Der Drucker " + path +
                                " nimmt keine Daten an: prüfen Sie, ob er eingeschaltet und "
                                "bereit ist, und wiederholen Sie den Druck.");
    }
    if (ready < 0) failPrinter(errno, path);
  }
  // Closed explicitly because close can still report a failed write, which the destructor could
  // not pass on.
  if (const int err = fd.close()) failPrinter(err, path, device);
}

}  // namespace vendrax
