/*
 * Turns a set of design requests into netlists and checks them by part name and value, by solving
 * them with ngspice, and through the command-line program. designOf runs a request and yields the
 * design; curveSweep takes the frequency range from that design's response points, and
 * designNetlist writes the circuit for it. valuesOf reads a circuit back into a map for the tests
 * that look at parts. The ngspice test compares voltages and currents with solveLadder, which
 * works from the same component values.
 */
#include "designer/model/design_netlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "designer/cli/design_command.h"
#include "designer/model/parts_list.h"
#include "designer/plot/design_response.h"
#include "network/loaded_ladder.h"
#include "tests/support/ngspice_run.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using Complex = std::complex<double>;

// Handed to the request as its table directory; the build has to define ZENTRA_SOURCE_DIR as a
// string literal.
const std::filesystem::path kShare = std::filesystem::path(ZENTRA_SOURCE_DIR) / "share";

struct DesignCase {
  const char* ways;
  const char* order;
  bool absorb;
  const char* family;
};

// Both ways, every order, the band-pass with and without its Ra.
const DesignCase kDesigns[] = {
    {"2", "1", false, "apc"}, {"2", "2", false, "apc"}, {"2", "3", false, "cpc"},
    {"2", "4", false, "apc"}, {"3", "1", true, "apc"},  {"3", "2", true, "apc"},
    {"3", "2", false, "apc"}, {"3", "3", true, "apc"},  {"3", "4", false, "cpc"},
    {"3", "4", true, "apc"},
};

// Goes through runDesignRequest, as text entries, so the design is made from parsed input. Two
// ways take one frequency and two impedances; three ways take a lower and a higher frequency and
// three impedances.
DesignModel designOf(const DesignCase& c) {
  DesignRequest request;
  request.ways = c.ways;
  request.order = c.order;
  request.family = c.family;
  request.absorb = c.absorb;
  if (std::string(c.ways) == "2") {
    request.frequency = "2500";
    request.impedances = "8,6";
  } else {
    request.lower = "400";
    request.higher = "3000";
    request.impedances = "8,6,4";
  }
  request.tableDirectories = {kShare};
  auto design = runDesignRequest(request, platform::hostFiles());
  EXPECT_TRUE(design) << design.error();
  return design.value();
}

std::string caseName(const DesignCase& c) {
  return std::string(c.ways) + " ways, order " + c.order + ", " + c.family +
         (c.absorb ? ", absorbed" : "");
}

// Runs from the first to the last response point at the density that kResponseStep gives, so the
// circuit is solved over the range the designer plots.
network::AcSweep curveSweep(const DesignModel& design) {
  const std::vector<ResponsePoint> points = designResponsePoints(design);
  return {network::pointsPerDecadeOf(kResponseStep), points.front().frequencyHz,
          points.back().frequencyHz};
}

// name -> value, of every element line.
std::map<std::string, std::string> valuesOf(const std::string& netlist) {
  std::map<std::string, std::string> values;
  std::istringstream lines(netlist);
  std::string line, name, from, to, value;
  std::getline(lines, line);  // the title
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '*' || line[0] == '.') continue;
    // Only the first four fields are read; anything after the value on the line is ignored.
    std::istringstream(line) >> name >> from >> to >> value;
    // A name used twice keeps its last value only, so the map then holds fewer entries than the
    // test counts and the duplicate shows.
    values[name] = value;
  }
  return values;
}

// Every part the parts list names is in the circuit under that name with the value the design
// holds; Ra of 0 is no element, the parts list's other names are.
TEST(DesignNetlist, NamesEveryPartAsThePartsListDoes) {
  for (const DesignCase& c : kDesigns) {
    SCOPED_TRACE(caseName(c));
    const DesignModel design = designOf(c);
    const std::map<std::string, std::string> values =
        valuesOf(designNetlist(design, curveSweep(design)));
    std::size_t expected = 1;  // the source
    for (const PartsListSection& section : partsListSections(design)) {
      ++expected;  // the ammeter
      for (const PartsListEntry& part : section.parts) {
        SCOPED_TRACE(part.name);
        // k tells where the expected value comes from: above 0 it is a network part, 0 is Ra,
        // below 0 is the driver's own impedance. For slot 3 that impedance is midImpedance,
        // because components[0] there already includes Ra.
        const float value = part.k > 0          ? part.ideal
                            : part.k == 0       ? design.attenuationResistance
                            : section.slot == 3 ? design.midImpedance
                                                : design.drivers[section.slot].components[0];
        if (part.k == 0 && value == 0) {
          EXPECT_EQ(values.count(part.name), 0u);
          continue;
        }
        ++expected;
        ASSERT_EQ(values.count(part.name), 1u);
        // Compared exactly, so the netlist has to write enough digits for the text to read back as
        // the same float.
        EXPECT_EQ(std::stof(values.at(part.name)), value) << values.at(part.name);
      }
    }
    // Catches elements the parts list does not know, which the lookups by name above would miss.
    EXPECT_EQ(values.size(), expected);
  }
}

// Each design's circuit, solved by ngspice, against the ladder of each section in double: the
// driver's voltage (the band-pass's divided between Ra and its driver), each section's input
// impedance and the system's.
TEST(DesignNetlistAgainstNgspice, EveryWayAndOrder) {
  if (!test_support::ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  const test_support::TempDir temp;
  test_support::AcDifferences worst;
  for (const DesignCase& c : kDesigns) {
    SCOPED_TRACE(caseName(c));
    const DesignModel design = designOf(c);
    const network::AcSweep sweep = curveSweep(design);
    const std::vector<PartsListSection> sections = partsListSections(design);
    // The order fixes the indexes used below: 0 is the source current, and section i has its load
    // voltage at 1 + 2i and its ammeter current at 2 + 2i, so the second section uses 3 and 4.
    std::vector<std::string> vectors = {"i(vsrc)"};
    for (const PartsListSection& section : sections) {
      const std::string n = std::to_string(section.slot);
      vectors.push_back("v(d" + n + "_load)");
      vectors.push_back("i(vin_d" + n + ")");
    }
    const test_support::AcRun run =
        test_support::runNgspiceAc(designNetlist(design, sweep), vectors, temp.path());
    ASSERT_EQ(run.failure, "");
    EXPECT_NEAR(run.rows.front().frequencyHz, 13.248, 0.001);
    EXPECT_GE(run.rows.size(), designResponsePoints(design).size());
    for (const test_support::AcRow& row : run.rows) {
      const double w = 2 * std::numbers::pi * row.frequencyHz;
      // The sections hang in parallel on the source, so their admittances add up to that of the
      // system.
      Complex admittance = 0;
      for (std::size_t i = 0; i < sections.size(); ++i) {
        const DesignDriver& driver = design.drivers[sections[i].slot];
        SCOPED_TRACE(::testing::Message()
                     << "driver " << sections[i].slot << " at " << row.frequencyHz << " Hz");
        const network::LadderSolution ours =
            network::solveLadder(driver.crossoverChoice, driver.components, w);
        // The ladder's load for the band-pass is RM + Ra, but the circuit's load voltage is across
        // RM alone. With RM 8 and Ra 2 the driver gets 8 / 10 = 0.8 of it; with Ra 0 the share is
        // 1.
        const double share =
            sections[i].slot == 3 ? double(design.midImpedance) / driver.components[0] : 1.0;
        test_support::expectSameTransfer(ours.transfer * share, row.values[1 + 2 * i], worst);
        // The drive is taken as 1 V, so the impedance is the inverse of the current.
        test_support::expectSameImpedance(ours.inputImpedance, 1.0 / row.values[2 + 2 * i], worst);
        admittance += 1.0 / ours.inputImpedance;
      }
      // SPICE counts a source's current as flowing into its positive terminal, so a source that
      // delivers current reads negative; hence the minus sign.
      test_support::expectSameImpedance(1.0 / admittance, -1.0 / row.values[0], worst);
    }
  }
  std::printf("worst level %.2g dB, phase %.2g degrees, impedance %.2g\n", worst.levelDb,
              worst.phaseDegrees, worst.impedance);
}

// The command line: the circuit to a file or to standard output, of the rounded parts with
// --series; the parts list only when asked.
TEST(DesignNetlist, CommandLine) {
  const test_support::TempDir temp;
  const std::vector<std::string> design = {"design", "--ways",      "2",    "--order",
                                           "3",      "--frequency", "2500", "--impedance",
                                           "8,8",    "--series",    "E12"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = design;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return test_support::runBuilt("vantorex", arguments);
  };
  const std::string file = (temp.path() / "two.cir").string();
  const test_support::ProgramRun written = with({"--netlist", file});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const test_support::ProgramRun shown = with({"--netlist", "-"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  // The file and standard output must carry the same text.
  EXPECT_EQ(shown.out, temp.read("two.cir"));
  // Every part an E12 value: the circuit holds the rounded design.
  const std::map<std::string, std::string> values = valuesOf(shown.out);
  // The sources and the driver impedances Rw and Rt are not rounded to the series; the 8 ohms
  // asked for here is no E12 value.
  for (const auto& [name, value] : values)
    if (name != "Vsrc" && !name.starts_with("Vin") && name != "Rw" && name != "Rt") {
      const double v = std::stod(value);
      // Scales the value into 1 to 10: 4.7E-05 has a logarithm of about -4.33, its floor is -5,
      // and the mantissa is 4.7.
      const double mantissa = v / std::pow(10.0, std::floor(std::log10(v)));
      const double e12[] = {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
      bool standard = false;
      for (double s : e12) standard = standard || std::fabs(mantissa - s) < 1e-4;
      EXPECT_TRUE(standard) << name << " " << value;
    }
  const test_support::ProgramRun listed = with({"--netlist", file, "--parts"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("L3 = "), std::string::npos) << listed.out;
  // Circuit and parts list would both go to standard output, so the command refuses the pair with
  // status 2 and names the option.
  const test_support::ProgramRun both = with({"--netlist", "-", "--parts"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--netlist -"), std::string::npos) << both.err;
}

}  // namespace
}  // namespace designer
