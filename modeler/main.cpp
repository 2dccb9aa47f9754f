/*
 * Declares the program's command line and starts what it asks for. Each builder function adds one
 * sub-command to the CLI11 app, binds its options to fields of a heap state and returns the
 * sub-command with a closure over that state. Parsing comes after all builders have returned and
 * fills the states; main then calls the closure of the chosen sub-command, which turns the typed
 * texts into a request and passes it to a run function. Checks attached to the options let the
 * closures unwrap parsed values without testing them again. Without a sub-command, main enters the
 * workspace and runs the interactive session.
 */
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modeler/cli/impedance_command.h"
#include "modeler/cli/netlist_command.h"
#include "modeler/cli/optimize_command.h"
#include "modeler/cli/plot_command.h"
#include "modeler/cli/print_command.h"
#include "modeler/cli/report_plot_command.h"
#include "modeler/cli/response_command.h"
#include "modeler/cli/show_command.h"
#include "modeler/cli/snap_command.h"
#include "modeler/cli/tolerance_command.h"
#include "modeler/cli/zma_command.h"
#include "modeler/ui/modeler.h"
#include "platform/files/file_layer.h"
#include "platform/session/command_line.h"
#include "platform/session/picture_choice.h"
#include "platform/session/session.h"
#include "platform/session/workspace.h"

namespace {

// A sub-command: its arguments declared on `app`, and what runs when it is chosen.
struct SubCommand {
  // Owned by the parent app, so it stays valid as long as main's app does. After parsing it
  // converts to true if the sub-command's name was on the line.
  CLI::App* app;
  // Returns the exit status. It shares ownership of the state that the options write to, so it has
  // nothing useful to read until parsing is over.
  std::function<int()> run;
};

// The grid options of the curve commands as typed, until the line is parsed.
struct GridOptions {
  // This initial value is what counts when --resolution is absent: default_str in addGridOptions
  // only sets the text that the help shows.
  std::string resolution = "low";
  // Empty without --range, otherwise two numbers in the order typed. takeGrid tells the cases
  // apart by the size.
  std::vector<float> range;
};

// The option keeps a reference to modelFile and writes through it during parsing, so the string
// must outlive the builder. The callers pass a field of their shared state; a local variable would
// dangle. The same holds for the other add functions here.
void addModelArgument(CLI::App& command, std::string& modelFile) {
  command.add_option("MODEL", modelFile, "Path of the model file, or - for standard input")
      ->required()
      ->check(platform::nonEmptyPath());
}

// With ignore_case the check accepts CGA as well and rewrites the text to the spelling in the
// list, so adapterNamed later gets "cga".
void addAdapterOption(CLI::App& command, std::string& adapter) {
  command.add_option("--adapter", adapter, "Display class: vga, ega, cga or hercules")
      ->check(CLI::IsMember({"vga", "ega", "cga", "hercules"}, CLI::ignore_case))
      ->default_str("vga");
}

void addGridOptions(CLI::App& command, GridOptions& grid) {
  // No ignore_case here, unlike the adapter: "High" is refused, and only the three lower-case
  // names get as far as takeGrid.
  command.add_option("--resolution", grid.resolution, "Grid step: 2, 4 or 8 points per octave")
      ->check(CLI::IsMember({"low", "med", "high"}))
      ->default_str("low");
  // expected(2) takes two words after the option and makes a lone number a parse error, so the
  // vector ends up with a size of 0 or 2.
  command
      .add_option("--range", grid.range,
                  "Low and high limit in Hz, as the options box takes them (11..40000)")
      ->expected(2)
      ->type_name("LOW HIGH");
}

// The grid as parsed into the request; the names were checked by the options.
void takeGrid(const GridOptions& grid, modeler::CurveRequest& request) {
  // The default "low" never passes through the option's check, so whoever changes it in
  // GridOptions must keep to a name that resolutionNamed knows; the dereference has no test.
  request.resolution = *modeler::resolutionNamed(grid.resolution);
  // Without --range the request keeps its own initial limits and hasRange is left alone. With
  // --range 50 5000, typedLow becomes 50 and typedHigh 5000.
  if (grid.range.size() == 2) {
    request.hasRange = true;
    request.typedLow = grid.range[0];
    request.typedHigh = grid.range[1];
  }
}

// --frd N=FILE and --zma N=FILE, each as often as there are drivers; the texts are checked here
// and parsed into `arguments` when the command runs.
struct MeasuredOptions {
  // Each entry is one N=FILE text, in typed order. They stay raw because the parser only offers
  // them for a yes or no; takeMeasured makes the parsed form.
  std::vector<std::string> frd, zma;
};

// A CLI11 check accepts by returning an empty string and refuses by returning the message to show.
// The parsed result is thrown away here, and only its error text is used.
CLI::Validator measuredFileCheck() {
  return CLI::Validator(
      [](std::string& text) {
        auto parsed = modeler::parseMeasuredFileArgument(text);
        return parsed ? std::string() : parsed.error();
      },
      "");
}

// The impedance command passes false for frd, so it offers --zma alone. Its frd list then stays
// empty and takeMeasured adds no response files.
void addMeasuredOptions(CLI::App& command, MeasuredOptions& options, bool frd) {
  if (frd)
    command
        .add_option("--frd", options.frd,
                    "Driver N's measured response (an FRD file) in place of its model")
        ->type_name("N=FILE")
        ->check(measuredFileCheck());
  command
      .add_option("--zma", options.zma,
                  "Driver N's measured impedance (a ZMA file) as its network's load")
      ->type_name("N=FILE")
      ->check(measuredFileCheck());
}

// Parses each text a second time, now keeping the result. The value() calls depend on every option
// that fills these lists carrying measuredFileCheck; a new option without it could make them fail
// at run time. Typed order is kept, and without such options both lists come back empty.
modeler::MeasuredFileArguments takeMeasured(const MeasuredOptions& options) {
  modeler::MeasuredFileArguments arguments;
  for (const std::string& text : options.frd)
    arguments.frd.push_back(modeler::parseMeasuredFileArgument(text).value());
  for (const std::string& text : options.zma)
    arguments.zma.push_back(modeler::parseMeasuredFileArgument(text).value());
  return arguments;
}

// Sets no default: when --ppo is absent the caller's integer keeps its initial value, which is how
// the request shows that the grid of --resolution applies.
void addPointsPerOctaveOption(CLI::App& command, int& pointsPerOctave) {
  command
      .add_option("--ppo", pointsPerOctave,
                  "Points per octave from the range's low limit, in place of --resolution's grid")
      ->type_name("P")
      ->check(CLI::Range(1, modeler::kMaxPointsPerOctave));
}

// Today as the files' comment lines give it, yyyy-mm-dd.
std::string isoToday() {
  // yyyy-mm-dd needs 10 characters and a terminating null, 11 of the 16 bytes. If a longer format
  // did not fit, strftime would leave the contents unspecified, so enlarge the buffer along with
  // the format.
  char date[16];
  const std::time_t now = std::time(nullptr);
  // Local time, not UTC, so near midnight the date is the one on the user's calendar. localtime
  // returns shared static storage, which is why its result is used at once.
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
  return date;
}

// value() has no fallback: the name must come from an option set up by addAdapterOption or be the
// "vga" default of the state.
platform::AdapterClass adapterNamed(const std::string& name) {
  return platform::parseAdapterName(name).value();
}

SubCommand showCommand(CLI::App& app) {
  struct State {
    std::string modelPath;
    bool asFile = false;
  };
  // On the heap because the options write to it and the closure reads it after this function has
  // returned. The options hold plain references; the closure's copy of the pointer is what keeps
  // the state alive, so the returned SubCommand has to exist until parsing is done. The other
  // builders follow the same pattern.
  auto state = std::make_shared<State>();
  CLI::App* command = app.add_subcommand("show", "Print a model file in readable form");
  addModelArgument(*command, state->modelPath);
  command->add_flag("--as-file", state->asFile, "Print the file text as the program writes it");
  return {command, [state] {
            return modeler::runShow(state->modelPath, state->asFile, platform::hostFiles(),
                                    std::cout, std::cerr);
          }};
}

SubCommand responseCommand(CLI::App& app) {
  struct State {
    modeler::ResponseRequest request;
    GridOptions grid;
    MeasuredOptions measured;
    std::string format = "table";
  };
  auto state = std::make_shared<State>();
  CLI::App* command =
      app.add_subcommand("response", "Print a model's system response over the frequency grid");
  addModelArgument(*command, state->request.modelFile);
  addGridOptions(*command, state->grid);
  addPointsPerOctaveOption(*command, state->request.pointsPerOctave);
  command->add_option("--format", state->format, "Output: table, csv or frd")
      ->check(CLI::IsMember({"table", "csv", "frd"}))
      ->default_str("table");
  addMeasuredOptions(*command, state->measured, true);
  CLI::Option* driver =
      command
          ->add_option("--driver", state->request.driver,
                       "Driver N's own response after its network, in place of the sum")
          ->type_name("N")
          ->check(CLI::Range(1, modeler::kMaxDrivers));
  // needs(driver) makes the parser refuse --alone without --driver, so runResponse sees the flag
  // only together with a driver number between 1 and kMaxDrivers.
  command
      ->add_flag("--alone", state->request.alone,
                 "With --driver: its acoustic response alone, without network, depth and polarity")
      ->needs(driver);
  // Parsing has already written the model's path, the points per octave, the driver and the alone
  // flag straight into the request. What is left are the values that need translating: grid,
  // measured files and format.
  return {command, [state] {
            modeler::ResponseRequest& request = state->request;
            takeGrid(state->grid, request);
            request.measured = takeMeasured(state->measured);
            // Anything that is not csv or frd becomes the table. A new format name therefore has
            // to be added here as well as to the option's list, or it would quietly print a table.
            request.format = state->format == "csv"   ? modeler::ResponseFormat::kCsv
                             : state->format == "frd" ? modeler::ResponseFormat::kFrd
                                                      : modeler::ResponseFormat::kTable;
            return modeler::runResponse(request, isoToday(), platform::hostFiles(), std::cout,
                                        std::cerr);
          }};
}

SubCommand impedanceCommand(CLI::App& app) {
  struct State {
    modeler::ImpedanceRequest request;
    GridOptions grid;
    MeasuredOptions measured;
    std::string format = "table";
    platform::PictureOptions picture;
  };
  auto state = std::make_shared<State>();
  CLI::App* command = app.add_subcommand(
      "impedance",
      "Print the impedance of each network into its driver and of them all in parallel");
  addModelArgument(*command, state->request.modelFile);
  addGridOptions(*command, state->grid);
  addPointsPerOctaveOption(*command, state->request.pointsPerOctave);
  command->add_option("--format", state->format, "Output: table, csv or zma")
      ->check(CLI::IsMember({"table", "csv", "zma"}))
      ->default_str("table");
  addMeasuredOptions(*command, state->measured, false);
  command
      ->add_option("--driver", state->request.driver,
                   "Driver N's network alone, in place of every network and their sum")
      ->type_name("N")
      ->check(CLI::Range(1, modeler::kMaxDrivers));
  command
      ->add_option("--plot", state->request.plotFile,
                   "The curve as a chart there too: SVG, PDF or PNG by the name's extension")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  command
      ->add_option("--size", state->picture.size,
                   "The chart's size, points for SVG and PDF, pixels for PNG (default 720x480)")
      ->type_name("WxH")
      ->check([](const std::string& text) {
        // Checked while the line is parsed, so a bad size is refused even before a model is
        // opened. The text itself stays in picture.size and goes to choosePicture when the command
        // runs.
        auto parsed = platform::parsePictureSize(text);
        return parsed ? std::string() : parsed.error();
      });
  return {command, [state] {
            modeler::ImpedanceRequest& request = state->request;
            takeGrid(state->grid, request);
            request.measured = takeMeasured(state->measured);
            request.format = state->format == "csv"   ? modeler::ImpedanceFormat::kCsv
                             : state->format == "zma" ? modeler::ImpedanceFormat::kZma
                                                      : modeler::ImpedanceFormat::kTable;
            // plotFile is empty when --plot was not given, since the option's check refuses an
            // empty name. No picture is chosen then and request.picture keeps its initial value.
            if (!request.plotFile.empty()) {
              // The curve's text goes to standard output, and a chart written there too would mix
              // with it. The two are refused together before runImpedance starts.
              if (request.plotFile == platform::kStandardStreamName) {
                std::cerr << "zentra: --plot: standard output has the curve; name a file\n";
                return platform::kUsageStatus;
              }
              // This command declares no --style option, so the style is fixed here. It has to be
              // set before choosePicture is called with these options.
              state->picture.style = "report";
              auto picture = platform::choosePicture(request.plotFile, state->picture);
              if (!picture) {
                std::cerr << "zentra: " << picture.error() << "\n";
                return platform::kUsageStatus;
              }
              request.picture = picture.value();
            }
            return modeler::runImpedance(request, isoToday(), platform::hostFiles(), std::cout,
                                         std::cerr);
          }};
}

// Serves two renderers. The closure has choosePicture settle the style, then either copies the
// request into a ReportPlotRequest or completes it for runPlot. The texts of --adapter and --date
// are used on the runPlot path only.
SubCommand plotCommand(CLI::App& app) {
  struct State {
    modeler::PlotRequest request;
    GridOptions grid;
    std::string adapter = "vga";
    std::string date;
    platform::PictureOptions picture;
    MeasuredOptions measured;
    bool impedance = false;
  };
  auto state = std::make_shared<State>();
  // Refers into the shared state, not to a local, so options bound through it remain valid when
  // this function has returned.
  modeler::PlotRequest& request = state->request;
  CLI::App* command = app.add_subcommand(
      "plot", "Write the response plot that the menu's R draws as a PNG, or a chart as SVG or PDF");
  addModelArgument(*command, request.modelFile);
  command
      ->add_option("-o,--output", request.outputFile,
                   "The picture to write; its extension names the format (.svg, .pdf, .png); - for "
                   "standard output")
      ->required()
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  addAdapterOption(*command, state->adapter);
  addGridOptions(*command, state->grid);
  command->add_flag("--interp", request.interpolate, "Join the level points by dots");
  command
      ->add_option("--overlay", request.overlayFile,
                   "A model whose curve is drawn too: as the kept curve's crosses, or as a second "
                   "curve in report style (- for standard input, when MODEL is not)")
      ->type_name("OTHER_MODEL")
      ->check(platform::nonEmptyPath());
  command->add_option("--date", state->date, "The date in the heading (default today)")
      ->type_name("MM-DD-YYYY")
      ->check([](const std::string& text) {
        auto parsed = modeler::parsePlotDate(text);
        return parsed ? std::string() : parsed.error();
      });
  platform::addPictureOptions(*command, state->picture);
  command
      ->add_option("--format", state->picture.format,
                   "The picture's format whatever the output's name (for -o -)")
      ->check(CLI::IsMember({"svg", "pdf", "png"}));
  addMeasuredOptions(*command, state->measured, true);
  command->add_flag("--impedance", state->impedance,
                    "Report style: the impedance the amplifier sees, in place of the response");
  return {command, [state] {
            modeler::PlotRequest& request = state->request;
            // Comes first because the style it returns decides which options are allowed and which
            // of the two requests is built.
            auto picture = platform::choosePicture(request.outputFile, state->picture);
            if (!picture) {
              std::cerr << "zentra: " << picture.error() << "\n";
              return platform::kUsageStatus;
            }
            const bool measured = !state->measured.frd.empty() || !state->measured.zma.empty();
            // The runPlot path passes on none of these options, so the command stops instead of
            // dropping them in silence. With --frd 1=a.frd, measured is true: a style other than
            // kReport ends here with the usage status, while kReport carries on to runReportPlot.
            if ((measured || state->impedance) &&
                picture.value().style != platform::PlotStyle::kReport) {
              std::cerr << "zentra: --frd, --zma and --impedance draw the report chart: write an "
                           ".svg or .pdf, or add --style report\n";
              return platform::kUsageStatus;
            }
            // Must run before the report branch, which copies the grid out of this request.
            takeGrid(state->grid, request);
            if (picture.value().style == platform::PlotStyle::kReport) {
              modeler::ReportPlotRequest report;
              // Assigns through the common base, which copies the whole CurveRequest part, grid
              // included, in one step. Fields that PlotRequest adds are not covered, so output and
              // overlay are copied by hand below; a new field outside the base needs its own line
              // too.
              static_cast<modeler::CurveRequest&>(report) = request;
              report.outputFile = request.outputFile;
              report.overlayFile = request.overlayFile;
              report.picture = picture.value();
              report.measured = takeMeasured(state->measured);
              report.impedance = state->impedance;
              return modeler::runReportPlot(report, platform::hostFiles(), std::cout, std::cerr);
            }
            request.adapterClass = adapterNamed(state->adapter);
            // An empty text means that --date was not given, and today is used. Otherwise value()
            // relies on the option's check having accepted the same text.
            request.date = state->date.empty() ? platform::hostToday()
                                               : modeler::parsePlotDate(state->date).value();
            return modeler::runPlot(request, platform::hostFiles(), std::cerr);
          }};
}

SubCommand printCommand(CLI::App& app) {
  struct State {
    modeler::PrintRequest request;
    GridOptions grid;
    std::string adapter = "vga";
    std::string printer;
  };
  auto state = std::make_shared<State>();
  modeler::PrintRequest& request = state->request;
  CLI::App* command = app.add_subcommand(
      "print", "Send the response plot to a printer as the plot screen's Print key does");
  addModelArgument(*command, request.plot.modelFile);
  command
      ->add_option("--printer", state->printer,
                   "150 or 100: PCL raster at that resolution; dot: Epson dot matrix")
      ->required()
      ->check(CLI::IsMember({"150", "100", "dot"}));
  addAdapterOption(*command, state->adapter);
  addGridOptions(*command, state->grid);
  // Where the bytes go: a file or a port, exactly one of them.
  CLI::Option_group* target = command->add_option_group("where the bytes go");
  target
      ->add_option("-o,--output", request.outputFile,
                   "The file for the printer's bytes, or - for standard output")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  target->add_option("--port", request.port, "Printer port: ZENTRA_LPT1..3, else lp -o raw")
      ->check(CLI::Range(1, 3));
  // Enforces the exactly one: giving neither -o nor --port is a parse error, and so is giving
  // both.
  target->require_option(1);
  return {command, [state] {
            modeler::PrintRequest& request = state->request;
            request.plot.adapterClass = adapterNamed(state->adapter);
            takeGrid(state->grid, request.plot);
            // There is no --date option on this command, so the heading carries today's date.
            request.plot.date = platform::hostToday();
            request.printerKind = state->printer == "150"   ? modeler::PrinterKind::kPcl150
                                  : state->printer == "100" ? modeler::PrinterKind::kPcl100
                                                            : modeler::PrinterKind::kDotMatrix;
            platform::Services services;
            // The aliasing constructor with an empty owner gives a shared_ptr that points at the
            // host's file layer without owning it. Nothing is deleted when services goes away,
            // which is needed because hostFiles() lends an object that is not ours; that object
            // must outlive services.
            services.files = std::shared_ptr<platform::FileLayer>(
                std::shared_ptr<platform::FileLayer>(), &platform::hostFiles());
            // Ports count from 1 and the array from 0, so port 3 lands in printers[2]. All three
            // are filled whichever target was chosen.
            for (int number = 1; number <= 3; ++number)
              services.printers[number - 1] = platform::hostPrinterPort(number);
            return modeler::runPrint(request, services, std::cerr);
          }};
}

// The coils' series resistance, as snap and optimize take it.
void addCoilResistanceOption(CLI::App& command, std::vector<std::string>& coils) {
  // Only adds the option and its check; the caller's closure turns the texts in coils into a
  // CoilWire.
  command
      .add_option("--coil-resistance", coils,
                  "The coils' wire in series: OHM_PER_MH for every coil, SLOT:K=OHM for driver "
                  "SLOT's coil kK; repeated or joined by commas")
      ->type_name("OHM_PER_MH|SLOT:K=OHM")
      // One word each time, so that the model's name after it stays the model's.
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](const std::string& text) {
            // A scratch object: the check wants only the message that addCoilWire returns, empty
            // when the text is accepted. Parsing thus leaves the request's own wire untouched.
            network::CoilWire wire;
            return network::addCoilWire(text, true, wire);
          },
          "", "coil resistance"));
}

SubCommand snapCommand(CLI::App& app) {
  struct State {
    modeler::SnapRequest request;
    std::string series;
    std::vector<std::string> coils;
  };
  auto state = std::make_shared<State>();
  CLI::App* command = app.add_subcommand(
      "snap", "Round a model's crossover parts to a standard series and say what it changes");
  addModelArgument(*command, state->request.modelFile);
  command->add_option("--series", state->series, "The series: E6, E12 or E24")
      ->required()
      ->check(CLI::IsMember({"E6", "E12", "E24"}, CLI::ignore_case));
  command
      ->add_option("-o,--output", state->request.outputFile,
                   "Write the rounded model to FILE, or - for standard output")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  addCoilResistanceOption(*command, state->coils);
  return {
      command, [state] {
        // Gathers the texts into one CoilWire in typed order, whereas the option's check tried
        // each on an empty one. That is why the answer is tested again here; a refusal ends the
        // command before the model is opened.
        for (const std::string& text : state->coils)
          if (const std::string refused = network::addCoilWire(text, true, state->request.coilWire);
              !refused.empty()) {
            std::cerr << "zentra snap: --coil-resistance: " << refused << "\n";
            return platform::kUsageStatus;
          }
        // No test before the dereference: --series is required and its check admits only the three
        // names. Typed as e12, it has already been rewritten to E12 by the ignore_case match.
        state->request.series = *network::seriesNamed(state->series);
        return modeler::runSnap(state->request, platform::hostFiles(), std::cout, std::cerr);
      }};
}

SubCommand netlistCommand(CLI::App& app) {
  struct State {
    modeler::NetlistRequest request;
    GridOptions grid;
    std::vector<std::string> loads;
  };
  auto state = std::make_shared<State>();
  CLI::App* command = app.add_subcommand(
      "netlist", "Write the model's crossover networks as a SPICE circuit with an AC analysis");
  addModelArgument(*command, state->request.curve.modelFile);
  command
      ->add_option("-o,--output", state->request.outputFile,
                   "Write the circuit to FILE; without it, or with -, to standard output")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  command
      ->add_option("--ts", state->loads,
                   "Driver N's voice coil in place of its load resistor k0: Re ohms, Le mH, fs Hz, "
                   "Qms, Qes")
      ->type_name("N=RE,LE_MH,FS,QMS,QES")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // The same parser runs again in the closure, where its result is kept; here only its
            // error text matters.
            auto parsed = modeler::parseThieleSmallLoad(text);
            return parsed ? std::string() : parsed.error();
          },
          "", "voice coil"));
  addGridOptions(*command, state->grid);
  return {command, [state] {
            modeler::NetlistRequest& request = state->request;
            // The grid belongs to the nested curve request, the same one that holds the model's
            // path.
            takeGrid(state->grid, request.curve);
            for (const std::string& text : state->loads)
              request.loads.push_back(modeler::parseThieleSmallLoad(text).value());
            return modeler::runNetlist(request, platform::hostFiles(), std::cout, std::cerr);
          }};
}

SubCommand zmaCommand(CLI::App& app) {
  struct State {
    modeler::ZmaRequest request;
    // Kept apart from the request because the user types millihenries and the driver takes
    // henries. The closure divides by 1000: 0.5 typed becomes 0.0005.
    double leMillihenries = 0;
    std::vector<double> range;
  };
  auto state = std::make_shared<State>();
  modeler::ZmaRequest& request = state->request;
  network::ThieleSmall& driver = request.driver;
  CLI::App* command = app.add_subcommand(
      "zma", "Write the impedance of a driver from its Thiele-Small parameters as a ZMA file");
  command->add_option("--re", driver.reOhms, "Voice coil resistance, ohms")
      ->required()
      ->check(platform::positiveNumber());
  // Zero is accepted here, a coil without inductance, while the resistance, the resonance and both
  // Q values must be above zero.
  command->add_option("--le", state->leMillihenries, "Voice coil inductance, mH")
      ->required()
      ->check(platform::nonNegativeNumber());
  command->add_option("--fs", driver.fsHz, "Resonance frequency, Hz")
      ->required()
      ->check(platform::positiveNumber());
  command->add_option("--qms", driver.qms, "Mechanical Q at resonance")
      ->required()
      ->check(platform::positiveNumber());
  command->add_option("--qes", driver.qes, "Electrical Q at resonance")
      ->required()
      ->check(platform::positiveNumber());
  command
      ->add_option("--range", state->range,
                   "Lowest and highest frequency in Hz (default 10 100000)")
      ->expected(2)
      ->type_name("LOW HIGH")
      ->check(platform::positiveNumber());
  // kZmaPointsPerOctave is only the help's text here. The value used without --ppo is the
  // request's own initial one, so the two have to agree.
  command->add_option("--ppo", request.pointsPerOctave, "Points per octave, 1..1000")
      ->check(CLI::Range(1, 1000))
      ->default_str(std::to_string(modeler::kZmaPointsPerOctave));
  command->add_option("-o,--output", request.output, "The ZMA file to write, - for standard output")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  return {command, [state] {
            modeler::ZmaRequest& request = state->request;
            request.driver.leHenries = state->leMillihenries / 1000;
            // Without --range the request's initial limits stand. The help quotes them as 10 and
            // 100000, so a change of those defaults has to be made in both places.
            if (state->range.size() == 2) {
              request.lowHz = state->range[0];
              request.highHz = state->range[1];
            }
            return modeler::runZma(request, platform::hostFiles(), std::cout, std::cerr);
          }};
}

SubCommand toleranceCommand(CLI::App& app) {
  struct State {
    modeler::ToleranceRequest request;
    GridOptions grid;
    MeasuredOptions measured;
    std::string tolerance;
    std::string distribution = "uniform";
    std::string format = "table";
  };
  auto state = std::make_shared<State>();
  modeler::ToleranceSweep& sweep = state->request.sweep;
  // Zero lies outside the 1..1024 that --threads accepts, so it can only mean that the option was
  // not given, which the help describes as one thread per core. Parsing overwrites it otherwise.
  sweep.threads = 0;
  CLI::App* command = app.add_subcommand(
      "tolerance", "Draw the crossover parts within their tolerances and print the spread");
  addModelArgument(*command, state->request.modelFile);
  command
      ->add_option("--tolerance", state->tolerance,
                   "Percent for every part, or per kind: C=5,L=3,R=2 (default 5)")
      ->type_name("PCT|C=..,L=..,R=..")
      ->check([](const std::string& text) {
        auto parsed = modeler::parseTolerances(text);
        return parsed ? std::string() : parsed.error();
      });
  // The default texts of --runs and --seed are for the help. When the options are absent the sweep
  // keeps its own initial values, which the texts must match.
  command->add_option("--runs", sweep.runs, "Number of runs")
      ->check(CLI::Range(1, modeler::kMaxToleranceRuns))
      ->default_str("1000");
  command->add_option("--seed", sweep.seed, "Seed of the draws, 0 or more")
      ->check(CLI::NonNegativeNumber)
      ->default_str("1");
  command
      ->add_option("--distribution", state->distribution,
                   "uniform, or normal with the tolerance as 3 sigma")
      ->check(CLI::IsMember({"uniform", "normal"}))
      ->default_str("uniform");
  command->add_option("--threads", sweep.threads, "Threads to run on (default: one per core)")
      ->check(CLI::Range(1, 1024));
  addGridOptions(*command, state->grid);
  command->add_option("--format", state->format, "Output: table or csv")
      ->check(CLI::IsMember({"table", "csv"}))
      ->default_str("table");
  command
      ->add_option("--plot", state->request.plotFile,
                   "Also draw the spread behind the nominal curve: FILE.svg, .pdf or .png")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  addMeasuredOptions(*command, state->measured, true);
  return {command, [state] {
            modeler::ToleranceRequest& request = state->request;
            takeGrid(state->grid, request);
            request.measured = takeMeasured(state->measured);
            modeler::ToleranceSweep& sweep = request.sweep;
            // Empty means that --tolerance was not given. The default percentage then goes to all
            // three part kinds alike, so the order of the members does not matter in this branch.
            if (state->tolerance.empty()) {
              const double all = modeler::kDefaultTolerancePercent;
              sweep.tolerances = {all, all, all};
            } else {
              sweep.tolerances = modeler::parseTolerances(state->tolerance).value();
            }
            sweep.distribution = state->distribution == "normal"
                                     ? modeler::PartDistribution::kNormal
                                     : modeler::PartDistribution::kUniform;
            request.format = state->format == "csv" ? modeler::ToleranceFormat::kCsv
                                                    : modeler::ToleranceFormat::kTable;
            return modeler::runTolerance(request, platform::hostFiles(), std::cout, std::cerr);
          }};
}

SubCommand optimizeCommand(CLI::App& app) {
  struct State {
    modeler::OptimizeCommandRequest request;
    std::vector<double> range;
    std::string series;
    // 0 dB is a valid level, so this value cannot show whether --level was typed. The closure asks
    // the option itself.
    double level = 0;
    bool progress = false;
    MeasuredOptions measured;
    std::vector<std::string> coils;
  };
  auto state = std::make_shared<State>();
  modeler::OptimizeCommandRequest& request = state->request;
  CLI::App* command = app.add_subcommand(
      "optimize", "Move a model's crossover parts until the summed level fits a target");
  addModelArgument(*command, request.modelFile);
  command->add_option("--target", request.target, "flat, or an FRD file of the target level")
      ->type_name("flat|FILE")
      ->check(platform::nonEmptyPath());
  // The pointer is kept for the closure. The option belongs to the command, which lives as long as
  // main's app, so it is still valid when the closure runs.
  CLI::Option* level = command->add_option("--level", state->level,
                                           "The flat target's level in dB (default: the "
                                           "model's reference level)");
  command->add_option("--range", state->range, "Low and high limit of the fit in Hz")
      ->expected(2)
      ->type_name("LOW HIGH")
      ->check(platform::positiveNumber());
  command
      ->add_option("--weight", request.weightFile,
                   "An FRD file whose level column weighs "
                   "each frequency (0 leaves it out)")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  // Carries no check, unlike most options here: the texts go to the request as typed, and the
  // parser does not judge them.
  command
      ->add_option("--vary", request.vary,
                   "The parts to move: N=K,K... or N=all for driver N, or all")
      ->type_name("N=K,...|all");
  command->add_option("--series", state->series, "Standard values only: E6, E12 or E24")
      ->check(CLI::IsMember({"E6", "E12", "E24"}, CLI::ignore_case));
  // The default of 900 gives a factor of 1 + 900/100 = 10, so a part of 4.7 may move between 0.47
  // and 47. PCT must be positive; the bounds are set by ratio, not by difference, so the lower one
  // never reaches zero.
  command
      ->add_option("--max-parts-change", request.maxPartsChangePercent,
                   "Each part stays within value / (1 + PCT/100) .. value * (1 + PCT/100)")
      ->type_name("PCT")
      ->check(platform::positiveNumber())
      ->default_str("900");
  command
      ->add_option("-o,--output", request.outputFile,
                   "Write the new model to FILE, or - for standard output")
      ->type_name("FILE")
      ->check(platform::nonEmptyPath());
  addMeasuredOptions(*command, state->measured, true);
  addCoilResistanceOption(*command, state->coils);
  command
      ->add_option("--report", request.reportFile,
                   "Draw the level and phase before and after, with the target, as a chart")
      ->type_name("FILE.svg|pdf|png")
      ->check(platform::nonEmptyPath());
  command->add_flag("--progress", state->progress,
                    "Progress lines on standard error also when it is no terminal");
  return {command, [state, level] {
            modeler::OptimizeCommandRequest& request = state->request;
            for (const std::string& text : state->coils)
              network::addCoilWire(text, true, request.coilWire);  // checked by the option
            request.measured = takeMeasured(state->measured);
            // True when --level was on the line. So --level 0 sets the target to 0 dB, while no
            // --level leaves levelDb as it was and the model's reference level applies.
            if (*level) request.levelDb = state->level;
            if (state->range.size() == 2) {
              request.lowHz = state->range[0];
              request.highHz = state->range[1];
            }
            // Assigned without a dereference, unlike in snap, because the series is optional here.
            // Without --series the request keeps its initial value.
            if (!state->series.empty()) request.series = network::seriesNamed(state->series);
            // Asks about standard error, where progress goes, since standard output may be
            // carrying the new model. On a terminal both flags become true; with standard error
            // redirected, progressInPlace is false and progress depends on --progress alone.
            request.progressInPlace = isatty(STDERR_FILENO);
            request.progress = request.progressInPlace || state->progress;
            return modeler::runOptimizeStoppable(request, platform::hostFiles(), std::cout,
                                                 std::cerr);
          }};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ZENTRA, the loudspeaker modeler", "zentra"};
  // The two literals are joined by the compiler, so ZENTRA_VERSION must be a macro that expands to
  // a quoted string.
  app.set_version_flag("--version", "zentra " ZENTRA_VERSION);
  // All sub-commands have to be declared before the line is parsed. The array also keeps their
  // states alive while the options write into them, so it must not be narrowed to a smaller scope.
  // Braces evaluate left to right, so this is the order in which they are added to the app.
  const SubCommand commands[] = {showCommand(app),    responseCommand(app), impedanceCommand(app),
                                 plotCommand(app),    printCommand(app),    snapCommand(app),
                                 zmaCommand(app),     netlistCommand(app),  toleranceCommand(app),
                                 optimizeCommand(app)};
  platform::SessionOptions session;
  platform::addSessionOptions(app, session);

  // A returned status ends the program here, before any sub-command or the session has begun.
  if (auto ended = platform::parseCommandLine(app, argc, argv)) return *ended;
  // Returns from inside the loop, so the lines below are reached only when no sub-command was
  // chosen. Sub-commands therefore run without entering the workspace and without the session
  // options.
  for (const SubCommand& command : commands)
    if (*command.app) return platform::finishOutput("zentra", command.run());
  // Done before runSession, with the parsed session options and the share directories derived from
  // the running executable's place. A failure ends the program without starting a session.
  if (!platform::enterWorkspace(session,
                                platform::installedShareDirectories(platform::runningExecutable())))
    return platform::kFailedStatus;
  // runSession supplies the screen and services and calls back. The Modeler lives inside the
  // callback, so it is destroyed before runSession gets control again and does not outlast the two
  // references it was given.
  const int status =
      platform::runSession(session, [](platform::Screen& screen, platform::Services& services) {
        modeler::Modeler modeler(screen, services);
        return modeler::runModeler(modeler);
      });
  return platform::finishOutput("zentra", status);
}
