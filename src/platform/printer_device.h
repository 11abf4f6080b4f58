// A printer device of the system (/dev/usb/lp0, /dev/lp0, or any file
// standing in for one): its status byte and timed writes of the raw stream.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

// The status byte as the parallel port's status register has it (bit 7 not
// busy, bit 6 acknowledge, bit 5 paper out), from the device's LPGETSTATUS.
// A device that cannot be opened gives FFh with the reason why; one without
// status (not a printer port) gives C0h, which counts as ready.
inline constexpr int printerStatusNoDevice = 0xFF;
inline constexpr int printerStatusWithoutPort = 0xC0;
struct PrinterDeviceStatus {
  int status = printerStatusNoDevice;
  std::string reason;  // why there is no status; empty when there is one
};
PrinterDeviceStatus printerDeviceStatus(const std::string& path);

// Writes bytes to the device (appended when it is a plain file). A printer
// that takes no data for timeoutMs raises a ProcessingError "device
// timeout"; out of paper and device faults raise their own numbers.
void writePrinterDevice(const std::string& path, std::string_view bytes, int timeoutMs);

}  // namespace vendrax
