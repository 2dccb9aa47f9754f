/*
 * Sets up the command line, with the subcommands design, zobel and notch, and opens the
 * interactive designer when none of them is given. main parses and dispatches; runDesign does the
 * work of the design command in a fixed order: it settles conflicts between options, computes the
 * design, then writes each output that was asked for. Errors go to standard error, so that
 * standard output carries just the results. The status of a finished command or session passes
 * through finishOutput at the end.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "designer/cli/compensation_command.h"
#include "designer/cli/design_command.h"
#include "designer/model/design_netlist.h"
#include "designer/model/export_design.h"
#include "designer/model/parts_list.h"
#include "designer/model/snapped_design.h"
#include "designer/plot/design_report.h"
#include "designer/plot/design_response.h"
#include "designer/plot/schematic_picture.h"
#include "designer/ui/designer.h"
#include "network/coil_wire.h"
#include "platform/files/file_layer.h"
#include "platform/session/command_line.h"
#include "platform/session/picture_choice.h"
#include "platform/session/session.h"
#include "platform/session/workspace.h"

namespace {

// Where --plot writes the response curve, and for which display.
struct PlotRequest {
  // Empty when --plot was not given, which is how runDesign tells whether there is a plot at all.
  std::string target;
  // Empty means the VGA colour display; a name is accepted only together with a target.
  std::string adapter;
  platform::PictureOptions picture;
};

// The schematic picture at `target`, in the format its extension names; "-" is the SVG on
// standard output.
platform::Status writeSchematic(const designer::DesignModel& model, const std::string& target,
                                float typedHigherHz, platform::FileLayer& files) {
  // The format is dereferenced without a test. That holds because the check on --schematic in main
  // lets through only "-" and names that pictureFormatOf knows; a new caller must keep to the same
  // rule.
  if (target != "-")
    return designer::writeSchematicPicture(model, target, *platform::pictureFormatOf(target), files,
                                           typedHigherHz);
  auto svg = designer::schematicPicture(model, typedHigherHz).render(platform::PictureFormat::kSvg);
  if (!svg) return platform::failure(svg.error());
  std::cout << svg.value();
  return platform::success();
}

// The design's circuit at `target` ("-": standard output), its analysis over the response
// curve's range.
platform::Status writeNetlist(const designer::DesignModel& model, const std::string& target,
                              platform::FileLayer& files) {
  // Just the first and last frequency are used, as the ends of the sweep, so the list must not be
  // empty.
  const std::vector<designer::ResponsePoint> points = designer::designResponsePoints(model);
  const network::AcSweep sweep{network::pointsPerDecadeOf(designer::kResponseStep),
                               points.front().frequencyHz, points.back().frequencyHz};
  const std::vector<network::NetlistSection> sections = designer::designNetlistSections(model);
  // An empty text means no objection. It is asked before anything is written, so a refused circuit
  // leaves an existing target file as it was.
  if (const std::string refusal = network::netlistRefusal(sections); !refusal.empty())
    return platform::failure(refusal);
  const std::string text = designer::designNetlist(model, sweep);
  if (target != platform::kStandardStreamName)
    return files.replaceFile(target, text, platform::FileRole::kNamedStream);
  std::cout << text << std::flush;
  return platform::success();
}

// The figure of --coil-resistance, which its check has taken already; nothing when not given.
std::optional<double> coilOhmPerMillihenry(const std::string& text) {
  // addCoilWire answers with an error text, empty when it accepts, and fills `wire`. The text is
  // read a second time here because the option's check fills a CoilWire of its own and throws it
  // away.
  network::CoilWire wire;
  if (text.empty() || !network::addCoilWire(text, false, wire).empty()) return std::nullopt;
  return wire.ohmPerMillihenry;
}

// The design command, its files read and written through `files`; the answer is its exit status.
int runDesign(const designer::DesignRequest& request, const std::string& exportTarget, bool parts,
              const PlotRequest& plot, const std::string& schematicTarget,
              const std::string& netlistTarget, std::optional<network::Series> series,
              std::optional<double> coilOhmPerMillihenry, platform::FileLayer& files) {
  // All conflicts between options are settled before the design is computed, so a usage error
  // among them leaves no file written.
  platform::PictureChoice picture;
  if (!plot.target.empty()) {
    auto chosen = platform::choosePicture(plot.target, plot.picture);
    if (!chosen) {
      std::cerr << "vantorex design: " << chosen.error() << "\n";
      return platform::kUsageStatus;
    }
    picture = chosen.value();
  } else if (plot.picture.style || plot.picture.size) {
    // When both are given without --plot, the message names --style.
    std::cerr << "vantorex design: " << (plot.picture.style ? "--style" : "--size")
              << ": only with --plot\n";
    return platform::kUsageStatus;
  }
  platform::AdapterClass adapterClass = platform::adapter::kVgaColour;
  if (!plot.adapter.empty()) {
    auto named = platform::parseAdapterName(plot.adapter);
    // The name is parsed before the target is looked at: a wrong name is reported as such even
    // without --plot, and a good one then gets "only with --plot".
    if (plot.target.empty() || !named) {
      std::cerr << "vantorex design: --adapter: " << (named ? "only with --plot" : named.error())
                << "\n";
      return platform::kUsageStatus;
    }
    adapterClass = named.value();
  }
  // The parts list is the default only while no other output is asked for. With --export alone it
  // is not printed; with --export and --parts both are produced.
  const bool printsParts = parts || (exportTarget.empty() && plot.target.empty() &&
                                     schematicTarget.empty() && netlistTarget.empty());
  // A picture on standard output takes it alone.
  const bool plotOut = plot.target == platform::kStandardStreamName;
  const bool schematicOut = schematicTarget == platform::kStandardStreamName;
  if (plotOut || schematicOut) {
    // Finds the first rival for standard output, or null when there is none. With "--plot -" and
    // --parts it names the parts list; when both pictures want the stream, the plot is blamed and
    // the schematic is named as the other.
    const char* other = plotOut && schematicOut                          ? "--schematic -"
                        : printsParts                                    ? "the parts list"
                        : exportTarget == platform::kStandardStreamName  ? "--export -"
                        : netlistTarget == platform::kStandardStreamName ? "--netlist -"
                                                                         : nullptr;
    if (other != nullptr) {
      std::cerr << "vantorex design: " << (plotOut ? "--plot -" : "--schematic -")
                << ": standard output takes the picture alone, not " << other << " too\n";
      return platform::kUsageStatus;
    }
  }
  // So does the circuit.
  if (netlistTarget == platform::kStandardStreamName &&
      (parts || exportTarget == platform::kStandardStreamName)) {
    // `parts` is tested here, not printsParts: a netlist target already switches off the default
    // list, so only an explicit --parts can clash.
    std::cerr << "vantorex design: --netlist -: standard output takes the circuit alone, not "
              << (parts ? "the parts list" : "--export -") << " too\n";
    return platform::kUsageStatus;
  }
  auto outcome = designer::designRequested(request, files);
  if (!outcome.design) {
    std::cerr << "vantorex design: " << outcome.design.error() << "\n";
    // The status separates a request at fault from a table that could not be read, so it is passed
    // on as it came.
    return outcome.failureStatus;
  }
  // A reference into `outcome`, which therefore has to stay alive until the parts list at the end.
  const designer::DesignModel& ideal = outcome.design.value();
  // With a series, what is exported and drawn is the design of the parts that can be bought.
  std::optional<designer::SnappedDesign> snapped;
  // The coil wire must be added before the deviation is worked out, as coilLevelDeviation measures
  // the snapped design with its coils' resistance. Without a series the coil figure is not looked
  // at, which matches --coil-resistance needing --series.
  if (series) {
    snapped = designer::snapDesign(ideal, *series);
    if (coilOhmPerMillihenry) {
      designer::addCoilResistance(*snapped, *coilOhmPerMillihenry);
      snapped->deviation = designer::coilLevelDeviation(ideal, *snapped);
    } else {
      snapped->deviation = designer::designLevelDeviation(ideal, snapped->chosen);
    }
  }
  // From here on `model` is what gets exported and drawn, while the parts list still starts from
  // `ideal`.
  const designer::DesignModel& model = snapped ? snapped->chosen : ideal;
  // The outputs are written one after another and the first failure ends the command. If the plot
  // fails, the exported file is already in place, and the schematic, the circuit and the parts
  // list are not written.
  if (!exportTarget.empty()) {
    const std::string text = designer::exportText(model);
    if (exportTarget == "-") {
      std::cout << text << std::flush;
    } else if (auto written =
                   files.replaceFile(exportTarget, text, platform::FileRole::kNamedStream);
               !written) {
      std::cerr << "vantorex design: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }
  // The report style draws a chart in the chosen format and size, and is handed standard output
  // for "-". The other style draws the screen as a PNG, and only there does the adapter count.
  if (!plot.target.empty() && picture.style == platform::PlotStyle::kReport) {
    if (auto written = designer::writeDesignReport(model, plot.target, picture.format, picture.size,
                                                   files, std::cout);
        !written) {
      std::cerr << "vantorex design: --plot: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  } else if (!plot.target.empty()) {
    if (auto written = designer::writeDesignResponsePng(model, adapterClass, plot.target, files);
        !written) {
      std::cerr << "vantorex design: --plot: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }
  // designRequested has already accepted this text, so strtof meets no malformed number. Two ways
  // refuse --higher, which leaves 0 for them.
  const float typed = request.higher ? std::strtof(request.higher->c_str(), nullptr) : 0.0f;
  if (!schematicTarget.empty()) {
    const platform::Status written = writeSchematic(model, schematicTarget, typed, files);
    if (!written) {
      std::cerr << "vantorex design: --schematic: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }
  if (!netlistTarget.empty()) {
    if (const platform::Status written = writeNetlist(model, netlistTarget, files); !written) {
      std::cerr << "vantorex design: --netlist: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }
  // Comes last, so with "--export -" and --parts the model text precedes the list on standard
  // output. The null pointer tells partsListText that no series was chosen.
  if (printsParts)
    std::cout << designer::partsListText(ideal, typed, snapped ? &*snapped : nullptr);
  return platform::kDoneStatus;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"VANTOREX, the passive crossover designer", "vantorex"};
  app.set_version_flag("--version", "vantorex " ZENTRA_VERSION);

  // CLI11 keeps references to the variables bound below and fills them during the parse, so they
  // must outlive it and hold only their defaults before it.
  designer::DesignRequest request;
  std::string exportTarget;
  bool parts = false;
  PlotRequest plot;
  CLI::App* design = app.add_subcommand(
      "design", "Compute a crossover and print its parts list or write it for ZENTRA");
  // The design's numbers are bound as text, so that designRequested judges their form and range
  // and can quote them as typed.
  design->add_option("--ways", request.ways, "Number of ways: 2 or 3")->required();
  design->add_option("--order", request.order, "Filter order 1..4 (6 to 24 dB per octave)")
      ->required();
  // Not marked as required: whether this one or --lower and --higher must be given depends on
  // --ways, and designRequested decides that.
  design->add_option("--frequency", request.frequency, "Two ways: crossover frequency, Hz");
  design->add_option("--lower", request.lower, "Three ways: lower crossover frequency, Hz");
  design->add_option("--higher", request.higher, "Three ways: higher crossover frequency, Hz");
  design
      ->add_option("--impedance", request.impedances,
                   "Driver impedances in ohms: low,high (two ways) or low,mid,high (three ways)")
      ->required();
  design->add_flag("--absorb", request.absorb,
                   "Three ways: absorb the band-pass gain with a resistor before the mid driver");
  design
      ->add_option("--family", request.family,
                   "Alignment family: apc or lr (Linkwitz-Riley at two-way orders 2 and 4: the "
                   "outputs add up flat, each 6 dB down at the crossover), cpc or butterworth "
                   "(Butterworth there: the powers add up flat, each 3 dB down); two-way orders 1 "
                   "and 3 are alike in both")
      ->capture_default_str();
  // Bound to an optional, so that leaving it out differs from an empty text: the first means N for
  // each driver, the second is refused.
  design->add_option("--polarity", request.polarity,
                     "Y (inverted) or N for each driver: low,high or low,mid,high, as NN or NYN");
  design->add_option("--description", request.descriptions,
                     "Driver descriptions: low, high or low, mid, high; no commas");
  design
      ->add_option("--export", exportTarget,
                   "Write the design as a ZENTRA model file to FILE, or - for standard output")
      ->check(platform::nonEmptyPath());
  design->add_flag("--parts", parts,
                   "Print the parts list (the default without --export, --plot and --schematic)");
  design
      ->add_option("--plot", plot.target,
                   "Draw the response curve screen of the design as a PNG to FILE, or a chart "
                   "of the sum and each section as FILE.svg or FILE.pdf; - for standard output")
      ->check(platform::nonEmptyPath());
  platform::addPictureOptions(*design, plot.picture);
  design->add_option("--adapter", plot.adapter,
                     "With --plot: the display whose plot mode is drawn, vga (default), ega, "
                     "cga or hercules");
  std::string schematicTarget;
  design
      ->add_option("--schematic", schematicTarget,
                   "Draw each section as a schematic beside its parts list to FILE.svg, FILE.pdf "
                   "or FILE.png (the name's ending decides), or - for SVG on standard output")
      ->check(CLI::Validator(
          [](const std::string& path) {
            // A validator accepts by returning an empty string and refuses by returning the
            // message. writeSchematic relies on this test when it dereferences the format.
            return path == "-" || platform::pictureFormatOf(path)
                       ? std::string()
                       : "name a .svg, .pdf or .png file, or - for standard output";
          },
          "FILE", "picture name"));
  std::string netlistTarget;
  design
      ->add_option("--netlist", netlistTarget,
                   "Write the sections as a SPICE circuit with an AC analysis to FILE, or - for "
                   "standard output")
      ->check(platform::nonEmptyPath());
  std::string seriesName;
  // Kept so that --coil-resistance can name it in needs(), which makes the parser refuse that
  // option without --series.
  CLI::Option* seriesOption =
      design
          ->add_option(
              "--series", seriesName,
              "Round every part to a standard series, E6, E12 or E24: the parts list shows "
              "both values and the largest deviation of the rounded design from the ideal")
          ->check(CLI::IsMember({"E6", "E12", "E24"}, CLI::ignore_case));
  std::string coilResistance;
  design
      ->add_option("--coil-resistance", coilResistance,
                   "With --series: the coils' wire in series, OHM_PER_MH times each chosen coil's "
                   "mH, in the parts list and the deviation")
      ->type_name("OHM_PER_MH")
      ->needs(seriesOption)
      ->check(CLI::Validator(
          [](const std::string& text) {
            // A scratch value: only the message counts here, and coilOhmPerMillihenry reads the
            // figure again after the parse.
            network::CoilWire wire;
            return network::addCoilWire(text, false, wire);
          },
          "", "coil resistance"));
  std::string tables;
  design->add_option("--tables", tables,
                     "Directory of the alignment tables (default: the current directory, then "
                     "the installation's share folder)");

  // Unlike the design's entries, these are bound as numbers, so CLI11 converts them and the
  // positiveNumber check guards them.
  double zobelReOhms = 0, zobelLeMillihenries = 0;
  CLI::App* zobel = app.add_subcommand(
      "zobel", "Print the Zobel network that makes a voice coil's impedance resistive");
  zobel->add_option("--re", zobelReOhms, "Voice coil resistance, ohms")
      ->required()
      ->check(platform::positiveNumber());
  zobel->add_option("--le", zobelLeMillihenries, "Voice coil inductance, mH")
      ->required()
      ->check(platform::positiveNumber());
  // Four of its fields are filled by options that are all required. There is no option for the
  // inductance, which the notch does not use.
  network::ThieleSmall notchDriver;
  CLI::App* notch = app.add_subcommand(
      "notch", "Print the series RLC that flattens a driver's impedance peak at resonance");
  notch->add_option("--fs", notchDriver.fsHz, "Resonance frequency, Hz")
      ->required()
      ->check(platform::positiveNumber());
  notch->add_option("--qms", notchDriver.qms, "Mechanical Q at resonance")
      ->required()
      ->check(platform::positiveNumber());
  notch->add_option("--qes", notchDriver.qes, "Electrical Q at resonance")
      ->required()
      ->check(platform::positiveNumber());
  notch->add_option("--re", notchDriver.reOhms, "Voice coil resistance, ohms")
      ->required()
      ->check(platform::positiveNumber());

  platform::SessionOptions session;
  platform::addSessionOptions(app, session);

  // A value means that the run ends here with that status, before any command is started.
  if (auto ended = platform::parseCommandLine(app, argc, argv)) return *ended;
  int status = 0;
  // A subcommand converts to true when it was named on the command line.
  if (*design) {
    // A directory given with --tables replaces the whole default list, so neither the current
    // directory nor the share folders are searched then.
    request.tableDirectories =
        tables.empty() ? designer::defaultTableDirectories(platform::runningExecutable())
                       : std::vector<std::filesystem::path>{tables};
    status = runDesign(request, exportTarget, parts, plot, schematicTarget, netlistTarget,
                       network::seriesNamed(seriesName), coilOhmPerMillihenry(coilResistance),
                       platform::hostFiles());
  } else if (*zobel || *notch) {
    // The inductance is typed in millihenries and zobelReport takes henries: 0.5 becomes 0.0005.
    const auto report = *zobel ? designer::zobelReport(zobelReOhms, zobelLeMillihenries / 1000)
                               : designer::notchReport(notchDriver);
    if (report) {
      std::cout << report.value();
    } else {
      std::cerr << "vantorex: " << report.error() << "\n";
      status = platform::kFailedStatus;
    }
  } else {
    // The same list serves twice, for entering the workspace and for finding the tables
    // afterwards.
    const std::vector<std::filesystem::path> shares =
        platform::installedShareDirectories(platform::runningExecutable());
    if (!platform::enterWorkspace(session, shares)) return platform::kFailedStatus;
    // The workspace's own tables, else the installation's.
    std::filesystem::path tableDirectory = ".";
    std::error_code error;
    // The bare name is looked up in the current directory, so this test must follow
    // enterWorkspace. With the error code, a failed lookup counts as absent instead of throwing.
    // If no share has the file either, the directory stays ".".
    if (!std::filesystem::exists("TSGPP.DTA", error))
      for (const std::filesystem::path& share : shares)
        if (std::filesystem::exists(share / "TSGPP.DTA", error)) {
          tableDirectory = share;
          break;
        }
    // The Designer is built inside the callback because runSession supplies the screen and the
    // services it needs. Its table directory has to be set before runDesigner starts.
    status = platform::runSession(
        session, [&tableDirectory](platform::Screen& screen, platform::Services& services) {
          designer::Designer designer(screen, services);
          designer.tableDirectory = tableDirectory;
          return designer::runDesigner(designer);
        });
  }
  // Stands after the last write, so it is called once the reports, lists and circuits have gone to
  // standard output.
  return platform::finishOutput("vantorex", status);
}
