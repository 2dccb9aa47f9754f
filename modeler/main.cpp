#include <CLI/CLI.hpp>
#include <iostream>

#include "modeler/modeler.h"
#include "modeler/show_command.h"
#include "platform/command_line.h"
#include "platform/session.h"

int main(int argc, char** argv) {
  CLI::App app{"ZENTRA, the loudspeaker modeler", "zentra"};
  app.set_version_flag("--version", "zentra " ZENTRA_VERSION);

  std::string modelPath;
  bool asFile = false;
  CLI::App* show = app.add_subcommand("show", "Print a model file in readable form");
  show->add_option("MODEL", modelPath, "Path of the model file")
      ->required()
      ->check(platform::nonEmptyPath());
  show->add_flag("--as-file", asFile, "Print the file text as the program writes it");
  platform::SessionOptions session;
  platform::addSessionOptions(app, session);

  if (auto ended = platform::parseCommandLine(app, argc, argv)) return *ended;
  int status = 0;
  if (*show) {
    status = modeler::runShow(modelPath, asFile, std::cout, std::cerr);
  } else {
    status =
        platform::runSession(session, [](platform::Screen& screen, platform::Services& services) {
          modeler::Modeler modeler(screen, services);
          return modeler::runModeler(modeler);
        });
  }
  return platform::finishOutput("zentra", status);
}
