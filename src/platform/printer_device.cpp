/*
 * Queries a printer device for its state and sends it raw bytes. Each call opens the device for
 * itself and holds it only until it returns. The status query reports failures in its result, as a
 * German message, while writing throws a ProcessingError.
 */
#include "platform/printer_device.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace {

UniqueFd openDevice(const std::string& path) {
  int fd;
  do {
    // Without O_NONBLOCK a full printer buffer would block write itself, and the timeout in
    // writePrinterDevice could not take effect.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

// The printer errors by their DOS numbers: paper out and device fault
// are what the lp driver reports with ENOSPC and EIO.
[[noreturn]] void failPrinter(int errnum, const std::string& path) {
  // The general mapping comes first, so that the two printer cases can override it.
  int code = errorCodeFromErrno(errnum);
  if (errnum == ENOSPC) code = errorcode::outOfPaper;
  if (errnum == EIO) code = errorcode::deviceFault;
  throw ProcessingError(code, "printer " + path + ": " + std::strerror(errnum), path);
}

}  // namespace

PrinterDeviceStatus printerDeviceStatus(const std::string& path) {
  const UniqueFd fd = openDevice(path);
  if (!fd) {
    return {printerStatusNoDevice,
            "Der Drucker " + path +
                " kann nicht geöffnet werden; prüfen Sie die Einstellung printer (Meldung: " +
                std::strerror(errno) + ")"};
  }
  int status = 0;
  if (::ioctl(fd.get(), LPGETSTATUS, &status) != 0) {
    const int err = errno;
    // The device opened but does not know this request, so it counts as a printer without a status
    // port, not as a failure.
    if (err == ENOTTY || err == EINVAL) return {printerStatusWithoutPort, {}};
    return {printerStatusNoDevice, "Der Drucker " + path +
                                       " meldet keinen Zustand; prüfen Sie Drucker und Kabel "
                                       "(Meldung: " +
                                       std::strerror(err) + ")"};
  }
  return {status & 0xFF, {}};
}

void writePrinterDevice(const std::string& path, std::string_view bytes, int timeoutMs) {
  UniqueFd fd = openDevice(path);
  if (!fd) failPrinter(errno, path);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    // A write may take only part of the data: if 4096 of 10000 bytes go, the loop continues with
    // the remaining 5904.
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) failPrinter(errno, path);
    // The printer's buffer is full: wait until it takes data again.
    pollfd p{fd.get(), POLLOUT, 0};
    int ready;
    do {
      // Each wait gets the full timeoutMs, so the limit applies to a stall, not to the whole job.
      // An error event also ends the wait; the next write then reports it.
      ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      throw ProcessingError(errorcode::deviceTimeout,
                            "printer " + path + " takes no data (timeout)", path);
    }
    if (ready < 0) failPrinter(errno, path);
  }
  // Closing can fail even after all bytes were accepted, and that fails the job too.
  if (const int err = fd.close()) failPrinter(err, path);
}

}  // namespace vendrax
