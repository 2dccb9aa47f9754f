#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>
#include <vector>

#include "modeler/modeler.h"
#include "modeler/response_command.h"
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

  modeler::ResponseRequest response;
  std::string resolution = "low";
  std::string format = "table";
  std::vector<float> range;
  CLI::App* responseCommand =
      app.add_subcommand("response", "Print a model's system response over the frequency grid");
  responseCommand->add_option("MODEL", response.modelFile, "Path of the model file")
      ->required()
      ->check(platform::nonEmptyPath());
  responseCommand->add_option("--resolution", resolution, "Grid step: 2, 4 or 8 points per octave")
      ->check(CLI::IsMember({"low", "med", "high"}))
      ->default_str("low");
  responseCommand
      ->add_option("--range", range,
                   "Low and high limit in Hz, as the options box takes them (11..40000)")
      ->expected(2)
      ->type_name("LOW HIGH");
  responseCommand->add_option("--format", format, "Output: table, csv or frd")
      ->check(CLI::IsMember({"table", "csv", "frd"}))
      ->default_str("table");

  platform::SessionOptions session;
  platform::addSessionOptions(app, session);

  if (auto ended = platform::parseCommandLine(app, argc, argv)) return *ended;
  int status = 0;
  if (*show) {
    status = modeler::runShow(modelPath, asFile, std::cout, std::cerr);
  } else if (*responseCommand) {
    response.resolution = modeler::resolutionText(resolution);
    response.format = format == "csv"   ? modeler::ResponseFormat::kCsv
                      : format == "frd" ? modeler::ResponseFormat::kFrd
                                        : modeler::ResponseFormat::kTable;
    if (range.size() == 2) {
      response.hasRange = true;
      response.typedLow = range[0];
      response.typedHigh = range[1];
    }
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    status = modeler::runResponse(response, date, std::cout, std::cerr);
  } else {
    status =
        platform::runSession(session, [](platform::Screen& screen, platform::Services& services) {
          modeler::Modeler modeler(screen, services);
          return modeler::runModeler(modeler);
        });
  }
  return platform::finishOutput("zentra", status);
}
