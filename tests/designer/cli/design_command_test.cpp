/*
 * Checks the crossover design command at two levels. Most tests fill a DesignRequest with text
 * entries, pass it to runDesignRequest and look at the error or at the design it returns, often
 * through partsListText or exportText. The others run the built vantorex and check its status, its
 * two output streams and the files it leaves. Requests start from twoWayRequest or
 * threeWayRequest, and a case changes just what it is about. Three-way designs of order 3 read
 * TSGPP.DTA and those of order 4 FSGP.DTA, so where a run looks for tables is part of what is
 * tested.
 */
#include "designer/cli/design_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "designer/model/export_design.h"
#include "designer/model/parts_list.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using test_support::ProgramRun;
using test_support::TempDir;

// The source tree's share folder with the shipped alignment tables. Tests that expect 3150 Hz for
// 3060 rest on the rows of its TSGPP.DTA.
const std::filesystem::path kShare = std::filesystem::path(ZENTRA_SOURCE_DIR) / "share";

// The entries are text, as typed on a command line, so parsing and range checks run as well. The
// values matter beyond this function: the hand-worked L1 = 1.27 mH and C1 = 19.89 µF are for order
// 1, 1000 Hz and 8 ohms, and TheProgram repeats the same entries as arguments to compare the
// exports.
DesignRequest twoWayRequest() {
  DesignRequest request;
  request.ways = "2";
  request.order = "1";
  request.frequency = "1000";
  request.impedances = "8,8";
  return request;
}

// Order and frequencies are parameters because they are checked together: the allowed ratio of
// higher to lower depends on the order. `frequency` stays unset, as three ways refuse it.
DesignRequest threeWayRequest(const std::string& order, const std::string& lower,
                              const std::string& higher) {
  DesignRequest request;
  request.ways = "3";
  request.order = order;
  request.lower = lower;
  request.higher = higher;
  request.impedances = "8,8,8";
  // Named outright, so the result does not depend on the folder the test is started from.
  request.tableDirectories = {kShare};
  return request;
}

// Messages are compared whole, so a change of wording, of a range or of the option named in front
// has to be made here too.
TEST(DesignCommand, RefusedEntriesNameTheFieldAndItsRange) {
  struct Case {
    const char* what;
    DesignRequest request;
    std::string message;
  };
  // Changes a fresh copy of the valid request, so each row has one wrong entry and the message can
  // come from nothing else.
  auto two = [](auto change) {
    DesignRequest r = twoWayRequest();
    change(r);
    return r;
  };
  // The ratio rows sit at the limits: for order 1, 300 and 300 are equal; for order 2, 600 is
  // exactly twice 300 and must be more; for order 4, 9400 / 300 = 31.3 is just past 31.
  auto three = [](const char* order, const char* lower, const char* higher, auto change) {
    DesignRequest r = threeWayRequest(order, lower, higher);
    change(r);
    return r;
  };
  // For the rows whose order and frequencies are already what is wrong.
  auto same = [](DesignRequest&) {};
  // An empty folder. It is declared before the table and lives until the loop has run, because one
  // request searches it and the expected message holds its path.
  TempDir noTables;
  // The range applies to the number as typed, before rounding: 0.6 would round to 1, 4.4 to 4 and
  // 19.5 to 20, yet all three are refused. 2.5 ways lies within 2 to 3 but is not whole, so it has
  // a message of its own. 1e40 is too large for a float and 1e999 for a double; both are still
  // numbers and get the range message, while "nan", "inf" and hexadecimal are not taken as numbers
  // at all.
  const Case cases[] = {
      {"ways 4", two([](auto& r) { r.ways = "4"; }),
       "--ways: number of drivers \"4\" is outside 2 to 3"},
      {"ways 2.5", two([](auto& r) { r.ways = "2.5"; }),
       "--ways: number of drivers must be 2 or 3"},
      {"order .6", two([](auto& r) { r.order = "0.6"; }),
       "--order: order \"0.6\" is outside 1 to 4"},
      {"order 4.4", two([](auto& r) { r.order = "4.4"; }),
       "--order: order \"4.4\" is outside 1 to 4"},
      {"order text", two([](auto& r) { r.order = "2x"; }), "--order: \"2x\" is not a number"},
      {"frequency", two([](auto& r) { r.frequency = "19"; }),
       "--frequency: frequency \"19\" is outside 20 to 20000 Hz"},
      {"frequency just above", two([](auto& r) { r.frequency = "20000.001"; }),
       "--frequency: frequency \"20000.001\" is outside 20 to 20000 Hz"},
      {"frequency beyond float", two([](auto& r) { r.frequency = "1e40"; }),
       "--frequency: frequency \"1e40\" is outside 20 to 20000 Hz"},
      {"frequency beyond double", two([](auto& r) { r.frequency = "1e999"; }),
       "--frequency: frequency \"1e999\" is outside 20 to 20000 Hz"},
      {"negative frequency", two([](auto& r) { r.frequency = "-2500"; }),
       "--frequency: frequency \"-2500\" is outside 20 to 20000 Hz"},
      {"hex", two([](auto& r) { r.frequency = "0x9C4"; }),
       "--frequency: \"0x9C4\" is not a number"},
      {"nan", two([](auto& r) { r.frequency = "nan"; }), "--frequency: \"nan\" is not a number"},
      {"inf", two([](auto& r) { r.frequency = "inf"; }), "--frequency: \"inf\" is not a number"},
      {"leading blank", two([](auto& r) { r.frequency = " 2500"; }),
       "--frequency: \" 2500\" is not a number"},
      {"trailing blank", two([](auto& r) { r.frequency = "2500 "; }),
       "--frequency: \"2500 \" is not a number"},
      {"exponent without digits", two([](auto& r) { r.frequency = "25e"; }),
       "--frequency: \"25e\" is not a number"},
      {"point alone", two([](auto& r) { r.frequency = "."; }),
       "--frequency: \".\" is not a number"},
      {"empty", two([](auto& r) { r.frequency = ""; }), "--frequency: \"\" is not a number"},
      {"Fortran exponent", two([](auto& r) { r.frequency = "2.5D3"; }),
       "--frequency: \"2.5D3\" is not a number"},
      {"hp impedance", two([](auto& r) { r.impedances = "8,1.5"; }),
       "--impedance: HP impedance \"1.5\" is outside 2 to 50 ohms"},
      {"impedance count", two([](auto& r) { r.impedances = "8,8,8"; }),
       "--impedance: give low-pass and high-pass, as 8,8"},
      {"missing frequency", two([](auto& r) { r.frequency.reset(); }),
       "--frequency: required for two ways"},
      {"absorb", two([](auto& r) { r.absorb = true; }), "--absorb: for three ways only"},
      {"comma", two([](auto& r) { r.descriptions = {"Woofer, 8 in"}; }),
       "--description: a driver description may not hold a comma"},
      {"long description", two([](auto& r) { r.descriptions = {std::string(53, 'x')}; }),
       "--description: a driver description holds at most 52 characters"},
      {"polarity", two([](auto& r) { r.polarity = "NNY"; }),
       "--polarity: give Y or N for each of the 2 drivers, as NN"},
      {"polarity letter", two([](auto& r) { r.polarity = "NX"; }),
       "--polarity: give Y or N for each of the 2 drivers, as NN"},
      {"family", two([](auto& r) { r.family = "bpc"; }),
       "--family: \"bpc\" is none of apc, lr, cpc and butterworth"},
      {"lower", three("1", "20001", "30000", same),
       "--lower: lower frequency \"20001\" is outside 20 to 20000 Hz"},
      {"higher", three("1", "300", "19.5", same),
       "--higher: higher frequency \"19.5\" is outside 20 to 20000 Hz"},
      {"mid impedance", three("1", "300", "3000", [](auto& r) { r.impedances = "8,51,8"; }),
       "--impedance: mid impedance \"51\" is outside 2 to 50 ohms"},
      {"three-way frequency", three("1", "300", "3000", [](auto& r) { r.frequency = "1000"; }),
       "--frequency: for two ways; three ways take --lower and --higher"},
      {"order 1 ratio", three("1", "300", "300", same),
       "--lower, --higher: Higher frequency must be above Lower frequency."},
      {"order 2 ratio", three("2", "300", "600", same),
       "--lower, --higher: Higher frequency must be greater than 2 times Lower frequency."},
      {"order 4 ratio", three("4", "300", "9400", same),
       "--lower, --higher: Higher frequency must be 3 to 31 times Lower frequency."},
      {"no tables",
       three("3", "300", "3000", [&](auto& r) { r.tableDirectories = {noTables.path()}; }),
       (noTables.path() / "TSGPP.DTA").string() + ": cannot open (No such file or directory)"},
  };
  for (const Case& c : cases) {
    auto result = runDesignRequest(c.request, platform::hostFiles());
    // An accepted request is reported without asking for its error, and the loop goes on, so one
    // run shows all the rows that fail.
    if (result.ok())
      ADD_FAILURE() << c.what << ": accepted";
    else
      EXPECT_EQ(result.error(), c.message) << c.what;
  }
}

// Repeats a whole text, since a character such as é takes two bytes in UTF-8 and the fill
// constructor of std::string repeats only one.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Undoes the padding to the fixed width. Blanks in front stay, so "  indented" must come back with
// its indent.
std::string trailingBlanksDropped(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Descriptions from the shell are UTF-8: they become CP437, the width counts characters, and
// what the files cannot hold is refused; an accepted one comes back from the export unchanged.
TEST(DesignCommand, DescriptionsBecomeCodePage437) {
  struct Case {
    std::string given;
    std::string cp437;    // as the design keeps it, without its padding
    std::string refusal;  // empty: accepted
  };
  // Code page 437 has ö at 0x94, µ at 0xE6, ± at 0xF1 and Ω at 0xEA. The literal is split after
  // \xF1 because the digit 1 that follows would be read as part of the escape. The smiling face
  // converts to the byte 0x01 and is refused only because the export cannot hold it, whereas the
  // euro sign has no place in the code page. "cut " is four bytes, so the lone lead byte is byte
  // 5.
  const Case cases[] = {
      {"Woofer", "Woofer", ""},
      {"Hochtöner 25 mm, µ", "", "--description: a driver description may not hold a comma"},
      {"Hochtöner 25 µm ±1 Ω",
       "Hocht\x94ner 25 \xE6m \xF1"
       "1 \xEA",
       ""},
      {"  indented", "  indented", ""},
      {"a \"quoted\" word", "a \"quoted\" word", ""},
      {repeated("é", 52), std::string(52, '\x82'), ""},  // 104 bytes, 52 characters
      {repeated("é", 53), "", "--description: a driver description holds at most 52 characters"},
      {"two\nlines", "", "--description: \"two\\x0Alines\" holds the control character U+000A"},
      {"cr\r", "", "--description: \"cr\\x0D\" holds the control character U+000D"},
      {"del\x7F", "", "--description: \"del\\x7F\" holds the control character U+007F"},
      {"euro \xE2\x82\xAC", "",
       "--description: \"euro \\xE2\\x82\\xAC\" holds U+20AC, which code page 437 has not"},
      {"cut \xC3", "", "--description: \"cut \\xC3\" byte 5 is not UTF-8 text"},
      {"\"leading quote", "",
       "--description: a driver description that begins with a double quote cannot be exported"},
      {"smile \xE2\x98\xBA", "",
       "--description: a driver description that holds the control character \\x01 cannot be "
       "exported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(numtext::quotedItem(c.given));
    DesignRequest request = twoWayRequest();
    // The second driver's name is the same in all rows. It is checked after the round trip to show
    // that the first one, however long, has not run into it.
    request.descriptions = {c.given, "Tweeter"};
    auto result = runDesignRequest(request, platform::hostFiles());
    if (!c.refusal.empty()) {
      if (result.ok())
        ADD_FAILURE() << "accepted";
      else
        EXPECT_EQ(result.error(), c.refusal);
      continue;
    }
    if (!result.ok()) {
      ADD_FAILURE() << result.error();
      continue;
    }
    std::string padded = c.cp437;
    // In code page 437 a character is one byte, so resizing in bytes gives the width in
    // characters: 52 é fill it and get no padding.
    padded.resize(kDescriptionWidth, ' ');
    EXPECT_EQ(result.value().drivers[1].description, padded);
    modeler::SpeakerModel model;
    modeler::clearModel(model);
    // The export is read by the modeler's own reader, so this checks that the two programs agree
    // on the format and not only that the text looks right.
    auto read = modeler::readModelText(model, exportText(result.value()));
    if (!read) {
      ADD_FAILURE() << read.error();
      continue;
    }
    EXPECT_EQ(trailingBlanksDropped(model.drivers[1].description), c.cp437);
    EXPECT_EQ(model.drivers[2].description, "Tweeter");
  }
}

// Also shows which spellings count as numbers: a plus sign, a point at either end, and an exponent
// with e or E. ".2e1" is 2 and "25E+2" is 2500, while the D exponent is refused in the test of
// refused entries.
TEST(DesignCommand, EntriesAreRoundedAsTheEntryScreensRoundThem) {
  struct Case {
    const char* order;
    const char* frequency;
    int16_t expectedOrder, expectedHz;
  };
  // Rounded half to even, as the entry screens round: 2.5 to 2, 3.5 to 4, 50.5 to 50, 51.5 to 52.
  const Case cases[] = {{"1.4", "50.5", 1, 50},     {"2.5", "51.5", 2, 52},
                        {"3.5", "20000", 4, 20000}, {"+2", "2.5e3", 2, 2500},
                        {"2.", "25E+2", 2, 2500},   {".2e1", "2500.", 2, 2500}};
  for (const Case& c : cases) {
    DesignRequest request = twoWayRequest();
    request.order = c.order;
    request.frequency = c.frequency;
    auto result = runDesignRequest(request, platform::hostFiles());
    if (!result.ok()) {
      ADD_FAILURE() << c.order << " " << c.frequency << ": " << result.error();
      continue;
    }
    EXPECT_EQ(result.value().order, c.expectedOrder) << c.order;
    EXPECT_EQ(result.value().crossoverFrequencyHz, c.expectedHz) << c.frequency;
  }
}

// Order 3 with both frequencies, so the band-pass and the adjusted higher frequency are exercised
// together. The polarity is given in small letters and must come out as a capital.
TEST(DesignCommand, ThreeWayPartsList) {
  DesignRequest request = threeWayRequest("3", "300", "3060");
  request.absorb = true;
  request.polarity = "nyn";
  request.descriptions = {"Woofer", "Mid", "Tweeter"};
  auto result = runDesignRequest(request, platform::hostFiles());
  ASSERT_TRUE(result.ok()) << result.error();
  const DesignModel& design = result.value();
  // The lists run low, mid, high, but the slots run low, high, mid. The second letter of "nyn"
  // therefore lands in slot 3, and the third description in slot 2.
  EXPECT_EQ(design.drivers[3].polarity, "Y");
  // Seven letters and 45 blanks make the full width of 52.
  EXPECT_EQ(design.drivers[2].description, "Tweeter" + std::string(45, ' '));
  // 3060 / 300 = 10.2: the shipped TSGPP.DTA's next row is 10.5, and 300 x 10.5 = 3150.
  EXPECT_FLOAT_EQ(design.higherFrequencyHz, 3150);
  // The design already holds 3150 Hz, so the frequency asked for is passed beside it; the line
  // "adjusted from 3060 Hz" takes its number from there.
  const std::string parts = partsListText(design, 3060);
  // The band-pass text runs over three lines, so it also fixes their order: heading, description,
  // first part.
  for (const char* text : {"VANTOREX design: 3 ways, order 3, APC\n",
                           "Higher frequency: 3150 Hz (adjusted from 3060 Hz)\n",
                           "Band-pass, driver 3 (polarity Y): 3rd Order BANDPASS\n  Mid\n  L26 = ",
                           "  C21 = ", "  L11 = ", "  C33 = ", "  Rw = 8.00 ohm\n",
                           "  Rm = 8.00 ohm\n", "  Ra = ", "\nBand-pass gain: "})
    EXPECT_NE(parts.find(text), std::string::npos) << text << "\n" << parts;
}

// The parts list's numbers as a builder reads them off: four significant digits below 1, two
// decimals from 1 on.
TEST(DesignCommand, PartsValuesInBuilderForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.4267697f, "0.4268"},
                        {66.02499f, "66.02"},
                        {1.778f, "1.78"},
                        {8, "8.00"},
                        {1000, "1000.00"},
                        {0.0123456f, "0.01235"},
                        {0.99996f, "1.00"},
                        {0.0001f, "0.0001000"},
                        {0, "0.00"},
                        {-2.5f, "-2.50"},
                        {-0.001f, "-0.001000"},
                        {-0.0001f, "-0.0001000"},
                        {-0.004f, "-0.004000"}};
  for (const Case& c : cases) EXPECT_EQ(builderNumber(c.value), c.text) << c.value;
}

// The whole design in the parts list: the values with their units, the gain, the note where
// order 4 is inverted. Worked by hand from the sections' formulas in float.
TEST(DesignCommand, PartsListLines) {
  struct Case {
    const char* name;
    DesignRequest request;
    std::vector<std::string> lines;
  };
  // The same order 4 design is made with the mid inverted and, below, with normal polarity. Only
  // the first may carry the order 4 note.
  DesignRequest apc4 = threeWayRequest("4", "300", "3000");
  apc4.polarity = "NYN";
  DesignRequest apc4Normal = threeWayRequest("4", "300", "3000");
  DesignRequest absorbed = threeWayRequest("1", "300", "3000");
  absorbed.absorb = true;
  const Case cases[] = {
      // L1 = 8 / 6283.18 H, C1 = 1 / (8 x 6283.18) F.
      {"two ways order 1",
       twoWayRequest(),
       {"  L1 = 1.27 mH", "  Rw = 8.00 ohm", "  C1 = 19.89 µF", "  Rt = 8.00 ohm"}},
      // G = 11/9: Ra = 2/9 x 8 = 1.778 ohm, 1.743 dB.
      {"three ways order 1 absorbed",
       absorbed,
       {"  Ra = 1.78 ohm", "  Rm = 8.00 ohm", "Band-pass gain: 1.74 dB"}},
      {"APC order 4, mid inverted", apc4, {kOrder4PolarityNote}},
  };
  for (const Case& c : cases) {
    auto design = runDesignRequest(c.request, platform::hostFiles());
    ASSERT_TRUE(design.ok()) << c.name << ": " << design.error();
    const std::string parts = partsListText(design.value());
    // The newline is added so that the line must end there. Without it "  L1 = 1.27 mH" would also
    // be found at the start of a longer line.
    for (const std::string& line : c.lines)
      EXPECT_NE(parts.find(line + "\n"), std::string::npos) << c.name << ": " << line << "\n"
                                                            << parts;
  }
  auto normal = runDesignRequest(apc4Normal, platform::hostFiles());
  ASSERT_TRUE(normal.ok());
  // Searches for "Note:" alone, so no other note may appear in this design either.
  EXPECT_EQ(partsListText(normal.value()).find("Note:"), std::string::npos);
}

// Every driver list of the command runs low, mid, high (two ways: low, high), the order the
// --help states; the mid is slot 3 of the design.
TEST(DesignCommand, DriverListsRunLowMidHigh) {
  struct Case {
    const char* ways;
    const char* polarity;
    std::vector<std::string> descriptions;
    // Expected by slot, while the lists above are by frequency. "NNY" with {"W", "M"} puts Y in
    // slot 2, the high driver, and "M" in slot 3, which leaves slot 2 without a description.
    std::vector<std::string> polarityBySlot;     // slots 1, 2[, 3]
    std::vector<std::string> descriptionBySlot;  // the same
  };
  const Case cases[] = {
      {"3", "NYN", {"Woofer", "Mid", "Tweeter"}, {"N", "N", "Y"}, {"Woofer", "Tweeter", "Mid"}},
      {"3", "YNN", {"W"}, {"Y", "N", "N"}, {"W", "", ""}},
      {"3", "NNY", {"W", "M"}, {"N", "Y", "N"}, {"W", "", "M"}},
      {"2", "NY", {"Woofer", "Tweeter"}, {"N", "Y"}, {"Woofer", "Tweeter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ways) + " " + c.polarity);
    // One side of the comparison is a std::string so that the text is compared; two char pointers
    // would compare addresses.
    DesignRequest request =
        c.ways == std::string("3") ? threeWayRequest("1", "300", "3000") : twoWayRequest();
    request.polarity = c.polarity;
    request.descriptions = c.descriptions;
    auto design = runDesignRequest(request, platform::hostFiles());
    ASSERT_TRUE(design.ok()) << design.error();
    for (std::size_t i = 0; i < c.polarityBySlot.size(); ++i) {
      // The design's slots count from 1, the expected lists from 0.
      const DesignDriver& driver = design.value().drivers[i + 1];
      EXPECT_EQ(driver.polarity, c.polarityBySlot[i]) << "slot " << i + 1;
      std::string padded = c.descriptionBySlot[i];
      // A driver that was given no description must hold a full width of blanks, not an empty
      // text.
      padded.resize(kDescriptionWidth, ' ');
      EXPECT_EQ(driver.description, padded) << "slot " << i + 1;
    }
  }
  const ProgramRun help = test_support::runBuilt("vantorex", {"design", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* line : {"low,high (two ways) or low,mid,high (three ways)",
                           "Y (inverted) or N for each driver: low,high or low,mid,high",
                           "Driver descriptions: low, high or low, mid, high"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
}

// The parts list advises the polarity as the view does, and names the driver to invert where
// the drivers as given cancel. The two-way nulls are those of the alignments: LP + HP of order
// 2 is (1 + x^2) / (1 + a x + x^2) and LP - HP of order 4 (1 - x^4) / (...), both 0 at x = 1,
// so the note's frequency is the 1/24-octave grid point nearest 2000 Hz (20 x 2^(159/24)).
TEST(DesignCommand, PartsListPolarityAdvice) {
  struct Case {
    const char* name;
    DesignRequest request;
    std::vector<std::string> present;
    // Texts that must not occur anywhere in the list. A short one such as "Connect" rules out both
    // forms of that line.
    std::vector<std::string> absent;
  };
  auto two = [](const char* order, const char* polarity, const char* family = "apc") {
    DesignRequest r = twoWayRequest();
    r.order = order;
    r.frequency = "2000";
    r.polarity = polarity;
    r.family = family;
    return r;
  };
  auto three = [](const char* order, const char* polarity, const char* family = "apc") {
    DesignRequest r = threeWayRequest(order, "300", "3000");
    r.polarity = polarity;
    r.family = family;
    return r;
  };
  // The grid point before 2000 Hz is 1974 and the one after it 2032, so the first is nearer. The
  // text stops before the driver's name, which differs between rows.
  const std::string null2k = "Note: the drivers cancel near 1974 Hz; ";
  // The letter in a note is the one to give the named driver, so it is the opposite of what it
  // has: order 4 with "NY" is told N for driver 2, with "YN" it is told Y. For three ways of order
  // 2, inverting driver 1 of "NNY" gives low Y, mid N, high Y, which is the accepted "NYN" with
  // all three turned over.
  const Case cases[] = {
      {"2 ways order 1", two("1", "NN"), {"Connect drivers IN phase.\n"}, {"Note:", "OUT"}},
      {"2 ways order 2 in phase",
       two("2", "NN"),
       {"Connect drivers OUT of phase.\n", null2k + "invert driver 2 (high-pass): polarity Y.\n"},
       {}},
      {"2 ways order 2 CPC in phase",
       two("2", "NN", "cpc"),
       {"Connect drivers OUT of phase.\n", null2k + "invert driver 2 (high-pass): polarity Y.\n"},
       {}},
      {"2 ways order 2 out of phase",
       two("2", "NY"),
       {"Connect drivers OUT of phase.\n"},
       {"Note:"}},
      {"2 ways order 3", two("3", "NY"), {}, {"Connect", "Note:"}},
      {"2 ways order 4 inverted",
       two("4", "YN"),
       {null2k + "invert driver 2 (high-pass): polarity Y.\n"},
       {"Connect"}},
      {"2 ways order 4 out of phase",
       two("4", "NY"),
       {null2k + "invert driver 2 (high-pass): polarity N.\n"},
       {}},
      {"2 ways order 4", two("4", "NN"), {}, {"Note:"}},
      // Three ways of order 2 sum flat with the mid inverted (low + high - band-pass / G).
      {"3 ways order 2, mid normal",
       three("2", "NNN"),
       {"invert driver 3 (mid): polarity Y.\n"},
       {"Connect"}},
      {"3 ways order 2, high inverted",
       three("2", "NNY"),
       {"invert driver 1 (low): polarity Y.\n"},
       {}},
      {"3 ways order 2, mid inverted", three("2", "NYN"), {}, {"Note:"}},
      {"3 ways order 4, mid inverted",
       three("4", "NYN"),
       {kOrder4PolarityNote, "invert driver 3 (mid): polarity N.\n"},
       {}},
      {"3 ways order 1", three("1", "NNN"), {}, {"Note:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto design = runDesignRequest(c.request, platform::hostFiles());
    ASSERT_TRUE(design.ok()) << design.error();
    const std::string parts = partsListText(design.value());
    for (const std::string& text : c.present)
      EXPECT_NE(parts.find(text), std::string::npos) << text << "\n" << parts;
    for (const std::string& text : c.absent)
      EXPECT_EQ(parts.find(text), std::string::npos) << text << "\n" << parts;
  }
  // Now through the program, with neither --polarity nor --family given: it must print what the
  // in-phase row expects, so the defaults give normal polarity.
  const ProgramRun run =
      test_support::runBuilt("vantorex", {"design", "--ways", "2", "--order", "2", "--frequency",
                                          "2000", "--impedance", "8,8", "--parts"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Crossover frequency: 2000 Hz\nConnect drivers OUT of phase.\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(null2k + "invert driver 2 (high-pass): polarity Y.\n"), std::string::npos)
      << run.out;
}

// Alignment tables of finite coefficients above zero that give no crossover: the command names
// the table and the row, and writes no export.
TEST(DesignCommand, TableRowsThatGiveNoDesignAreRefused) {
  struct Case {
    const char* file;
    const char* rows;
    std::vector<std::string> arguments;
    std::string message;
  };
  // 3000 / 300 is a ratio of 10, which matches the row beginning with 10 in each table. The order
  // selects the file, FSGP.DTA for 4 and TSGPP.DTA for 3, so a row of the table below must pair
  // the file with the right arguments.
  const std::vector<std::string> order4 = {"--order", "4", "--lower", "300", "--higher", "3000"};
  const std::vector<std::string> order3 = {"--order", "3", "--lower", "300", "--higher", "3000"};
  // In the second case the row of ratio 3 is too low for 10 and is passed over, so the message
  // must say row 2: rows are counted from 1 as they stand in the file, not from the one chosen.
  const Case cases[] = {
      {"FSGP.DTA", " 10 1 1 1 1\r\n", order4,
       "FSGP.DTA: row 1 gives no design that can be built: L12 would be infinity H"},
      {"FSGP.DTA", " 3 2.6 3.8 2.7 9.3\r\n 10 3E38 3E38 3E38 3E38\r\n", order4,
       "FSGP.DTA: row 2 gives no design that can be built: C11 would be 0 F"},
      {"TSGPP.DTA", " 10 0.001 2 30\r\n", order3,
       "TSGPP.DTA: row 1 gives no design that can be built: C12 would be -6.644751E-11 F"},
      {"TSGPP.DTA", " 10 2 2 1E-20\r\n", order3,
       "TSGPP.DTA: row 1 gives no design that can be built: the band-pass gain would be 431.2277 "
       "db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" ") + c.rows);
    // New for each case, so the folder holds that one table and no export from an earlier run.
    TempDir dir;
    dir.write(c.file, c.rows);
    std::vector<std::string> arguments = {"design",
                                          "--ways",
                                          "3",
                                          "--impedance",
                                          "8,8,8",
                                          "--tables",
                                          dir.path().string(),
                                          "--export",
                                          (dir.path() / "OUT.MOD").string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = test_support::runBuilt("vantorex", arguments);
    // A bad table is a failed job, not a usage mistake: the command line itself was right.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vantorex design: " + c.message + "\n");
    // The design must be refused before the export is begun, so not even an empty file may be
    // left.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "OUT.MOD"));
  }
}

// Checks both the folders and their order, since the first one that has the table is used. The
// program's place decides them: from /opt/zx/bin/vantorex the search goes up to /opt/zx and then
// into its share folders. If the place is not known, the current folder is all that remains.
TEST(DesignCommand, DefaultTableDirectories) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    fs::path executable;
    std::vector<fs::path> directories;
  };
  const fs::path built = fs::path(ZENTRA_BINARY_DIR) / "bin" / "vantorex";
  const Case cases[] = {
      {"installed", "/opt/zx/bin/vantorex", {".", "/opt/zx/share/zentra", "/opt/zx/share"}},
      {"build tree",
       built,
       {".", fs::path(ZENTRA_BINARY_DIR) / "share" / "zentra",
        fs::path(ZENTRA_BINARY_DIR) / "share", kShare}},
      {"unknown", "", {"."}},
  };
  for (const Case& c : cases) {
    const std::vector<fs::path> found = defaultTableDirectories(c.executable);
    // Fatal, because the loop below indexes the expected list by the length of the one found.
    ASSERT_EQ(found.size(), c.directories.size()) << c.name;
    // Both sides are made canonical so that links and ".." do not count as differences. The weak
    // form is needed because folders such as /opt/zx need not exist.
    for (std::size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(fs::weakly_canonical(found[i]).lexically_normal(),
                fs::weakly_canonical(c.directories[i]).lexically_normal())
          << c.name << " " << i;
  }
}

// The built program finds the tables from any directory: the current one first, then the
// installation's (here the source tree's, as it runs from the build tree).
TEST(DesignCommand, FindsTheTablesFromAnotherDirectory) {
  const std::vector<std::string> order3 = {"design", "--ways",      "3",     "--order",
                                           "3",      "--lower",     "300",   "--higher",
                                           "3060",   "--impedance", "8,8,8", "--parts"};
  // Begins empty, so the first run finds nothing in the current folder and has to go on to the
  // later ones.
  TempDir elsewhere;
  const ProgramRun shipped =
      test_support::runBuilt("vantorex", order3, {.directory = elsewhere.path()});
  EXPECT_EQ(shipped.status, 0) << shipped.err;
  EXPECT_NE(shipped.out.find("Higher frequency: 3150 Hz (adjusted from 3060 Hz)"),
            std::string::npos)
      << shipped.out;

  // A table in the current directory stands before the installation's: its first row is 15.
  std::ifstream rows(kShare / "TSGPP.DTA");
  // Builds a table from the shipped rows of ratio 15 and above. strtod reads the first number of a
  // line and gives 0 where there is none, so such lines drop out too. The first row that serves
  // 10.2 is then 15, and 300 x 15 = 4500 Hz tells this table from the shipped one.
  std::string own, row;
  while (std::getline(rows, row))
    if (std::strtod(row.c_str(), nullptr) >= 15) own += row + "\n";
  elsewhere.write("TSGPP.DTA", own);
  const ProgramRun local =
      test_support::runBuilt("vantorex", order3, {.directory = elsewhere.path()});
  EXPECT_EQ(local.status, 0) << local.err;
  EXPECT_NE(local.out.find("Higher frequency: 4500 Hz (adjusted from 3060 Hz)"), std::string::npos)
      << local.out;

  // Missing everywhere: the message names where it was looked for.
  TempDir empty;
  DesignRequest request = threeWayRequest("4", "300", "3000");
  // With more than one folder the message names the file in the first and then lists them all.
  // With a single folder, as in the test of refused entries, the "looked in" part is left out.
  request.tableDirectories = {empty.path(), empty.path() / "share"};
  auto missing = runDesignRequest(request, platform::hostFiles());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), (empty.path() / "FSGP.DTA").string() +
                                 ": cannot open (No such file or directory); looked in " +
                                 empty.path().string() + ", " + (empty.path() / "share").string());

  // --tables names the one directory.
  std::vector<std::string> named = order3;
  named.insert(named.end(), {"--tables", elsewhere.path().string()});
  // Run in the share folder, where the shipped table would give 3150 Hz. Getting 4500 shows that
  // --tables goes before the current folder.
  const ProgramRun explicitOnly = test_support::runBuilt("vantorex", named, {.directory = kShare});
  EXPECT_NE(explicitOnly.out.find("4500 Hz"), std::string::npos) << explicitOnly.out;
}

// The arguments after the design are the slot and the number of the element in it. Two ways have
// no leading digit, so element 4 of slot 1 is plain "L4".
TEST(DesignCommand, ComponentNamesFollowTheSchematics) {
  DesignRequest two = twoWayRequest();
  two.order = "4";
  auto twoWay = runDesignRequest(two, platform::hostFiles());
  ASSERT_TRUE(twoWay.ok());
  EXPECT_EQ(componentName(twoWay.value(), 1, 4), "L4");
  EXPECT_EQ(componentName(twoWay.value(), 1, 3), "C3");
  EXPECT_EQ(componentName(twoWay.value(), 2, 1), "L1");
  DesignRequest three = threeWayRequest("4", "300", "3000");
  three.family = "cpc";
  auto threeWay = runDesignRequest(three, platform::hostFiles());
  ASSERT_TRUE(threeWay.ok());
  // Read off the ladders: L or C as element k is; in three ways a first digit (1 low-pass,
  // 2 band-pass in slot 3, 3 high-pass in slot 2); then k.
  const std::pair<int, int> at[] = {{1, 1}, {1, 4}, {3, 8}, {3, 5}, {3, 4}, {2, 2}};
  // In step with the pairs above. The digit follows the ladder and not the slot: slot 3, element 8
  // is C28, and slot 2, element 2 is C32.
  const char* names[] = {"C11", "L14", "C28", "L25", "L24", "C32"};
  // The count covers both arrays, so a pair and its name are added together and the 6 is raised
  // with them.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(componentName(threeWay.value(), at[i].first, at[i].second), names[i]);
}

// lr and butterworth name the families after their alignments; any case is taken. Order 2 is
// where the families differ, two ways and three.
TEST(DesignCommand, TheFamiliesAlsoGoByTheirAlignments) {
  const struct {
    const char* name;
    TopologyFamily family;
  } cases[] = {
      {"apc", TopologyFamily::kApc},         {"lr", TopologyFamily::kApc},
      {"LR", TopologyFamily::kApc},          {"cpc", TopologyFamily::kCpc},
      {"butterworth", TopologyFamily::kCpc}, {"Butterworth", TopologyFamily::kCpc},
  };
  for (const bool three : {false, true}) {
    DesignRequest apc = three ? threeWayRequest("2", "300", "3000") : twoWayRequest();
    // Needed for two ways, whose base request is of order 1.
    apc.order = "2";
    DesignRequest cpc = apc;
    cpc.family = "cpc";
    auto apcDesign = runDesignRequest(apc, platform::hostFiles());
    auto cpcDesign = runDesignRequest(cpc, platform::hostFiles());
    ASSERT_TRUE(apcDesign.ok() && cpcDesign.ok());
    // If the two families gave the same export, the comparisons below would pass whatever family a
    // name stood for.
    ASSERT_NE(exportText(apcDesign.value()), exportText(cpcDesign.value()));
    for (const auto& c : cases) {
      DesignRequest request = apc;
      request.family = c.name;
      auto design = runDesignRequest(request, platform::hostFiles());
      ASSERT_TRUE(design.ok()) << c.name << ": " << design.error();
      EXPECT_EQ(design.value().family, c.family) << c.name;
      const auto& same = c.family == TopologyFamily::kApc ? apcDesign : cpcDesign;
      // Comparing the whole export shows that the name reaches the parts themselves and not only
      // the family field checked above.
      EXPECT_EQ(exportText(design.value()), exportText(same.value())) << c.name << " " << three;
    }
  }
  // The help names all four and says which alignments tell them apart.
  const ProgramRun help = test_support::runBuilt("vantorex", {"design", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"apc or lr", "Linkwitz-Riley", "cpc or butterworth", "Butterworth"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word << "\n" << help.out;
}

// The built designer, run in the installation's share folder (its alignment tables).
test_support::ProgramRun vantorex(const std::vector<std::string>& arguments) {
  return test_support::runBuilt("vantorex", arguments, {.directory = kShare});
}

TEST(DesignCommand, TheProgram) {
  // With "-" the export is all that goes to standard output: it must equal the text made in this
  // process, with no parts list before or after it.
  const ProgramRun exported = vantorex({"design", "--ways", "2", "--order", "1", "--frequency",
                                        "1000", "--impedance", "8,8", "--export", "-"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  auto design = runDesignRequest(twoWayRequest(), platform::hostFiles());
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(exported.out, exportText(design.value()));

  // Neither --export nor --parts is given, and the parts list is printed all the same: it is the
  // default output.
  const ProgramRun parts =
      vantorex({"design", "--ways", "3", "--order", "3", "--lower", "300", "--higher", "3060",
                "--impedance", "8,8,8", "--absorb", "--polarity", "NYN"});
  EXPECT_EQ(parts.status, 0) << parts.err;
  EXPECT_NE(parts.out.find("Higher frequency: 3150 Hz (adjusted from 3060 Hz)"), std::string::npos)
      << parts.out;

  TempDir dir;
  // Exporting to a file leaves standard output free, and --parts asks for the list as well, so one
  // run must deliver both.
  const ProgramRun toFile =
      vantorex({"design", "--ways", "2", "--order", "1", "--frequency", "1000", "--impedance",
                "8,8", "--export", (dir.path() / "OUT.MOD").string(), "--parts"});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(dir.read("OUT.MOD"), exportText(design.value()));
  // Worked by hand in 32-bit float: L1 = 8 / (6.28318 x 1000), C1 = 0.1591551 / (1000 x 8).
  EXPECT_NE(toFile.out.find("  L1 = 1.27 mH\n  Rw = 8.00 ohm\n"), std::string::npos) << toFile.out;
  EXPECT_NE(toFile.out.find("  C1 = 19.89 µF\n  Rt = 8.00 ohm\n"), std::string::npos) << toFile.out;

  const ProgramRun refused = vantorex(
      {"design", "--ways", "2", "--order", "1", "--frequency", "19", "--impedance", "8,8"});
  EXPECT_NE(refused.status, 0);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "vantorex design: --frequency: frequency \"19\" is outside 20 to 20000 Hz\n");

  const ProgramRun unwritable =
      vantorex({"design", "--ways", "2", "--order", "1", "--frequency", "1000", "--impedance",
                "8,8", "--export", (dir.path() / "missing" / "OUT.MOD").string()});
  EXPECT_NE(unwritable.status, 0);
  EXPECT_EQ(unwritable.err, "vantorex design: " + dir.path().string() +
                                "/missing/OUT.MOD: cannot create (No such file or directory)\n");

  // Run as root, this once replaced the device node with a regular file.
  const ProgramRun toDevice = vantorex({"design", "--ways", "2", "--order", "1", "--frequency",
                                        "1000", "--impedance", "8,8", "--export", "/dev/null"});
  EXPECT_EQ(toDevice.status, 0) << toDevice.err;
  // An export that put a new file in place of the name would leave a regular file here. The name
  // must still be the device after the run.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// --schematic writes the picture in the format its name ends in, or SVG to standard output for
// "-"; the parts list is then printed only when asked for. A name of no picture format is a
// usage mistake, a file that cannot be written a failed job.
TEST(DesignCommand, SchematicPicture) {
  const std::vector<std::string> design = {
      "design",   "--ways", "3",           "--order", "3",          "--lower", "300",
      "--higher", "3060",   "--impedance", "8,8,8",   "--polarity", "NYN"};
  // Appends to a copy of the base design, so the calls below do not add up.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = design;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return vantorex(arguments);
  };
  TempDir dir;
  const std::string svgPath = (dir.path() / "ladder.svg").string();
  const ProgramRun svg = with({"--schematic", svgPath});
  EXPECT_EQ(svg.status, 0) << svg.err;
  // Asking for a picture turns off the parts list that a plain design prints.
  EXPECT_EQ(svg.out, "");
  // Kept as the reference for the run to standard output below, which must give the same bytes.
  const std::string picture = dir.read("ladder.svg");
  // The adjusted higher frequency, as the parts list says it.
  for (const char* text :
       {">VANTOREX design: 3 ways, order 3, APC</text>",
        ">Higher frequency: 3150 Hz (adjusted from 3060 Hz)</text>", ">L26</text>", ">Rm</text>"})
    EXPECT_NE(picture.find(text), std::string::npos) << text;

  const ProgramRun out = with({"--schematic", "-"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, picture);
  // Standard output takes the picture alone.
  for (const std::vector<std::string>& alone :
       {std::vector<std::string>{"--schematic", "-", "--parts"},
        std::vector<std::string>{"--schematic", "-", "--export", "-"},
        std::vector<std::string>{"--schematic", "-", "--plot", "-"}}) {
    const ProgramRun refused = with(alone);
    // alone[2] is the option that clashes with the picture, so it tells the three cases apart in a
    // failure.
    EXPECT_EQ(refused.status, 2) << alone[2];
    EXPECT_EQ(refused.out, "") << alone[2];
  }

  // The ending is in capitals on purpose: the format must be recognised whatever the case of its
  // letters.
  const ProgramRun pdf = with({"--schematic", (dir.path() / "ladder.PDF").string()});
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(dir.read("ladder.PDF").substr(0, 5), "%PDF-");
  // pdftotext may not be installed. The words inside the PDF are checked only where it is;
  // elsewhere the test stops at the "%PDF-" header.
  if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
    const std::string words = "pdftotext " + (dir.path() / "ladder.PDF").string() + " " +
                              (dir.path() / "words.txt").string();
    ASSERT_EQ(std::system(words.c_str()), 0);
    const std::string text = dir.read("words.txt");
    for (const char* word : {"L26", "C25", "Ra", "Rm", "Band-pass gain"})
      EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  }

  const ProgramRun unnamed = with({"--schematic", (dir.path() / "ladder.txt").string()});
  EXPECT_EQ(unnamed.status, 2);
  // "vantorex: --schematic: " is 23 characters. The missing word "design" is part of the check: a
  // name refused as a usage mistake is reported under the program alone, a failed write below
  // under "vantorex design".
  EXPECT_EQ(unnamed.err.substr(0, 23), "vantorex: --schematic: ") << unnamed.err;
  EXPECT_NE(unnamed.err.find("name a .svg, .pdf or .png file, or - for standard output"),
            std::string::npos)
      << unnamed.err;

  const ProgramRun unwritable =
      with({"--schematic", (dir.path() / "missing" / "ladder.svg").string()});
  // The name has a known ending, so the command line is accepted and the failure comes from
  // creating the file: status 1, with nothing printed.
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err, "vantorex design: --schematic: " + dir.path().string() +
                                "/missing/ladder.svg: cannot create (No such file or directory)\n");
}

}  // namespace
}  // namespace designer
