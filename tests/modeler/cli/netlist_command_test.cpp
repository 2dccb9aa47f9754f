#include "modeler/cli/netlist_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_engine.h"
#include "modeler/engine/response_grid.h"
#include "network/ladder_elements.h"
#include "network/loaded_ladder.h"
#include "tests/network/ladder.h"
#include "tests/support/ngspice_run.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;

constexpr double kTwoPi = 2 * std::numbers::pi;

// A woofer, a midrange and a tweeter.
const network::ThieleSmall kCoils[] = {
    {6.2, 0.45e-3, 38, 3.1, 0.42},
    {5.4, 0.18e-3, 110, 2.6, 0.65},
    {4.7, 0.05e-3, 850, 1.9, 1.3},
};

// The voice coil computed here, apart from the program: Re + j w Le + (Res || Lces || Cmes) from
// the Thiele-Small parameters.
Complex coilImpedance(const network::ThieleSmall& coil, double w) {
  const double ws = kTwoPi * coil.fsHz;
  const double res = coil.reOhms * coil.qms / coil.qes;
  const double lces = coil.reOhms / (ws * coil.qes);
  const double cmes = coil.qes / (ws * coil.reOhms);
  const Complex motional = 1.0 / Complex(1 / res, w * cmes - 1 / (w * lces));
  return Complex(coil.reOhms, w * coil.leHenries) + motional;
}

SpeakerModel modelOf(const std::vector<int>& choices, std::mt19937& rng) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = static_cast<int16_t>(choices.size());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    DriverParams& d = model.drivers[i + 1];
    d.polarity = "N";
    d.crossoverChoice = static_cast<CrossoverChoice>(choices[i]);
    d.components = network::testing::randomComponents(choices[i], rng);
    prepareNetwork(d);
  }
  return model;
}

using test_support::AcDifferences;
using test_support::expectSameImpedance;
using test_support::expectSameTransfer;

// The circuit that `zentra netlist` writes for `model`, solved by ngspice, against the ladder
// solved in double (into k0 or the voice coil) and, for resistive loads, the float polynomial
// the engine evaluates: every driver's transfer and input impedance and the system's impedance,
// at every frequency of the analysis. Answers the number of rows.
std::size_t compareWithNgspice(const SpeakerModel& model, const ModelerSettings& settings,
                               const std::vector<ThieleSmallLoad>& coils, const fs::path& dir,
                               AcDifferences& worst) {
  const std::string netlist = modelNetlist(model, settings, coils, "TEST.MOD");
  std::vector<std::string> vectors = {"i(vsrc)"};
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    vectors.push_back("v(d" + std::to_string(slot) + "_load)");
    vectors.push_back("i(vin_d" + std::to_string(slot) + ")");
  }
  const test_support::AcRun run = test_support::runNgspiceAc(netlist, vectors, dir);
  EXPECT_EQ(run.failure, "") << netlist;
  // The engine's own grid evaluation of each driver as its network alone (0 dB, no corners, no
  // step, no depth), at the frequencies whose 6.28318 f is ngspice's 2 pi f.
  const std::size_t n = run.rows.size();
  std::vector<float> frequencies;
  for (const test_support::AcRow& row : run.rows)
    frequencies.push_back(static_cast<float>(row.frequencyHz * kTwoPi / 6.28318));
  std::vector<std::vector<float>> magnitudes(model.driverCount + 1, std::vector<float>(n)),
      phases = magnitudes;
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    DriverParams network = model.drivers[slot];
    network.sensitivityDb = 0;
    network.lowCornerHz = network.highCornerHz = network.stepFrequencyHz = 0;
    network.depthInches = 0;
    network.polarity = "N";
    evaluateDriverGrid(network, driverConstants(network), frequencies.data(), n,
                       magnitudes[slot].data(), phases[slot].data());
  }
  for (std::size_t i = 0; i < n; ++i) {
    const test_support::AcRow& row = run.rows[i];
    const double w = kTwoPi * row.frequencyHz;
    Complex systemAdmittance = 0;
    for (int slot = 1; slot <= model.driverCount; ++slot) {
      const DriverParams& d = model.drivers[slot];
      SCOPED_TRACE(::testing::Message() << "driver " << slot << " choice " << d.crossoverChoice
                                        << " at " << row.frequencyHz << " Hz");
      const ThieleSmallLoad* coil = nullptr;
      for (const ThieleSmallLoad& c : coils)
        if (c.slot == slot) coil = &c;
      const network::LadderSolution ours =
          coil ? network::solveLadder(d.crossoverChoice, d.components,
                                      coilImpedance(coil->driver, w), w)
               : network::solveLadder(d.crossoverChoice, d.components, w);
      const Complex transfer = row.values[2 * slot - 1];
      const Complex current = row.values[2 * slot];
      expectSameTransfer(ours.transfer, transfer, worst);
      if (!coil) {
        expectSameTransfer(network::testing::programResponse(d.polynomial, static_cast<float>(w)),
                           transfer, worst);
        // Below -190 dB the engine's floats near the bottom of their range.
        if (std::abs(transfer) > 3e-10)
          expectSameTransfer(std::polar(double(magnitudes[slot][i]), double(phases[slot][i])),
                             transfer, worst);
      }
      expectSameImpedance(ours.inputImpedance, 1.0 / current, worst);
      systemAdmittance += 1.0 / ours.inputImpedance;
    }
    // The source's current runs into its + node.
    expectSameImpedance(1.0 / systemAdmittance, -1.0 / row.values[0], worst);
  }
  return run.rows.size();
}

ModelerSettings highResolution() {
  ModelerSettings settings;
  settings.resolution = Resolution::kHigh;
  return settings;
}

// Every choice, twice in one circuit: into its resistor k0 and into a voice coil.
TEST(NetlistAgainstNgspice, EveryChoiceIntoItsResistorAndAVoiceCoil) {
  if (!test_support::ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  const test_support::TempDir temp;
  std::mt19937 rng(2201);
  AcDifferences worst;
  const auto start = std::chrono::steady_clock::now();
  for (int choice = 1; choice <= 13; ++choice) {
    SpeakerModel model = modelOf({choice, choice}, rng);
    model.drivers[2].components = model.drivers[1].components;
    const ThieleSmallLoad coil{2, kCoils[choice % 3]};
    SCOPED_TRACE(::testing::Message() << "choice " << choice);
    EXPECT_GT(compareWithNgspice(model, highResolution(), {coil}, temp.path(), worst), 90u);
  }
  std::printf("13 circuits in %.2f s; worst level %.2g dB, phase %.2g degrees, impedance %.2g\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              worst.levelDb, worst.phaseDegrees, worst.impedance);
}

// Nine drivers on the one source, three of them into voice coils, one without network; the
// analysis spans the grid
// at least as densely as the grid for each resolution.
TEST(NetlistAgainstNgspice, NineDriverModel) {
  if (!test_support::ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  const test_support::TempDir temp;
  std::mt19937 rng(909);
  // Driver 8 has no network: its voice coil hangs on the source.
  const SpeakerModel model = modelOf({13, 11, 12, 10, 1, 7, 5, 0, 4}, rng);
  std::vector<ThieleSmallLoad> coils;
  for (int slot : {2, 5, 8}) coils.push_back({slot, kCoils[slot % 3]});
  AcDifferences worst;
  for (Resolution resolution : {Resolution::kLow, Resolution::kHigh}) {
    ModelerSettings settings;
    settings.resolution = resolution;
    std::vector<float> grid;
    computeResponseCurve(model, settings, [&](int, float f, float, float) { grid.push_back(f); });
    const network::AcSweep sweep = modelSweep(settings);
    SCOPED_TRACE(::testing::Message() << resolutionLabel(resolution));
    EXPECT_FLOAT_EQ(sweep.startHz, grid.front());
    EXPECT_FLOAT_EQ(sweep.stopHz, grid.back());
    // The analysis's step is no coarser than the grid's.
    EXPECT_LE(std::pow(10.0, 1.0 / sweep.pointsPerDecade), resolutionStep(resolution));
    const std::size_t rows = compareWithNgspice(model, settings, coils, temp.path(), worst);
    EXPECT_GE(rows, grid.size());
  }
  std::printf("worst level %.2g dB, phase %.2g degrees, impedance %.2g\n", worst.levelDb,
              worst.phaseDegrees, worst.impedance);
}

// The circuit's element lines: name -> the two nodes and the value.
struct ElementLine {
  std::string from, to, value;
};

std::map<std::string, ElementLine> elementsOf(const std::string& netlist) {
  std::map<std::string, ElementLine> elements;
  std::istringstream lines(netlist);
  std::string line;
  std::getline(lines, line);  // the title
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '*' || line[0] == '.') continue;
    std::istringstream fields(line);
    std::string name;
    ElementLine e;
    fields >> name >> e.from >> e.to;
    std::getline(fields >> std::ws, e.value);
    EXPECT_EQ(elements.count(name), 0u) << name << " twice";
    elements[name] = e;
  }
  return elements;
}

// Every part of every driver is in the circuit under its kind, k and driver, with the value the
// model holds (read back as the same float); the voice coils' parts from their parameters; the
// nodes say which driver they belong to.
TEST(Netlist, NamesEveryPartWithItsValue) {
  std::mt19937 rng(22);
  SpeakerModel model = modelOf({1, 2, 3, 4, 5, 6, 7, 8, 13}, rng);
  model.driverCount = 9;
  const ThieleSmallLoad coil{4, kCoils[0]};
  const std::vector<ThieleSmallLoad> coils = {coil};
  const std::map<std::string, ElementLine> elements =
      elementsOf(modelNetlist(model, ModelerSettings{}, coils, "NINE.MOD"));
  std::size_t expected = 1;  // the source
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    const DriverParams& d = model.drivers[slot];
    const std::string driver = "_d" + std::to_string(slot);
    const int count = network::componentCountOf(d.crossoverChoice);
    expected += 1 + count;  // the ammeter, the parts, the load
    for (int k = slot == coil.slot ? 1 : 0; k < count; ++k) {
      const char letter = network::letterOf(network::elementOf(d.crossoverChoice, k).kind);
      const std::string name = letter + std::to_string(k) + driver;
      SCOPED_TRACE(name);
      ASSERT_EQ(elements.count(name), 1u);
      const ElementLine& e = elements.at(name);
      EXPECT_EQ(std::stof(e.value), d.components[k]) << e.value;
      for (const std::string& node : {e.from, e.to})
        EXPECT_TRUE(node == "0" || node.starts_with("d" + std::to_string(slot) + "_")) << node;
    }
    if (slot != coil.slot) {
      EXPECT_EQ(elements.at("R0" + driver).from, "d" + std::to_string(slot) + "_load");
    }
  }
  // Le, Res, Lces, Cmes in place of R0: four parts more.
  expected += 4;
  EXPECT_EQ(elements.size(), expected);
  const network::ThieleSmall& ts = coil.driver;
  const double ws = kTwoPi * ts.fsHz;
  const std::pair<const char*, double> coilParts[] = {
      {"Re_d4", ts.reOhms},
      {"Le_d4", ts.leHenries},
      {"Res_d4", ts.reOhms * ts.qms / ts.qes},
      {"Lces_d4", ts.reOhms / (ws * ts.qes)},
      {"Cmes_d4", ts.qes / (ws * ts.reOhms)},
  };
  for (const auto& [name, value] : coilParts) {
    ASSERT_EQ(elements.count(name), 1u) << name;
    EXPECT_NEAR(std::stod(elements.at(name).value) / value, 1, 1e-8) << name;
  }
  EXPECT_EQ(elements.at("Re_d4").from, "d4_load");
  EXPECT_EQ(elements.at("Vsrc").from, "in");
}

TEST(ThieleSmallOption, ReadsTheDriverAndFiveNumbers) {
  struct Case {
    const char* text;
    bool accepted;
    const char* message;  // part of the refusal
  };
  const Case cases[] = {
      {"1=6.2,0.45,38,3.1,0.42", true, ""},
      {"9=4,0,900,2,1.5e0", true, ""},  // a coil without inductance
      {"6.2,0.45,38,3.1,0.42", false, "N=RE,LE_MH,FS,QMS,QES"},
      {"0=6.2,0.45,38,3.1,0.42", false, "1 to 9"},
      {"10=6.2,0.45,38,3.1,0.42", false, "1 to 9"},
      {"x=6.2,0.45,38,3.1,0.42", false, "1 to 9"},
      {"1=6.2,0.45,38,3.1", false, "five numbers"},
      {"1=6.2,0.45,38,3.1,0.42,7", false, "five numbers"},
      {"1=6.2,,38,3.1,0.42", false, "LE_MH \"\" is not a number"},
      {"1=6.2,0.45,inf,3.1,0.42", false, "FS \"inf\" is not a number"},
      {"1= 6.2,0.45,38,3.1,0.42", false, "is not a number"},
      {"1=0,0.45,38,3.1,0.42", false, "RE must be above 0"},
      {"1=6.2,-0.45,38,3.1,0.42", false, "LE_MH must be 0 or more"},
      {"1=6.2,0.45,38,0,0.42", false, "QMS must be above 0"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseThieleSmallLoad(c.text);
    EXPECT_EQ(bool(parsed), c.accepted) << c.text;
    if (!parsed) {
      EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
    }
  }
  const ThieleSmallLoad load = parseThieleSmallLoad("3=6.2,0.45,38,3.1,0.42").value();
  EXPECT_EQ(load.slot, 3);
  EXPECT_EQ(load.driver.reOhms, 6.2);
  EXPECT_EQ(load.driver.leHenries, 0.45 / 1000);  // given in mH, as the screens give it
  EXPECT_EQ(load.driver.fsHz, 38);
  EXPECT_EQ(load.driver.qms, 3.1);
  EXPECT_EQ(load.driver.qes, 0.42);
}

const fs::path kSamples = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES";

// What the command refuses, with its status and the line it writes; nothing on standard output.
TEST(NetlistCommand, Refusals) {
  const test_support::TempDir temp;
  temp.write("EMPTY.MOD", " 0 \r\n");
  // Driver 1's series L (k1) of a first-order low-pass is 0.
  temp.write("ZERO.MOD",
             " 1 \r\n 0 \r\n 0 \r\nN\r\n 90 \r\n 0 \r\n 0 \r\n 2 \r\n 8 \r\n 0 \r\n-1 \r\n");
  struct Case {
    std::string model;
    std::vector<ThieleSmallLoad> loads;
    int status;
    std::string message;
  };
  const std::string threeWay = (kSamples / "THREEWAY.MOD").string();
  const Case cases[] = {
      {threeWay, {{4, kCoils[0]}}, 2, "--ts 4: " + threeWay + " has 3 drivers"},
      {threeWay, {{1, kCoils[0]}, {1, kCoils[1]}}, 2, "--ts 1: given twice"},
      {(temp.path() / "EMPTY.MOD").string(), {}, 1, "has no drivers"},
      {(temp.path() / "ZERO.MOD").string(), {}, 1, "driver 1: inductor L1_d1 is 0"},
      {(temp.path() / "NONE.MOD").string(), {}, 1, "NONE.MOD"},
  };
  for (const Case& c : cases) {
    NetlistRequest request;
    request.curve.modelFile = c.model;
    request.loads = c.loads;
    std::ostringstream out, err;
    EXPECT_EQ(runNetlist(request, platform::hostFiles(), out, err), c.status) << c.message;
    EXPECT_EQ(out.str(), "") << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

// The built program: the circuit to a file or to standard output, the same text; the grid
// options move the analysis; a malformed --ts is a usage mistake.
TEST(NetlistCommand, CommandLine) {
  const test_support::TempDir temp;
  const std::string model = (kSamples / "TWOWAY.MOD").string();
  const fs::path file = temp.path() / "two.cir";
  const test_support::ProgramRun written = test_support::runBuilt(
      "zentra", {"netlist", model, "-o", file.string(), "--ts", "2=5.6,0.05,900,1.9,1.3"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const test_support::ProgramRun shown =
      test_support::runBuilt("zentra", {"netlist", model, "--ts", "2=5.6,0.05,900,1.9,1.3"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, temp.read("two.cir"));
  EXPECT_NE(shown.out.find("\nRe_d2 d2_load d2_re 5.6\n"), std::string::npos) << shown.out;

  const test_support::ProgramRun ranged = test_support::runBuilt(
      "zentra", {"netlist", model, "--resolution", "med", "--range", "100", "10000"});
  EXPECT_EQ(ranged.status, 0) << ranged.err;
  ModelerSettings settings;
  settings.resolution = Resolution::kMed;
  ASSERT_TRUE(applyRange(settings, 100, 10000));
  const network::AcSweep sweep = modelSweep(settings);
  char line[96];
  std::snprintf(line, sizeof line, "\n.ac dec 14 %.9g %.9g\n", sweep.startHz, sweep.stopHz);
  EXPECT_NE(ranged.out.find(line), std::string::npos) << line << ranged.out;

  const test_support::ProgramRun bad =
      test_support::runBuilt("zentra", {"netlist", model, "--ts", "2=5.6,0.05,900"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("five numbers"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace modeler
