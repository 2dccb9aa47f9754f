/*
 * Checks that a SpeakerModel turns into the text of a model file and back without loss, and that a
 * failed read, load or save leaves the model as it was. Most tests start from twoDriverModel() or
 * emptyModel() and go through modelFileText and readModelText in memory; the ModelFileDisk tests
 * run saveModel and loadModel on a temporary directory, and MemoryFiles stands in for the disk.
 * Models are mostly compared by the text fileText gives for them, so state that is not in the
 * file, such as path, modified flag, reference level and prepared network, gets checks of its own.
 * The last test drives walkDrivers with a scripted visitor to pin the order of the fields in edit
 * mode.
 */
#include "modeler/model/model_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "numtext/number_text.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// Takes text with bare line feeds; a CR LF already in it would come out as CR CR LF.
std::string crlf(std::string_view lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Cuts at CR LF and leaves the line ends out. A last line without CR LF is reported as a failure
// and left out of the result; empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // EXPECT_NE does not stop the function, and going on with npos would start again near the
    // beginning of the text without end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Binary mode keeps CR LF as it stands on disk. A file that cannot be opened gives an empty
// string, not a failure.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream is a temporary, so it is closed and the bytes are written out by the end of the
// statement; the caller can use the file at once.
void writeBytes(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The text doubles as a way to compare two models. A refusal is recorded as a failure and gives an
// empty string, so the test runs on.
std::string fileText(const SpeakerModel& model) {
  auto text = modelFileText(model);
  EXPECT_TRUE(text) << text.error();
  return text ? text.value() : "";
}

// Starts from what clearModel sets up, which the tests rely on for the nine driver slots and for
// the identity network in each unused one.
SpeakerModel emptyModel() {
  SpeakerModel model;
  clearModel(model);
  return model;
}

// Driver 1 without corners, step or network; driver 2 with everything.
SpeakerModel twoDriverModel() {
  // Driver slots are numbered from 1, so the two drivers sit in drivers[1] and drivers[2].
  SpeakerModel model = emptyModel();
  model.driverCount = 2;
  DriverParams& a = model.drivers[1];
  a.polarity = "N";
  a.sensitivityDb = 89;
  DriverParams& b = model.drivers[2];
  b.description = "Woofer";
  b.lowCornerHz = 50;
  b.lowDamping = 0.5f;
  b.highCornerHz = 2000;
  b.highDamping = 0.7f;
  b.highRolloffOrder = 4;
  b.polarity = "Y";
  b.sensitivityDb = 90.5f;
  b.depthInches = -1.25f;
  // A step frequency other than 0 is what makes the step height part of the file.
  b.stepFrequencyHz = 400;
  b.stepHeightDb = 3;
  b.crossoverChoice = 5;
  // The negative value closes the list, so this network has three components. The entries after it
  // are set to 0 by the assignment.
  b.components = {8, 5.63E-06f, 7.2E-04f, -1};
  model.description = "Test model";
  return model;
}

// Worked by hand from twoDriverModel(): the number text form (" .5 ", " 5.63E-06 ") and the
// 14-character print zones of the lines that hold two or three values.
const char* const kTwoDriverLines[] = {
    " 2 ",
    // driver 1: the five lines of a driver with nothing optional
    " 0 ",
    " 0 ",
    "N",
    " 89            0             0 ",
    " 0 ",
    // driver 2
    " 50 ",
    " .5 ",
    " 2000 ",
    " .7            4 ",
    "Y",
    " 90.5         -1.25          400 ",
    " 3 ",
    " 5 ",
    " 8 ",
    " 5.63E-06 ",
    " 7.2E-04 ",
    "-1 ",
    // descriptions: driver 1 has none
    "",
    "Woofer",
    "Test model",
};

TEST(ModelFileWrite, LineTexts) {
  const std::vector<std::string> lines = splitLines(fileText(twoDriverModel()));
  // The loop indexes the expected lines by the size of the written ones, so the counts must agree
  // first.
  ASSERT_EQ(lines.size(), std::size(kTwoDriverLines));
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], kTwoDriverLines[i]) << "line " << i + 1;

  // The print zones: the damping/order pair is 17 characters with the order at position 16;
  // sensitivity 89, depth 0 and step 0 put their zeros at positions 16 and 30.
  EXPECT_EQ(lines[9].size(), 17u);
  EXPECT_EQ(lines[9].substr(1, 2), ".7");
  EXPECT_EQ(lines[9][15], '4');
  EXPECT_EQ(lines[4].substr(1, 2), "89");
  EXPECT_EQ(lines[4][15], '0');
  EXPECT_EQ(lines[4][29], '0');
  // Nothing but padding may stand between the 89 and the first zero; the zones start at 0, 14 and
  // 28, so the zeros land at indexes 15 and 29.
  EXPECT_EQ(lines[4].find_first_not_of(' ', 3), 15u);
}

TEST(ModelFileWrite, StepHeightWithoutStepIsDropped) {
  SpeakerModel model = twoDriverModel();
  // No other value in the fixture is 3, so the text can be searched for the height line alone.
  model.drivers[2].stepFrequencyHz = 0;  // the height stays behind in memory
  const std::string text = fileText(model);
  EXPECT_EQ(text.find(" 3 \r\n"), std::string::npos) << text;
}

TEST(ModelFileWrite, ModelBreakingItsLimitsIsRefused) {
  SpeakerModel tooMany = twoDriverModel();
  // One more than the nine driver slots.
  tooMany.driverCount = 10;
  EXPECT_FALSE(modelFileText(tooMany));

  SpeakerModel unterminated = twoDriverModel();
  // All entries are positive now, so the list has no closing value anywhere.
  unterminated.drivers[2].components.fill(1);
  auto text = modelFileText(unterminated);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(),
            "driver 2: more than 16 component values before the closing negative value");
}

// Brings a written and a read description to the same form before they are compared; a description
// of blanks alone becomes empty.
std::string trailingBlanksDropped(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whatever the writer writes reads back as the same descriptions (trailing blanks carry no
// meaning); what no item can hold is refused when the text is made, naming field and cause.
TEST(ModelFileWrite, AwkwardDescriptionsComeBackOrAreRefused) {
  struct Case {
    std::string description;
    std::string refusal;  // empty: written and read back
  };
  // 46 blanks after Woofer and the row of 52 commas both make exactly 52 characters, the longest
  // driver description that reads back uncut. The F after \xB5 is written as \x46 because a plain
  // F would count as a further digit of the hex escape.
  const Case cases[] = {
      {"a, b", ""},
      {"a,", ""},
      {",", ""},
      {"  indented", ""},
      {" ", ""},
      {"Woofer" + std::string(46, ' '), ""},
      {"a \"quoted\" word", ""},
      {"ends with a quote\"", ""},
      {"\xB5\x46 and \xEA", ""},
      {"", ""},
      {std::string(52, ','), ""},
      {"\"leading quote", "begins with a double quote"},
      {"\"", "begins with a double quote"},
      {"a, \"b\"", "holds both a comma and a double quote"},
      {" \"x", "begins with a blank and holds a double quote"},
      {"two\r\nlines", "holds the control character \\x0D"},
      {"line\nfeed", "holds the control character \\x0A"},
      {"end\x1A", "holds the control character \\x1A"},
      {"tab\there", "holds the control character \\x09"},
  };
  for (const Case& c : cases) {
    // Each description is tried in both places, since a driver description has further items after
    // it while the model description is the last one.
    for (const bool ofModel : {false, true}) {
      // The refusal message quotes the description in this same form, so control characters appear
      // there as escapes.
      const std::string shown = numtext::quotedItem(c.description);
      SCOPED_TRACE(::testing::Message() << shown << (ofModel ? " as the model's" : " of driver 1"));
      SpeakerModel model = twoDriverModel();
      if (ofModel)
        model.description = c.description;
      else
        model.drivers[1].description = c.description;
      auto text = modelFileText(model);
      if (!c.refusal.empty()) {
        // A refused description has no text to read back, so the case ends here either way.
        if (text)
          ADD_FAILURE() << "written: " << text.value();
        else
          EXPECT_EQ(text.error(), (ofModel ? "model description " : "driver 1: description ") +
                                      shown + " cannot be written: it " + c.refusal);
        continue;
      }
      if (!text) {
        ADD_FAILURE() << text.error();
        continue;
      }
      SpeakerModel back = emptyModel();
      auto status = readModelText(back, text.value());
      if (!status) {
        ADD_FAILURE() << status.error();
        continue;
      }
      // Both sides are trimmed, the original too, because the texts of the two whole models are
      // compared below.
      for (SpeakerModel* m : {&model, &back}) {
        m->description = trailingBlanksDropped(m->description);
        for (DriverParams& d : m->drivers) d.description = trailingBlanksDropped(d.description);
      }
      EXPECT_EQ(back.description, model.description);
      EXPECT_EQ(back.drivers[1].description, model.drivers[1].description);
      // A comma written without quotes would split one description into two items and push the
      // later ones along, which the comparison of the whole text shows.
      EXPECT_EQ(fileText(back), fileText(model)) << "every later field in its place";
    }
  }
  // Quotes only where the item needs them: an editor's blank padding is no leading blank.
  SpeakerModel padded = twoDriverModel();
  // These blanks must come out bare although the item begins with a blank, while "a, b" needs its
  // quotes. Descriptions follow the 18 lines of numbers and polarities, so drivers 1 and 2 are at
  // indexes 18 and 19.
  padded.drivers[1].description = std::string(52, ' ');
  padded.drivers[2].description = "a, b";
  EXPECT_EQ(splitLines(fileText(padded))[18], std::string(52, ' '));
  EXPECT_EQ(splitLines(fileText(padded))[19], "\"a, b\"");
}

TEST(ModelFileRead, ReadsBackWhatWasWritten) {
  const SpeakerModel original = twoDriverModel();
  SpeakerModel model = emptyModel();
  // The text must parse before any field is looked at; a failed read would leave the empty model
  // in place.
  ASSERT_TRUE(readModelText(model, fileText(original)));
  ASSERT_EQ(model.driverCount, 2);
  const DriverParams& b = model.drivers[2];
  EXPECT_EQ(b.description, "Woofer");
  EXPECT_EQ(b.lowCornerHz, 50);
  EXPECT_EQ(b.lowDamping, 0.5f);
  EXPECT_EQ(b.highCornerHz, 2000);
  // The literals are floats like the fields, so exact comparison works: the written digits have to
  // lead back to the same float.
  EXPECT_EQ(b.highDamping, 0.7f);
  EXPECT_EQ(b.highRolloffOrder, 4);
  EXPECT_EQ(b.polarity, "Y");
  EXPECT_EQ(b.sensitivityDb, 90.5f);
  EXPECT_EQ(b.depthInches, -1.25f);
  EXPECT_EQ(b.stepFrequencyHz, 400);
  EXPECT_EQ(b.stepHeightDb, 3);
  EXPECT_EQ(b.crossoverChoice, 5);
  EXPECT_EQ(b.components[1], 5.63E-06f);
  EXPECT_EQ(b.components[2], 7.2E-04f);
  EXPECT_EQ(b.components[3], -1);
  EXPECT_EQ(model.drivers[1].polarity, "N");
  EXPECT_EQ(model.drivers[1].description, "");
  EXPECT_EQ(model.description, "Test model");
  // 90.5 dB plus half the 3 dB step.
  EXPECT_EQ(model.referenceLevel, 92);

  // The network is prepared from the list just read: 2nd order low-pass, B = 1 + (k2/k0)s + k1k2
  // s^2.
  const network::NetworkPolynomial& p = b.polynomial;
  EXPECT_EQ(p.gain, 1);
  EXPECT_EQ(p.sPower, 0);
  // The two coefficients checked next exist only for degree 2: 7.2E-04 / 8 = 9E-05 and 5.63E-06 *
  // 7.2E-04 = 4.0536E-09. The tolerance is one millionth of each, since the components are floats
  // and the expected values doubles.
  ASSERT_EQ(p.denominatorDegree, 2);
  EXPECT_NEAR(p.denominatorCoeffs[1], 7.2E-04 / 8, 1e-6 * 7.2E-04 / 8);
  EXPECT_NEAR(p.denominatorCoeffs[2], 5.63E-06 * 7.2E-04, 1e-6 * 5.63E-06 * 7.2E-04);
  // No network: the identity.
  EXPECT_EQ(model.drivers[1].polynomial.gain, 1);
  EXPECT_EQ(model.drivers[1].polynomial.denominatorDegree, 0);
  EXPECT_EQ(model.drivers[1].polynomial.denominatorCoeffs[0], 1);
}

TEST(ModelFileRead, LineFeedOnlyLoadsLikeCrLf) {
  std::string lf;
  // The same lines the writer test expects, so reader and writer are held to one table.
  for (const char* line : kTwoDriverLines) lf += std::string(line) + "\n";
  SpeakerModel model = emptyModel();
  ASSERT_TRUE(readModelText(model, lf));
  EXPECT_EQ(fileText(model), fileText(twoDriverModel()));
}

TEST(ModelFileRead, DesignerLayout) {
  // Sensitivity alone on its line as an integer, depth and step frequency on the next, descriptions
  // of 52 blanks, and two lines after the model description.
  const std::string blanks(52, ' ');
  // Values are taken item by item, not line by line: 90 alone on a line followed by a line with
  // two zeros fills the same three fields as one line with all three.
  const std::string designer = crlf(
      " 2 \n 0 \n 0 \nN\n 90 \n 0             0 \n 2 \n 8 \n 1.27324E-03 \n-1 \n"
      " 0 \n 0 \nY\n 90 \n 0             0 \n 3 \n 8 \n 1.9894E-05 \n-1 \n" +
      blanks + "\n" + blanks + "\nNo description\n 0.00\n 0.00\n");
  SpeakerModel fromDesigner = emptyModel();
  ASSERT_TRUE(readModelText(fromDesigner, designer));
  EXPECT_EQ(fromDesigner.driverCount, 2);
  EXPECT_EQ(fromDesigner.drivers[1].sensitivityDb, 90);
  EXPECT_EQ(fromDesigner.drivers[2].polarity, "Y");
  EXPECT_EQ(fromDesigner.drivers[1].components[1], 1.27324E-03f);
  EXPECT_EQ(fromDesigner.drivers[2].crossoverChoice, 3);
  EXPECT_EQ(fromDesigner.drivers[2].components[1], 1.9894E-05f);
  // The 52 blanks read as an empty string, because trailing blanks are dropped.
  EXPECT_EQ(fromDesigner.drivers[1].description, "");
  EXPECT_EQ(fromDesigner.description, "No description");

  // The modeler's own layout of the same model reads into the same values.
  const std::string own = fileText(fromDesigner);
  // Shows that the two layouts really differ, otherwise the comparison below would prove nothing
  // about reading both.
  EXPECT_NE(own, designer);
  SpeakerModel fromOwn = emptyModel();
  ASSERT_TRUE(readModelText(fromOwn, own));
  EXPECT_EQ(fileText(fromOwn), own);
  // The equal text above compares the second reading with the first writing; these checks go back
  // to the values read from the other layout.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(fromOwn.drivers[i].sensitivityDb, fromDesigner.drivers[i].sensitivityDb);
    EXPECT_EQ(fromOwn.drivers[i].depthInches, fromDesigner.drivers[i].depthInches);
    EXPECT_EQ(fromOwn.drivers[i].stepFrequencyHz, fromDesigner.drivers[i].stepFrequencyHz);
    EXPECT_EQ(fromOwn.drivers[i].components, fromDesigner.drivers[i].components);
  }
}

TEST(ModelFileRead, ComponentListEndsOnlyAtANegativeValue) {
  SpeakerModel model = emptyModel();
  // After choice 2 come 8, 0 and -1. The 0 is stored as a component and the list goes on until the
  // -1.
  ASSERT_TRUE(readModelText(model, crlf(" 1 \n 0 \n 0 \nN\n 90 0 0 \n 2 \n 8 \n 0 \n-1 \n")));
  const DriverParams& d = model.drivers[1];
  EXPECT_EQ(d.components[0], 8);
  EXPECT_EQ(d.components[1], 0);
  EXPECT_EQ(d.components[2], -1);

  // Sixteen values and the terminator fill all seventeen entries.
  std::string full = " 1 \n 0 \n 0 \nN\n 90 0 0 \n 13 \n";
  for (int k = 0; k < 16; ++k) full += " " + std::to_string(k + 1) + " \n";
  // The closing value need not be -1: the -2 ends the list and is kept as it was read.
  full += "-2 \n";
  ASSERT_TRUE(readModelText(model, full));
  EXPECT_EQ(model.drivers[1].components[15], 16);
  EXPECT_EQ(model.drivers[1].components[16], -2);
}

TEST(ModelFileRead, Descriptions) {
  // A count and two drivers with nothing optional, five lines each. The tail of each case follows
  // directly, where the descriptions belong.
  const std::string records = " 2 \n 0 \n 0 \nN\n 90 0 0 \n 0 \n 0 \n 0 \nY\n 91 0 0 \n 0 \n";
  // The fields after the tail are what the three descriptions must be afterwards. In the comma
  // case the first line already yields Woofer and 8 inch, so Tweeter becomes the model description
  // and Model is ignored.
  struct Case {
    const char* name;
    std::string tail;
    std::string driver1, driver2, model;
  } cases[] = {
      {"none at all: the model description stays", "", "", "", "Shown before"},
      {"one driver description only", "Woofer\n", "Woofer", "", "Shown before"},
      {"all present, trailing blanks dropped", "Woofer  \nTweeter\nMy model   \n", "Woofer",
       "Tweeter", "My model"},
      {"empty lines are empty strings", "\n\n\n", "", "", ""},
      {"lines after the model description are ignored", "a\nb\nc\n 1.78\n 3.5\n", "a", "b", "c"},
      {"a comma ends the item", "Woofer, 8 inch\nTweeter\nModel\n", "Woofer", "8 inch", "Tweeter"},
      {"too long: cut to 52 and 65", std::string(60, 'd') + "\nx\n" + std::string(70, 'm') + "\n",
       std::string(52, 'd'), "x", std::string(65, 'm')},
      {"an end-of-file mark ends the file", "Woofer\n\x1A", "Woofer", "", "Shown before"},
  };
  for (const auto& c : cases) {
    SpeakerModel model = emptyModel();
    // Both descriptions are set beforehand because they behave differently when the file has none:
    // the model description stays, the driver description is emptied.
    model.description = "Shown before";
    model.drivers[2].description = "left from the last model";
    auto status = readModelText(model, crlf(records + c.tail));
    EXPECT_TRUE(status) << c.name << ": " << (status ? "" : status.error());
    // A failed read leaves the old values, so comparing them would only repeat the failure.
    if (!status) continue;
    EXPECT_EQ(model.drivers[1].description, c.driver1) << c.name;
    EXPECT_EQ(model.drivers[2].description, c.driver2) << c.name;
    EXPECT_EQ(model.description, c.model) << c.name;
  }
}

TEST(ModelFileRead, LoadEmptiesAllSlotsFirst) {
  SpeakerModel model = emptyModel();
  model.driverCount = 3;
  // Fills all nine slots, more than the driver count says, so that stale values beyond the count
  // would show up after the load.
  for (int i = 1; i <= 9; ++i) model.drivers[i].sensitivityDb = 100;
  model.editedSinceClear = true;
  model.referenceLevel = 100;
  ASSERT_TRUE(readModelText(model, crlf(" 1 \n 0 \n 0 \nN\n 87 0 0 \n 0 \n")));
  EXPECT_EQ(model.driverCount, 1);
  for (int i = 2; i <= 9; ++i) EXPECT_EQ(model.drivers[i].sensitivityDb, 0) << i;
  EXPECT_EQ(model.referenceLevel, 87);
  // Reading text does not reset this flag, unlike the slots and the reference level.
  EXPECT_TRUE(model.editedSinceClear);

  // A count of 0 with nothing after it is a complete file.
  ASSERT_TRUE(readModelText(model, " 0 \r\n"));
  EXPECT_EQ(model.driverCount, 0);
  EXPECT_EQ(model.referenceLevel, 0);
}

TEST(ModelFileRead, BadInputLeavesTheModelUntouched) {
  // With item 1 the count, a driver without corners uses items 2 to 8 up to its crossover choice
  // and components start at item 9. The 17th value is therefore item 9 + 16 = 25, the number the
  // message must name.
  std::string seventeen = " 1 \n 0 \n 0 \nN\n 90 0 0 \n 2 \n";
  for (int k = 0; k < 17; ++k) seventeen += " 1 \n";
  seventeen += "-1 \n";
  // Item numbers counted by hand along each text (count, then a driver's items in file order).
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"empty file", "", "item 1: the file ends where a number belongs"},
      {"truncated in a driver record", " 1 \n 0 \n 0 \nN\n 89 ",
       "item 6: the file ends where a number belongs"},
      {"truncated in the component list", " 1 \n 0 \n 0 \nN\n 89 0 0 \n 2 \n 8 \n",
       "item 10: the file ends where a number belongs"},
      {"text where a number belongs", " 1 \n 0 \n 0 \nN\n 89 0 abc \n",
       "item 7: expected a number, found \"abc\""},
      {"driver count above 9", " 10 \n", "item 1: driver count must be 0 to 9, found 10"},
      {"driver count below 0", "-1 \n", "item 1: driver count must be 0 to 9, found -1"},
      {"17 values before the terminator", seventeen,
       "item 25: more than 16 component values before the closing negative value"},
      {"crossover choice 14", " 1 \n 0 \n 0 \nN\n 89 0 0 \n 14 \n",
       "item 8: crossover choice must be 0 to 13, found 14"},
      {"negative crossover choice", " 1 \n 0 \n 0 \nN\n 89 0 0 \n-1 \n",
       "item 8: crossover choice must be 0 to 13, found -1"},
      {"frequency beyond 16 bits", " 1 \n 40000 \n",
       "item 2: whole number out of range -32768..32767, found \"40000\""},
      {"count beyond every integer type", " 1e30 \n",
       "item 1: whole number out of range -32768..32767, found \"1e30\""},
      {"count far below", "-3.4E+38 \n",
       "item 1: whole number out of range -32768..32767, found \"-3.4E+38\""},
      {"count just past 16 bits once rounded", " 32767.5 \n",
       "item 1: whole number out of range -32768..32767, found \"32767.5\""},
      {"single beyond float", " 1 \n 0 \n 0 \nN\n 1D39 0 0 \n",
       "item 5: number out of range, found \"1D39\""},
      {"polarity that is not one letter", " 1 \n 0 \n 0 \n 89 0 0 \n 0 \n",
       "item 4: polarity must be one letter (Y or N), found \"89 0 0\""},
      {"binary garbage",
       std::string("\x7F"
                   "ELF\x02\x01\x01\x00\x00\xFF",
                   10),
       "item 1: expected a number, found \"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\xFF\""},
      {"garbage inside the numbers", std::string(" 1 \n 0 \n\x00\x01\x02\n", 12),
       "item 3: expected a number, found \"\\x00\\x01\\x02\""},
  };
  // Gives the model values that a read or load would change, so a partial update is noticed. The
  // level 42 is not what these drivers would yield; a recalculation gives 92.
  const SpeakerModel before = [] {
    SpeakerModel m = twoDriverModel();
    m.filePath = "XFILES\\KEEP.MOD";
    m.modified = true;
    m.referenceLevel = 42;
    return m;
  }();
  const std::string beforeText = fileText(before);
  for (const auto& c : cases) {
    // A new copy for each case, so one failing case cannot spoil the next.
    SpeakerModel model = before;
    auto status = readModelText(model, crlf(c.text));
    EXPECT_FALSE(status) << c.name;
    if (status) continue;
    EXPECT_EQ(status.error(), c.error) << c.name;
    // Covers the fields that are written to the file; the checks after it take the ones that are
    // not.
    EXPECT_EQ(fileText(model), beforeText) << c.name;
    EXPECT_EQ(model.filePath, before.filePath) << c.name;
    EXPECT_TRUE(model.modified) << c.name;
    EXPECT_EQ(model.referenceLevel, 42) << c.name;
    EXPECT_EQ(model.drivers[2].polynomial.gain, before.drivers[2].polynomial.gain) << c.name;
  }
}

// Gives each test an empty XFILES directory on the real disk and removes it afterwards. Paths go
// to the code under test through dosPath, while the tests look at the result through dir_.
class ModelFileDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id are part of the path, so tests that run at the same time in
    // separate processes do not share a directory.
    dir_ =
        fs::temp_directory_path() /
        ("zentra_model_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
         std::to_string(::getpid()));
    // Clears what an aborted run may have left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "XFILES");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Host directory, then a backslash and the name, so the file layer has to turn the last
  // separator into that of the host. Some tests pass a name with the message text attached, which
  // gives the full expected error.
  std::string dosPath(const std::string& name) const {
    return (dir_ / "XFILES").string() + "\\" + name;
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "XFILES"))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(ModelFileDisk, SaveAndLoadRoundTrip) {
  SpeakerModel model = twoDriverModel();
  // Set so that the save can be seen to clear it; the load below is prepared in the same way.
  model.modified = true;
  const std::string path = dosPath("TEST.MOD");
  ASSERT_TRUE(saveModel(model, path, platform::hostFiles()));
  EXPECT_EQ(model.filePath, path);
  EXPECT_FALSE(model.modified);
  // The listing must hold the target alone, so whatever the save creates on the way has to be
  // gone.
  EXPECT_EQ(listing(), std::vector<std::string>{"TEST.MOD"}) << "no temporary file is left";
  const std::string first = readBytes(dir_ / "XFILES" / "TEST.MOD");
  EXPECT_EQ(first, fileText(twoDriverModel()));

  SpeakerModel loaded = emptyModel();
  loaded.modified = true;
  ASSERT_TRUE(loadModel(loaded, path, platform::hostFiles()));
  EXPECT_EQ(loaded.filePath, path);
  EXPECT_FALSE(loaded.modified);
  ASSERT_TRUE(saveModel(loaded, dosPath("AGAIN.MOD"), platform::hostFiles()));
  // Save, load and save again must give the same bytes under another name.
  EXPECT_EQ(readBytes(dir_ / "XFILES" / "AGAIN.MOD"), first);

  // Saving over an existing file replaces it.
  loaded.description = "Changed";
  ASSERT_TRUE(saveModel(loaded, path, platform::hostFiles()));
  EXPECT_NE(readBytes(dir_ / "XFILES" / "TEST.MOD").find("Changed\r\n"), std::string::npos);
  EXPECT_EQ(listing(), (std::vector<std::string>{"AGAIN.MOD", "TEST.MOD"}));
}

TEST_F(ModelFileDisk, FailedSaveKeepsTheOldStateAndReportsIt) {
  SpeakerModel model = twoDriverModel();
  // Path and flag get values that a successful save would replace; they are checked after both
  // failures.
  model.filePath = "XFILES\\OLD.MOD";
  model.modified = true;

  auto missingDir = saveModel(model, (dir_ / "NOPE").string() + "\\NEW.MOD", platform::hostFiles());
  ASSERT_FALSE(missingDir);
  EXPECT_EQ(missingDir.error(),
            (dir_ / "NOPE").string() + "\\NEW.MOD: cannot create (No such file or directory)");

  // The target cannot be replaced: what stands there stays, nothing half-written is left.
  fs::create_directory(dir_ / "XFILES" / "BUSY.MOD");
  // The file inside makes the directory non-empty, and its content shows afterwards that the
  // failed save did not touch it.
  writeBytes(dir_ / "XFILES" / "BUSY.MOD" / "inside", "kept");
  auto busy = saveModel(model, dosPath("BUSY.MOD"), platform::hostFiles());
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), dosPath("BUSY.MOD: cannot write (Is a directory)"));
  EXPECT_EQ(readBytes(dir_ / "XFILES" / "BUSY.MOD" / "inside"), "kept");
  EXPECT_EQ(listing(), std::vector<std::string>{"BUSY.MOD"});

  EXPECT_EQ(model.filePath, "XFILES\\OLD.MOD");
  EXPECT_TRUE(model.modified);
}

TEST_F(ModelFileDisk, LoadFailuresNameTheFile) {
  SpeakerModel model = twoDriverModel();
  model.filePath = "XFILES\\KEEP.MOD";
  const std::string before = fileText(model);

  // Items are the count, two corners, N, 89, 0 and abc, so the message must name item 7.
  writeBytes(dir_ / "XFILES" / "BAD.MOD", " 1 \r\n 0 \r\n 0 \r\nN\r\n 89 0 abc \r\n");
  fs::create_directory(dir_ / "XFILES" / "DIR.MOD");
  // Five bytes of a valid file with no drivers plus 1 MiB of blanks, so the size is the reason for
  // the refusal, not the content.
  writeBytes(dir_ / "XFILES" / "HUGE.MOD", " 0 \r\n" + std::string(1 << 20, ' '));
  struct Case {
    std::string name;
    std::string error;
  } cases[] = {
      {"MISSING.MOD", "MISSING.MOD: cannot open (No such file or directory)"},
      {"DIR.MOD", "DIR.MOD: cannot read (Is a directory)"},
      {"HUGE.MOD", "HUGE.MOD: cannot read (larger than 1 MiB)"},
      {"BAD.MOD", "BAD.MOD: item 7: expected a number, found \"abc\""},
  };
  for (const auto& c : cases) {
    auto status = loadModel(model, dosPath(c.name), platform::hostFiles());
    EXPECT_FALSE(status) << c.name;
    if (status) continue;
    EXPECT_EQ(status.error(), dosPath(c.error));
    // The same model is used for all the cases, so it must come through each failure unchanged.
    EXPECT_EQ(fileText(model), before) << c.name;
    EXPECT_EQ(model.filePath, "XFILES\\KEEP.MOD") << c.name;
  }
}

// The workspace of a user whose XFILES came from a DOS disk in lower case.
TEST_F(ModelFileDisk, SavesIntoAndLoadsFromALowerCaseXfiles) {
  fs::rename(dir_ / "XFILES", dir_ / "xfiles");
  writeBytes(dir_ / "xfiles" / "old.mod", "an older model");
  const fs::path previous = fs::current_path();
  // The names below are relative, so the process has to stand in the test directory. It goes back
  // before the first check, because a failing ASSERT would otherwise leave it in a directory that
  // TearDown removes.
  fs::current_path(dir_);
  SpeakerModel model = twoDriverModel();
  const auto saved = saveModel(model, "XFILES\\NEW.MOD", platform::hostFiles());
  const auto over = saveModel(model, "XFILES\\OLD.MOD", platform::hostFiles());
  SpeakerModel loaded = emptyModel();
  // Asks in lower case for the file just saved in upper case.
  const auto load = loadModel(loaded, "XFILES\\new.mod", platform::hostFiles());
  fs::current_path(previous);

  EXPECT_TRUE(saved) << saved.error();
  EXPECT_TRUE(over) << over.error();
  ASSERT_TRUE(load) << load.error();
  EXPECT_FALSE(fs::exists(dir_ / "XFILES")) << "no second directory in another case";
  // A new file keeps the case it was given, inside the directory that was already there.
  EXPECT_EQ(readBytes(dir_ / "xfiles" / "NEW.MOD"), fileText(twoDriverModel()));
  // An existing file is overwritten under its old name, which is why the listing at the end has
  // two entries and not three.
  EXPECT_EQ(readBytes(dir_ / "xfiles" / "old.mod"), fileText(twoDriverModel()));
  EXPECT_EQ(fileText(loaded), fileText(twoDriverModel()));
  // The model remembers the path as the caller wrote it, not as it is spelled on disk.
  EXPECT_EQ(loaded.filePath, "XFILES\\new.mod");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "xfiles"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.MOD", "old.mod"}));
}

// Files in memory; a replace fails while `full` is set.
class MemoryFiles : public platform::FileLayer {
 public:
  // The size limit is ignored here. The message has the same wording as the disk layer for a
  // missing file.
  platform::Result<std::string> readFile(const std::string& name, std::size_t,
                                         platform::FileRole) override {
    auto found = files.find(name);
    if (found == files.end())
      return platform::failure(name + ": cannot open (No such file or directory)");
    return found->second;
  }
  // Fails before the map is touched, so the earlier content of the name stays.
  platform::Status replaceFile(const std::string& name, std::string_view text,
                               platform::FileRole) override {
    if (full) return platform::failure(name + ": cannot write (No space left on device)");
    files[name] = std::string(text);
    return platform::success();
  }
  // Removing a name that is not there counts as success.
  platform::Status removeFile(const std::string& name) override {
    files.erase(name);
    return platform::success();
  }
  platform::Result<std::vector<platform::HostEntry>> listDirectory(const std::string&) override {
    return std::vector<platform::HostEntry>{};
  }
  // Keyed by the name exactly as passed, backslashes and case included, so it shows which path the
  // code under test handed over.
  std::map<std::string, std::string> files;
  bool full = false;
};

TEST(ModelFileLayer, LoadAndSaveGoThroughTheLayerGiven) {
  MemoryFiles memory;
  SpeakerModel model = twoDriverModel();
  ASSERT_TRUE(saveModel(model, "XFILES\\A.MOD", memory));
  EXPECT_EQ(memory.files["XFILES\\A.MOD"], fileText(twoDriverModel()));

  SpeakerModel loaded = emptyModel();
  ASSERT_TRUE(loadModel(loaded, "XFILES\\A.MOD", memory));
  EXPECT_EQ(fileText(loaded), fileText(twoDriverModel()));

  // From here on replaceFile refuses, while reading still works.
  memory.full = true;
  loaded.description = "Changed";
  loaded.modified = true;
  auto failed = saveModel(loaded, "XFILES\\B.MOD", memory);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "XFILES\\B.MOD: cannot write (No space left on device)");
  // The path still comes from the load of A.MOD, so a failed save under a new name does not rename
  // the model.
  EXPECT_EQ(loaded.filePath, "XFILES\\A.MOD");
  EXPECT_TRUE(loaded.modified);

  auto missing = loadModel(loaded, "XFILES\\NONE.MOD", memory);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "XFILES\\NONE.MOD: cannot open (No such file or directory)");
  // The unsaved change survives a load that finds no file.
  EXPECT_EQ(loaded.description, "Changed");
}

TEST(SampleModels, ReadBackIdentically) {
  for (const char* name : {"TWOWAY.MOD", "THREEWAY.MOD", "FULLRNG.MOD"}) {
    // The source directory is a macro that the build has to define; the samples are read from the
    // source tree itself.
    const fs::path path = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / name;
    SpeakerModel model = emptyModel();
    auto status =
        loadModelFile(model, path.string(), std::string("XFILES\\") + name, platform::hostFiles());
    EXPECT_TRUE(status) << name << ": " << (status ? "" : status.error());
    if (!status) continue;
    EXPECT_GE(model.driverCount, 1) << name;
    EXPECT_TRUE(isPlottable(model)) << name;
    EXPECT_FALSE(model.description.empty()) << name;
    // The samples must be byte for byte in the writer's own layout. One edited by hand with other
    // spacing may still load but fails here.
    EXPECT_EQ(fileText(model), readBytes(path)) << name;
  }
}

TEST(WalkAllChoices, WriteReadWriteIsStable) {
  // Every network with awkward values: exponent forms, seven digits, a zero inside the list.
  for (int firstChoice : {1, 10}) {
    SpeakerModel model = emptyModel();
    // min(1 + 8, 13) = 9 gives nine drivers, min(10 + 8, 13) = 13 gives four.
    const int lastChoice = std::min(firstChoice + 8, 13);
    model.driverCount = static_cast<int16_t>(lastChoice - firstChoice + 1);
    for (int choice = firstChoice; choice <= lastChoice; ++choice) {
      DriverParams& d = model.drivers[choice - firstChoice + 1];
      d.polarity = choice % 2 ? "Y" : "N";
      d.lowCornerHz = static_cast<int16_t>(choice * 7);
      d.lowDamping = 1.0f / 3;
      // Every third choice has no high corner, which leaves its damping and order out of the file.
      // The largest value is 1234 * 13 = 16042, within 16 bits.
      d.highCornerHz = static_cast<int16_t>(choice % 3 ? 1234 * choice : 0);
      d.highDamping = 0.7071068f;
      d.highRolloffOrder = 2;
      d.sensitivityDb = 85.123456f;
      d.depthInches = -0.0625f;
      // Odd choices have no step and even ones do, so both forms of the record occur.
      d.stepFrequencyHz = static_cast<int16_t>(choice % 2 ? 0 : 300);
      d.stepHeightDb = choice % 2 ? 0 : 2.75f;
      d.crossoverChoice = static_cast<CrossoverChoice>(choice);
      // Clears the entries after the closing value that is set below.
      d.components.fill(0);
      const int count = network::componentCountOf(choice);
      for (int k = 0; k < count; ++k)
        d.components[k] = k == 0 ? 7.5f : 1.234567E-05f * static_cast<float>(k * choice);
      // The closing value goes right after the last component, so the count may be at most 16.
      d.components[count] = -1;
      d.description = "Driver with choice " + std::to_string(choice);
    }
    model.description = "All networks";
    const std::string first = fileText(model);
    SpeakerModel read = emptyModel();
    const auto status = readModelText(read, first);
    EXPECT_TRUE(status) << "from choice " << firstChoice << ": " << (status ? "" : status.error());
    if (!status) continue;
    // It is the text that has to be stable: what was read must be written again with the same
    // characters.
    EXPECT_EQ(fileText(read), first);
    for (int slot = 1; slot <= read.driverCount; ++slot) {
      const DriverParams& d = read.drivers[slot];
      network::NetworkPolynomial direct{};
      // Builds the network straight from the list just read, so the one prepared during the read
      // must match it exactly, coefficient by coefficient.
      network::buildNetworkPolynomial(d.crossoverChoice, d.components, direct);
      EXPECT_EQ(d.polynomial.gain, direct.gain) << d.crossoverChoice;
      EXPECT_EQ(d.polynomial.denominatorDegree, direct.denominatorDegree) << d.crossoverChoice;
      EXPECT_EQ(d.polynomial.denominatorCoeffs, direct.denominatorCoeffs) << d.crossoverChoice;
    }
  }
}

// An editor-like visitor: records the fields it is offered and presses Tab at one of them.
class ScriptedEditor : public FieldVisitor {
 public:
  // Edit mode is what puts the driver description first among the fields of a driver; in the file
  // the descriptions come after the drivers.
  WalkMode mode() const override { return WalkMode::kEdit; }
  Step integerField(Field field, int slot, int16_t& value) override {
    // The value is a reference into the walk, so this entry decides that two drivers are visited
    // although the model starts with none.
    if (field == Field::kDriverCount) value = 2;
    return visit(field, slot);
  }
  Step singleField(Field field, int slot, float&) override { return visit(field, slot); }
  Step stringField(Field field, int slot, std::string& value) override {
    if (field == Field::kPolarity) value = "N";
    return visit(field, slot);
  }
  // Replaces the whole list as if it had been typed in; the network of the driver is then prepared
  // from these values.
  Step componentList(int slot, DriverParams& driver) override {
    driver.components = {8, 1E-03f, -1};
    return visit(Field::kComponent, slot);
  }
  // Records the field before it decides, so the field where Tab is pressed is the last one seen
  // for that driver.
  Step visit(Field field, int slot) {
    seen.emplace_back(slot, field);
    return slot == tabSlot && field == tabField ? Flow::kEndDriver : Flow::kNext;
  }
  std::vector<std::pair<int, Field>> seen;
  // The defaults match the driver count, which is offered as slot 0, so a test sets both to place
  // the Tab.
  int tabSlot = 0;
  Field tabField = Field::kDriverCount;
};

TEST(WalkDriversEditMode, SameFieldsDescriptionFirstAndTabEndsTheDriver) {
  SpeakerModel model = emptyModel();
  model.drivers[1].lowCornerHz = 40;  // low damping offered, high corner fields skipped
  model.drivers[1].crossoverChoice = 2;
  // The mirror of driver 1: a high corner without a low one, so the low damping is skipped and
  // high damping and order are offered.
  model.drivers[2].highCornerHz = 3000;
  model.drivers[2].sensitivityDb = 95;
  model.drivers[2].crossoverChoice = 3;
  model.drivers[2].components = {8, 2E-05f, -1};
  ScriptedEditor editor;
  editor.tabSlot = 2;
  editor.tabField = Field::kPolarity;
  // Leaving the last driver early still counts as a walk that succeeded.
  ASSERT_TRUE(walkDrivers(model, editor));

  using F = Field;
  // Neither driver has a step frequency, so no step height appears. Driver 2 stops at its
  // polarity, where Tab is pressed.
  const std::vector<std::pair<int, Field>> expected = {
      {0, F::kDriverCount},      {1, F::kDriverDescription}, {1, F::kLowCornerHz},
      {1, F::kLowDamping},       {1, F::kHighCornerHz},      {1, F::kPolarity},
      {1, F::kSensitivityDb},    {1, F::kDepthInches},       {1, F::kStepFrequencyHz},
      {1, F::kCrossoverChoice},  {1, F::kComponent},         {2, F::kDriverDescription},
      {2, F::kLowCornerHz},      {2, F::kHighCornerHz},      {2, F::kHighDamping},
      {2, F::kHighRolloffOrder}, {2, F::kPolarity},
  };
  EXPECT_EQ(editor.seen, expected);
  EXPECT_EQ(model.driverCount, 2);
  // Driver 1 went through to the end: its network is the 1st order low-pass just entered.
  EXPECT_EQ(model.drivers[1].polynomial.denominatorDegree, 1);
  // The visitor entered 8 and 1E-03, so the coefficient is 1E-03 / 8 = 1.25E-04.
  EXPECT_FLOAT_EQ(model.drivers[1].polynomial.denominatorCoeffs[1], 1E-03f / 8);
  // The level was taken after driver 1's step fields, over all nine slots; Tab in driver 2
  // skipped its network preparation, so its slot keeps the cleared identity.
  EXPECT_EQ(model.referenceLevel, 95);
  EXPECT_EQ(model.drivers[2].polynomial.denominatorDegree, 0);
}

}  // namespace
}  // namespace modeler
