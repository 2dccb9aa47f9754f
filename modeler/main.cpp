#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>
#include <vector>

#include "modeler/modeler.h"
#include "modeler/plot_command.h"
#include "modeler/print_command.h"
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

  modeler::PlotRequest plot;
  std::string plotAdapter = "vga";
  std::string plotResolution = "low";
  std::vector<float> plotRange;
  std::string plotDate;
  CLI::App* plotCommand =
      app.add_subcommand("plot", "Write the response plot that the menu's R draws as a PNG");
  plotCommand->add_option("MODEL", plot.modelFile, "Path of the model file")
      ->required()
      ->check(platform::nonEmptyPath());
  plotCommand->add_option("-o,--output", plot.outputFile, "The PNG file to write")
      ->required()
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  plotCommand->add_option("--adapter", plotAdapter, "Display class: vga, ega, cga or hercules")
      ->check(CLI::IsMember({"vga", "ega", "cga", "hercules"}, CLI::ignore_case))
      ->default_str("vga");
  plotCommand->add_option("--resolution", plotResolution, "Grid step: 2, 4 or 8 points per octave")
      ->check(CLI::IsMember({"low", "med", "high"}))
      ->default_str("low");
  plotCommand
      ->add_option("--range", plotRange,
                   "Low and high limit in Hz, as the options box takes them (11..40000)")
      ->expected(2)
      ->type_name("LOW HIGH");
  plotCommand->add_flag("--interp", plot.interpolate, "Join the level points by dots");
  plotCommand
      ->add_option("--overlay", plot.overlayFile,
                   "A model whose curve is drawn as the kept curve's crosses")
      ->type_name("OTHER_MODEL")
      ->check(platform::nonEmptyPath());
  plotCommand->add_option("--date", plotDate, "The date in the heading (default today)")
      ->type_name("MM-DD-YYYY")
      ->check([](const std::string& text) {
        auto parsed = modeler::parsePlotDate(text);
        return parsed ? std::string() : parsed.error();
      });

  modeler::PrintRequest print;
  std::string printAdapter = "vga";
  std::string printResolution = "low";
  std::string printer;
  std::vector<float> printRange;
  CLI::App* printCommand = app.add_subcommand(
      "print", "Send the response plot to a printer as the plot screen's Print key does");
  printCommand->add_option("MODEL", print.plot.modelFile, "Path of the model file")
      ->required()
      ->check(platform::nonEmptyPath());
  printCommand
      ->add_option("--printer", printer,
                   "150 or 100: PCL raster at that resolution; dot: Epson dot matrix")
      ->required()
      ->check(CLI::IsMember({"150", "100", "dot"}));
  printCommand->add_option("--adapter", printAdapter, "Display class: vga, ega, cga or hercules")
      ->check(CLI::IsMember({"vga", "ega", "cga", "hercules"}, CLI::ignore_case))
      ->default_str("vga");
  printCommand
      ->add_option("--resolution", printResolution, "Grid step: 2, 4 or 8 points per octave")
      ->check(CLI::IsMember({"low", "med", "high"}))
      ->default_str("low");
  printCommand
      ->add_option("--range", printRange,
                   "Low and high limit in Hz, as the options box takes them (11..40000)")
      ->expected(2)
      ->type_name("LOW HIGH");
  // Where the bytes go: a file or a port, exactly one of them.
  CLI::Option_group* printTarget = printCommand->add_option_group("where the bytes go");
  printTarget->add_option("-o,--output", print.outputFile, "The file for the printer's bytes")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  printTarget->add_option("--port", print.port, "Printer port: ZENTRA_LPT1..3, else lp -o raw")
      ->check(CLI::Range(1, 3));
  printTarget->require_option(1);

  platform::SessionOptions session;
  platform::addSessionOptions(app, session);

  if (auto ended = platform::parseCommandLine(app, argc, argv)) return *ended;
  int status = 0;
  if (*show) {
    status = modeler::runShow(modelPath, asFile, std::cout, std::cerr);
  } else if (*responseCommand) {
    response.resolution = *modeler::resolutionNamed(resolution);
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
  } else if (*plotCommand) {
    plot.adapterClass = platform::parseAdapterName(plotAdapter).value();
    plot.resolution = *modeler::resolutionNamed(plotResolution);
    if (plotRange.size() == 2) {
      plot.hasRange = true;
      plot.typedLow = plotRange[0];
      plot.typedHigh = plotRange[1];
    }
    plot.date = plotDate.empty() ? platform::hostToday() : modeler::parsePlotDate(plotDate).value();
    status = modeler::runPlot(plot, std::cerr);
  } else if (*printCommand) {
    print.plot.adapterClass = platform::parseAdapterName(printAdapter).value();
    print.plot.resolution = *modeler::resolutionNamed(printResolution);
    if (printRange.size() == 2) {
      print.plot.hasRange = true;
      print.plot.typedLow = printRange[0];
      print.plot.typedHigh = printRange[1];
    }
    print.plot.date = platform::hostToday();
    print.printerKind = printer == "150"   ? modeler::PrinterKind::kPcl150
                        : printer == "100" ? modeler::PrinterKind::kPcl100
                                           : modeler::PrinterKind::kDotMatrix;
    platform::Services services;
    for (int number = 1; number <= 3; ++number)
      services.printers[number - 1] = platform::hostPrinterPort(number);
    status = modeler::runPrint(print, services, std::cerr);
  } else {
    status =
        platform::runSession(session, [](platform::Screen& screen, platform::Services& services) {
          modeler::Modeler modeler(screen, services);
          return modeler::runModeler(modeler);
        });
  }
  return platform::finishOutput("zentra", status);
}
