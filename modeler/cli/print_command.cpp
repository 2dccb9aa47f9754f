/*
 * Prints a response plot as a single job: the plot is drawn into a local graphics screen, the
 * screen is turned into bytes for the requested printer kind, and the bytes go to a file or to a
 * printer port. A failed drawing returns its own status before any bytes are made.
 */
#include "modeler/cli/print_command.h"

#include <cassert>

#include "modeler/plot/plot_printing.h"
#include "platform/files/file_layer.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/session/command_line.h"

namespace modeler {

int runPrint(const PrintRequest& request, const platform::Services& services, std::ostream& err) {
  assert(services.files);
  platform::GraphicsScreen screen;
  if (const int drawn = drawPlot(request.plot, *services.files, screen, err);
      drawn != platform::kDoneStatus)
    return drawn;
  const std::string bytes = plotPrintBytes(screen, request.printerKind);
  // A named file takes precedence: when it is set, the port is not looked at, even if both are
  // given.
  if (!request.outputFile.empty()) {
    if (const platform::Status written = services.files->replaceFile(
            request.outputFile, bytes, platform::FileRole::kNamedStream);
        !written) {
      err << "zentra: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
    return platform::kDoneStatus;
  }
  int16_t port = static_cast<int16_t>(request.port);
  if (const platform::Status sent = sendToPrinter(bytes, port, services); !sent) {
    err << "zentra: the plot was not printed: " << sent.error() << "\n";
    return platform::kFailedStatus;
  }
  return platform::kDoneStatus;
}

}  // namespace modeler
