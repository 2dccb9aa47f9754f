/*
 * Exports finished designs as text and checks the bytes, the file handling and what the modeler
 * makes of the result. twoWayOrder1 and threeWay build the designs, and lines cuts the text apart
 * for tests that find values by position. exportText yields the text alone; exportDesign writes it
 * below the current directory, so its tests first enter a temporary one through InDirectory. Other
 * tests load the text into a SpeakerModel and compare drivers, networks and the summed curve with
 * the design they came from.
 */
#include "designer/model/export_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "designer/model/three_way.h"
#include "designer/model/two_way.h"
#include "designer/plot/design_response.h"
#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_engine.h"
#include "modeler/engine/system_response.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using test_support::InDirectory;
using test_support::TempDir;

// startNewDesign has to come first, since it clears the driver slots and sets the count to 0;
// designTwoWay comes last, once the entries it works from are in place. The descriptions are 52
// blanks, the width the expected text has.
DesignModel twoWayOrder1() {
  DesignModel design;
  startNewDesign(design);
  design.driverCount = 2;
  design.order = 1;
  design.crossoverFrequencyHz = 1000;
  design.lpImpedance = design.hpImpedance = 8;
  for (int i = 1; i <= 2; ++i) {
    design.drivers[i].description = std::string(52, ' ');
    design.drivers[i].polarity = "N";
    design.drivers[i].sensitivityDb = 90;
  }
  designTwoWay(design);
  return design;
}

// The family and the gain absorption are set after startNewDesign, which would put them back to
// kApc and 0. Slot 3 is the mid, after the woofer and the tweeter, and it alone has the polarity
// "Y", so a record written in the wrong place shows.
DesignModel threeWay(int order, TopologyFamily family, bool absorb) {
  DesignModel design;
  startNewDesign(design);
  design.driverCount = 3;
  design.family = family;
  design.order = static_cast<int16_t>(order);
  design.lowerFrequencyHz = 300;
  design.higherFrequencyHz = 3000;
  design.lowImpedance = 6;
  design.midImpedance = 8;
  design.highImpedance = 4;
  design.absorbGain = absorb ? 1 : 0;
  const char* names[] = {"", "Woofer 8in", "Dome tweeter", "Mid 4in"};
  for (int i = 1; i <= 3; ++i) {
    // Pads the name to 52 characters: "Mid 4in" has 7 and gets 45 blanks.
    design.drivers[i].description = names[i] + std::string(52 - std::string(names[i]).size(), ' ');
    design.drivers[i].polarity = i == 3 ? "Y" : "N";
    design.drivers[i].sensitivityDb = 90;
  }
  // designThreeWay can also end with something other than a finished design, so both its success
  // and kDesigned are asked for.
  auto outcome = designThreeWay(design, platform::hostFiles(),
                                {false, std::filesystem::path(ZENTRA_SOURCE_DIR) / "share"});
  EXPECT_TRUE(outcome.ok() && outcome.value().next == ThreeWayNext::kDesigned);
  return design;
}

// Splits at CR LF and drops the line ends. Text after the last CR LF would leave start short of
// the size and fail the check; a text without any CR LF gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0, end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return out;
}

TEST(ExportDesign, TwoWayOrderOneByteForByte) {
  // Worked by hand in 32-bit float at 7 digits: L = 8 / (6.28318 x 1000), C = 0.1591551 /
  // (1000 x 8); the lines as the model file's record layout and number text form give them.
  const std::string blanks(52, ' ');
  // A record ends with -1 after its values. Choice 2 is the first-order low-pass, followed by its
  // 8 ohm load and the coil; the second record has choice 3 and the capacitor.
  const std::string driver1 =
      " 0 \r\n 0 \r\nN\r\n 90 \r\n 0             0 \r\n 2 \r\n 8 \r\n"
      " 1.273241E-03 \r\n-1 \r\n";
  const std::string driver2 =
      " 0 \r\n 0 \r\nN\r\n 90 \r\n 0             0 \r\n 3 \r\n 8 \r\n"
      " 1.989439E-05 \r\n-1 \r\n";
  // After the records come the two driver descriptions, the model description, and Ra and the
  // absorbed gain to two decimals, both 0 for a two-way design.
  EXPECT_EQ(exportText(twoWayOrder1()), " 2 \r\n" + driver1 + driver2 + blanks + "\r\n" + blanks +
                                            "\r\nNo description\r\n 0.00\r\n 0.00\r\n");
}

TEST(ExportDesign, ThreeWayOrderFourLayout) {
  const DesignModel design = threeWay(4, TopologyFamily::kCpc, true);
  const auto file = lines(exportText(design));
  // Count, three records (5 fixed lines, choice, values, terminator), 3 descriptions, 3 more.
  ASSERT_EQ(file.size(), 1u + (6 + 5 + 1) * 2 + (6 + 9 + 1) + 3 + 3);
  EXPECT_EQ(file[0], " 3 ");
  // Index of the record's first line. With 5, 5 and 9 values the records start at 1, 13 and 25,
  // and the loop leaves it at 41, the first description; the file has 47 lines.
  std::size_t at = 1;
  for (int slot = 1; slot <= 3; ++slot) {
    // The absorbed mid carries its lowered sensitivity; 90 - 1.596 dB (three_way_gains.py).
    if (slot == 3) {
      // Checked twice: the text must match the stored value in number form, and that value must be
      // the one worked out separately.
      EXPECT_EQ(file[at + 3], numtext::formatNumber(design.drivers[3].sensitivityDb));
      EXPECT_NEAR(numtext::leadingNumber(file[at + 3]), 90 - 1.596, 0.001);
    } else {
      EXPECT_EQ(file[at + 3], " 90 ") << slot;
    }
    EXPECT_EQ(file[at + 4].size(), 17u);
    EXPECT_EQ(file[at + 5], slot == 3 ? " 13 " : slot == 1 ? " 11 " : " 12 ");
    // The load comes first, then the parts: 1 + 4 for the low-pass and the high-pass, 1 + 8 for
    // the band-pass.
    const int values = slot == 3 ? 9 : 5;
    EXPECT_EQ(file[at + 6 + values], "-1 ") << slot;
    EXPECT_EQ(file[at + 2], slot == 3 ? "Y" : "N");
    at += 6 + values + 1;
  }
  EXPECT_EQ(file[at], "Woofer 8in" + std::string(42, ' '));
  EXPECT_EQ(file[at + 2], "Mid 4in" + std::string(45, ' '));
  EXPECT_EQ(file[at + 3], "No description");
  EXPECT_EQ(file[at + 4], formatTwoDecimals(design.attenuationResistance));
  EXPECT_EQ(file[at + 5], " 1.60");  // 1.596 dB: order 4 CPC at r = 10, three_way_gains.py
}

// The band-pass k0 is RM + Ra already: the mid is lowered by the gain it absorbs, and stays 90
// when nothing is absorbed. Order 1 APC at 300/3000 Hz on 8 ohms: G = 11/9, 1.743 dB.
TEST(ExportDesign, AbsorbedMidExportsItsLoweredSensitivity) {
  struct Case {
    int order;
    TopologyFamily family;
    bool absorb;
  };
  const Case cases[] = {{1, TopologyFamily::kApc, true},  {1, TopologyFamily::kApc, false},
                        {2, TopologyFamily::kCpc, true},  {3, TopologyFamily::kCpc, true},
                        {3, TopologyFamily::kCpc, false}, {4, TopologyFamily::kApc, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + " " + std::string(familyName(c.family)) +
                 (c.absorb ? " absorbed" : " not absorbed"));
    const DesignModel design = threeWay(c.order, c.family, c.absorb);
    const auto file = lines(exportText(design));
    // The mid record follows the count and the two five-value records of orders 1..4.
    const std::size_t records = 1 + 2 * (6 + static_cast<std::size_t>(c.order) + 1 + 1);
    // For order 1 the mid record starts at 1 + 2 x 9 = 19, and its sensitivity is the fourth line,
    // index 22.
    ASSERT_GT(file.size(), records + 3);
    const std::string& line = file[records + 3];
    if (!c.absorb) {
      EXPECT_EQ(line, " 90 ");
      continue;
    }
    EXPECT_NEAR(numtext::leadingNumber(line), 90 - design.bandpassGainDb, 1e-4) << line;
    // Without this a gain of 0 would pass the check above although nothing had been absorbed.
    EXPECT_LT(numtext::leadingNumber(line), 90) << line;
    EXPECT_EQ(line.front(), ' ');
    EXPECT_EQ(line.back(), ' ');
  }
  // The worked case, its number on the line as the number text form writes it.
  const auto file = lines(exportText(threeWay(1, TopologyFamily::kApc, true)));
  // Index 22 again, the mid's sensitivity in an order 1 file.
  EXPECT_NEAR(numtext::leadingNumber(file[1 + 2 * 9 + 3]), 90 - 1.743, 0.001);
}

// Rounding may carry into a sixth character: 99.996 becomes "100.00" and is not cut to the width.
TEST(ExportDesign, TwoDecimalForm) {
  struct Case {
    float value;
    const char* text;
  };
  // Worked by hand: the 32-bit value to two decimals, right-aligned in five characters at least;
  // a tiny negative is " 0.00", never "-0.00".
  const Case cases[] = {{0, " 0.00"},       {1.778f, " 1.78"},   {1.743f, " 1.74"},
                        {-1.5f, "-1.50"},   {99.994f, "99.99"},  {-9.994f, "-9.99"},
                        {-0.001f, " 0.00"}, {99.996f, "100.00"}, {123.456f, "123.46"},
                        {-12.5f, "-12.50"}};
  for (const Case& c : cases) EXPECT_EQ(formatTwoDecimals(c.value), c.text) << c.value;
}

// Covers three states of the current directory: no XFILES, a plain file of that name, and a real
// directory. The first two count as success with nothing written or changed; only the third gets
// the export.
TEST(ExportDesign, WritesPassiveTmpOnlyIntoAnXfilesDirectory) {
  const DesignModel design = twoWayOrder1();
  TempDir none;
  {
    // The export goes by the current directory, so the block keeps the change of directory to this
    // one call.
    InDirectory here(none.path());
    EXPECT_TRUE(exportDesign(design, platform::hostFiles()).ok());
  }
  EXPECT_TRUE(std::filesystem::is_empty(none.path()));

  TempDir asFile;
  asFile.write("XFILES", "not a directory");
  {
    InDirectory here(asFile.path());
    EXPECT_TRUE(exportDesign(design, platform::hostFiles()).ok());
  }
  EXPECT_EQ(asFile.read("XFILES"), "not a directory");

  TempDir dir;
  std::filesystem::create_directory(dir.path() / "XFILES");
  // Longer than the new text, so an export that overwrote it in place without shortening it would
  // leave a tail and fail the comparison.
  dir.write("XFILES/PASSIVE.TMP",
            "an earlier export that is longer than the new one" + std::string(2000, '.'));
  {
    InDirectory here(dir.path());
    ASSERT_TRUE(exportDesign(design, platform::hostFiles()).ok());
  }
  EXPECT_EQ(dir.read("XFILES/PASSIVE.TMP"), exportText(design));
  // Counts the entries because a replacement made through a temporary file could leave that file
  // beside the real one.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir.path() / "XFILES"))
    ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

TEST(ExportDesign, AnExportThatCannotBeWrittenIsReported) {
  const DesignModel design = twoWayOrder1();
  TempDir dir;
  // A directory in the file's place cannot be replaced, not even by root.
  std::filesystem::create_directories(dir.path() / "XFILES" / "PASSIVE.TMP" / "inside");
  {
    InDirectory here(dir.path());
    auto status = exportDesign(design, platform::hostFiles());
    ASSERT_FALSE(status.ok());
    // The message names the file with a backslash, whatever separator the host uses.
    EXPECT_EQ(status.error(), "XFILES\\PASSIVE.TMP: cannot write (Is a directory)");
  }
  // The failed export must leave what stood in its place, contents included.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "XFILES" / "PASSIVE.TMP" / "inside"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir.path() / "XFILES"))
    ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

// The host's files, except that every replace fails as a full disk would.
class FullDisk : public platform::FileLayer {
 public:
  // Reading, removing and listing still reach the host, so the export can find the real XFILES
  // directory and fails only at the replacement.
  platform::Result<std::string> readFile(const std::string& name, std::size_t maxBytes,
                                         platform::FileRole role) override {
    return platform::hostFiles().readFile(name, maxBytes, role);
  }
  platform::Status replaceFile(const std::string& name, std::string_view,
                               platform::FileRole) override {
    // Counted before failing, so the test can tell that the export came through this layer and did
    // not try again.
    ++replaces;
    return platform::failure(name + ": cannot write (No space left on device)");
  }
  platform::Status removeFile(const std::string& name) override {
    return platform::hostFiles().removeFile(name);
  }
  platform::Result<std::vector<platform::HostEntry>> listDirectory(
      const std::string& name) override {
    return platform::hostFiles().listDirectory(name);
  }
  int replaces = 0;
};

TEST(ExportDesign, GoesThroughTheFileLayerItIsGiven) {
  const DesignModel design = twoWayOrder1();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "XFILES");
  InDirectory here(dir.path());
  FullDisk full;
  auto status = exportDesign(design, full);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "XFILES\\PASSIVE.TMP: cannot write (No space left on device)");
  EXPECT_EQ(full.replaces, 1);
  // An empty directory shows that no file was written past the given layer.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "XFILES"));
}

// A workspace copied from a case-insensitive disk may hold xfiles, or xfiles/passive.tmp.
TEST(ExportDesign, WritesIntoXfilesWhateverItsCase) {
  const DesignModel design = twoWayOrder1();
  // The directory is used under the spelling it has on disk. An existing export keeps its own
  // spelling too; only a new file is named PASSIVE.TMP.
  const struct {
    const char* directory;
    const char* existing;  // a file already there, or nullptr
    const char* written;
  } cases[] = {
      {"xfiles", nullptr, "xfiles/PASSIVE.TMP"},
      {"Xfiles", nullptr, "Xfiles/PASSIVE.TMP"},
      {"xfiles", "passive.tmp", "xfiles/passive.tmp"},
      {"xfiles", "Passive.Tmp", "xfiles/Passive.Tmp"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.directory) + " " + (c.existing ? c.existing : "-");
    TempDir dir;
    std::filesystem::create_directory(dir.path() / c.directory);
    if (c.existing) dir.write(std::string(c.directory) + "/" + c.existing, "an earlier export");
    {
      InDirectory here(dir.path());
      auto status = exportDesign(design, platform::hostFiles());
      EXPECT_TRUE(status.ok()) << what << ": " << (status.ok() ? "" : status.error());
    }
    EXPECT_EQ(dir.read(c.written), exportText(design)) << what;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / c.directory))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 1u) << what << ": one file, no second case variant, no temporary";
  }
}

// The modeler reads every export into the designer's drivers and networks.
TEST(ExportDesign, LoadsIntoTheModeler) {
  // Nine designs: the two-way one, then four orders in two families. Orders 1 and 3 absorb the
  // gain and orders 2 and 4 do not, so both forms of the mid record are loaded.
  std::vector<DesignModel> designs = {twoWayOrder1()};
  for (int order = 1; order <= 4; ++order)
    for (TopologyFamily family : {TopologyFamily::kApc, TopologyFamily::kCpc})
      designs.push_back(threeWay(order, family, order % 2 == 1));
  for (const DesignModel& design : designs) {
    SCOPED_TRACE(std::to_string(design.driverCount) + " ways order " +
                 std::to_string(design.order) + " " + std::string(familyName(design.family)));
    TempDir dir;
    dir.write("PASSIVE.TMP", exportText(design));
    modeler::SpeakerModel model;
    // A value the file does not hold, so the later check proves that loading replaced it.
    model.description = "before";
    auto loaded = modeler::loadModelFile(model, (dir.path() / "PASSIVE.TMP").string(),
                                         "XFILES\\PASSIVE.TMP", platform::hostFiles());
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    if (!loaded.ok()) continue;
    EXPECT_EQ(model.driverCount, design.driverCount);
    // With a different count the slots would not correspond, so the comparison goes on to the next
    // design.
    if (model.driverCount != design.driverCount) continue;
    EXPECT_EQ(model.description, "No description");
    for (int i = 1; i <= design.driverCount; ++i) {
      const DesignDriver& source = design.drivers[i];
      const modeler::DriverParams& driver = model.drivers[i];
      EXPECT_EQ(driver.lowCornerHz, 0);
      EXPECT_EQ(driver.highCornerHz, 0);
      EXPECT_EQ(driver.stepFrequencyHz, 0);
      EXPECT_EQ(driver.depthInches, 0);
      // Ra is 0 unless gain was absorbed, so it tells whether the mid's sensitivity was lowered;
      // otherwise the driver must still have the 90 it was given.
      const bool absorbedMid = i == 3 && design.attenuationResistance != 0;
      EXPECT_NEAR(driver.sensitivityDb, absorbedMid ? source.sensitivityDb : 90, 1e-4);
      EXPECT_EQ(driver.polarity, source.polarity);
      EXPECT_EQ(driver.crossoverChoice, source.crossoverChoice);
      // The modeler drops the padding blanks. For a description of blanks only, find_last_not_of
      // gives npos, and npos + 1 wraps to 0, so the expected text is empty.
      const auto trimmed =
          source.description.substr(0, source.description.find_last_not_of(' ') + 1);
      EXPECT_EQ(driver.description, trimmed);
      // The tolerance is relative because coils and capacitors are far smaller than the loads.
      // Seven digits of text are off by at most 5 parts in 10 million, which is inside it.
      for (int k = 0; k < source.componentCount(); ++k)
        EXPECT_NEAR(driver.components[k], source.components[k], 1e-6 * source.components[k]) << k;
      // The -1 that ends the record's values is kept after the last component.
      EXPECT_LT(driver.components[source.componentCount()], 0);
    }
  }
}

// An exported design is what the designer drew: the modeler's engine, run on the exported model
// at the designer's own frequencies, gives the designer's curve within 0.01 dB (the drivers'
// common sensitivity aside), with gain absorption (the mid's lowered sensitivity) and without.
TEST(ExportDesign, TheModelerPlotsTheDesignersCurve) {
  for (bool absorb : {true, false})
    for (int order = 1; order <= 4; ++order)
      for (TopologyFamily family : {TopologyFamily::kApc, TopologyFamily::kCpc}) {
        SCOPED_TRACE("order " + std::to_string(order) + " " + std::string(familyName(family)) +
                     (absorb ? " absorbed" : ""));
        const DesignModel design = threeWay(order, family, absorb);
        TempDir dir;
        dir.write("PASSIVE.TMP", exportText(design));
        modeler::SpeakerModel model;
        auto loaded = modeler::loadModelFile(model, (dir.path() / "PASSIVE.TMP").string(),
                                             "XFILES\\PASSIVE.TMP", platform::hostFiles());
        ASSERT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        const std::vector<ResponsePoint> points = designResponsePoints(design);
        ASSERT_FALSE(points.empty());
        float loudest = 0;
        for (const ResponsePoint& p : points) loudest = std::max(loudest, p.magnitude);
        std::vector<double> offsets;
        for (const ResponsePoint& p : points) {
          // A factor of 0.01 is 40 dB below the loudest point.
          if (p.magnitude < loudest * 0.01f) continue;  // deep nulls say nothing here
          // Starts afresh at each frequency; the drivers' responses are added into it one by one.
          modeler::SystemResponse sum;
          for (int slot = 1; slot <= model.driverCount; ++slot)
            modeler::accumulateResponse(sum, modeler::evaluateDriver(model, slot, p.frequencyHz));
          // The modeler's level minus the designer's, in dB. Sensitivity makes this a constant
          // shift, so only its spread is judged below: offsets from 90.000 to 90.004 would pass
          // with 0.004.
          offsets.push_back(20 * std::log10(static_cast<double>(sum.magnitude)) -
                            20 * std::log10(static_cast<double>(p.magnitude)));
        }
        // Guards against a spread that is small only because hardly any points were left after the
        // nulls were dropped.
        ASSERT_GT(offsets.size(), 40u);
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        EXPECT_LT(*high - *low, 0.01) << "from " << *low << " to " << *high << " dB";
      }
}

// The built modeler shows an exported design with the designer's networks.
TEST(ExportDesign, ZentraShowReadsTheExport) {
  // The test needs the separate zentra program, so it is skipped where that has not been built.
  if (!std::filesystem::exists(test_support::builtProgram("zentra")))
    GTEST_SKIP() << "zentra is not built";
  TempDir dir;
  const DesignModel design = threeWay(2, TopologyFamily::kCpc, true);
  dir.write("PASSIVE.TMP", exportText(design));
  const test_support::ProgramRun run =
      test_support::runBuilt("zentra", {"show", (dir.path() / "PASSIVE.TMP").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Looks for the three network kinds, two driver names and the model description anywhere in the
  // output, so the layout of the listing may change.
  for (const char* text : {"2nd Order LOWPASS", "2nd Order HIGHPASS", "2nd Order BANDPASS",
                           "Woofer 8in", "Mid 4in", "No description"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
}

}  // namespace
}  // namespace designer
