// The parallel printer ports LPT1-LPT3: byte sinks that answer the printer status byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform {

namespace printer {
// Selected and not busy: the bytes went out.
constexpr uint8_t kReady = 0x90;
// Not selected, I/O error: no printer there, or the bytes could not be sent.
constexpr uint8_t kError = 0x88;
}  // namespace printer

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Hands the bytes to the printer. A port that is not ready refuses them.
  virtual Status send(std::string_view bytes) = 0;
  // printer::kReady while the port is ready and every byte so far went out, an error status
  // otherwise.
  virtual uint8_t status() = 0;
  // Ends the job: what was sent is printed now (a print command runs to its end). Fails when
  // any part of the job did; the next job starts afresh.
  virtual Status endJob() { return success(); }
  // Drops the job under way, so that no half page comes out where the target allows it: a
  // print command is never run, a file is cut back to where the job began (a device has
  // printed what it took). The next job starts afresh.
  virtual void cancelJob() { (void)endJob(); }
};

// The host's port `number` (1..3), set by the environment variable ZENTRA_LPT<number>: a path
// (a file, which collects the jobs one after the other, or a device such as /dev/usb/lp0, each
// byte written as it is sent) or "|command", which is run once a job ends and receives the
// whole job on its standard input, so that a spooler gets one job or none. Unset, jobs go to
// the default destination through "lp -o raw" when lp is installed; without lp the port is not
// ready.
std::unique_ptr<PrinterPort> hostPrinterPort(int number);

// LPT1..LPT3 at indexes 0..2; printer(n) takes the port number.
struct PrinterPorts {
  std::array<std::shared_ptr<PrinterPort>, 3> printers;

  // Port 1..3; null for any other number.
  PrinterPort* printer(int number) const {
    return number >= 1 && number <= 3 ? printers[number - 1].get() : nullptr;
  }
};

}  // namespace platform
