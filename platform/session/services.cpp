#include "platform/session/services.h"

namespace platform {

Services hostServices(Backend* terminal, Screen::Clock clock, Screen::Sleeper sleeper) {
  Services services;
  // hostFiles() lives for the whole run: the pointer only refers to it.
  services.files = std::shared_ptr<FileLayer>(std::shared_ptr<FileLayer>(), &hostFiles());
  for (int number = 1; number <= 3; ++number)
    services.printers[number - 1] = hostPrinterPort(number);
  services.runner = std::make_shared<HostProgramRunner>(terminal);
  services.clock = std::move(clock);
  services.sleeper = std::move(sleeper);
  services.today = hostToday;
  return services;
}

}  // namespace platform
