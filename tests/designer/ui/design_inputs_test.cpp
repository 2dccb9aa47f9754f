/*
 * Plays scripted keys into the design entry screens and checks what is then on the page and in the
 * model. A test makes a DesignerSession and starts its script with "c" for a new design or "m" for
 * a stored one. The "m" scripts need storedTwoWay or storedThreeWay as the callback that fills the
 * model before the keys arrive. Afterwards the page is read as a whole golden screen, as text or
 * as attributes. Several message windows are checked with two sessions: one stops at the window,
 * the other also plays the key that closes it.
 */
#include "designer/ui/design_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "designer/cli/design_command.h"
#include "tests/designer/designer_session.h"

namespace designer {
namespace {

namespace fs = std::filesystem;

// The golden screens below are laid out from the entry screens' tables. Page cyan on cyan, the
// rule cyan on black (r), driver labels white on black (b), red labels white on red (R), fields
// while edited yellow on black (e) and after it yellow on red (x), headings light cyan (h), hints
// light green (g) and yellow (y) on cyan, the panel red on red (p) with light green labels (l).

// "C": the number of drivers is asked, the field being edited on row 2.
const test_support::ScreenGolden kDriverCountScreen = {
    .text = R"(

 │ Driver #                            │    │ Number of drivers (2 or 3)      │

 │ Driver description                                                         │

 │ Polarity inversion (Y/N)            │    │ Fixed Sensitivity of (db)       │

                Input the number of drivers to use for this design.

                     Input 2 if you are doing a 2 WAY design.

                     Input 3 if you are doing a 3 WAY design.



────────────────────────────────────────────────────────────────────────────────
)",
    .attributes = R"(

 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbebbbb

 RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR

 RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR

                hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh

                  ggggggggggggggggggggggggggggggggggggggggggg

                  ggggggggggggggggggggggggggggggggggggggggggg



rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
)",
    .legend = {
        {' ', 0x33}, {'r', 0x03}, {'b', 0x0F}, {'R', 0x4F}, {'h', 0x3B}, {'g', 0x3A}, {'e', 0x0E}}};

// Three drivers: the first description being typed, the roles of all three in yellow.
const test_support::ScreenGolden kDriverScreen = {
    .text = R"(

 │ Driver #  1                         │    │ Number of drivers (2 or 3)  3   │

 │ Driver description                                                         │

 │ Polarity inversion (Y/N)         N  │    │ Fixed Sensitivity of (db)   90  │

           Type in a driver description for your convenience (optional).

           For 3 way networks:   DRIVER 1 is the LOW

                                 DRIVER 2 is the HIGH

                                 DRIVER 3 is the MID

────────────────────────────────────────────────────────────────────────────────
)",
    .attributes = R"(

 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

 RRRRRRRRRRRRRRRRRRRRRRReeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeRRR

 RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR

           hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh

           yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

           yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

           yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
)",
    .legend = {
        {' ', 0x33}, {'r', 0x03}, {'b', 0x0F}, {'R', 0x4F}, {'h', 0x3B}, {'y', 0x3E}, {'e', 0x0E}}};

// Two ways, order 2 at 3000 Hz with an 8-ohm low-pass driver: the HP impedance being typed.
const test_support::ScreenGolden kTwoWayPanel = {.text = R"(

 │ Driver #  2                         │    │ Number of drivers (2 or 3)  2   │

 │ Driver description                                                         │

 │ Polarity inversion (Y/N)         N  │    │ Fixed Sensitivity of (db)   90  │

           Input Y or N to determine this drivers relative polarity.

                        Input Y for  INVERTED  phase

                        Input N for   NORMAL   phase



────────────────────────────────────────────────────────────────────────────────

     Order (1 thru 4)        2                     Order 1 is  6db/o
     Frequency               3000                  Order 2 is 12db/o
     LP Impedance            8                     Order 3 is 18db/o
     HP Impedance                                  Order 4 is 24db/o



)",
                                                 .attributes = R"(

 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

 RRRRRRRRRRRRRRRRRRRRRRRxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxRRR

 RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRxRRR    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR

           hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh

                        gggggggggggggggggggggggggggg

                        yyyyyyyyyyyyyyyyyyyyyyyyyyyy



rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
 ppppppppppppppppppppppppppppppppppppppp
 ppplllllllllllllllllllppppppxxxpppppppp           ggggggggggggggggg
 ppplllllllllllllllllllppppppxxxxxxppppp           ggggggggggggggggg
 ppplllllllllllllllllllppppppxxxxppppppp           ggggggggggggggggg
 ppplllllllllllllllllllppppppeeeeppppppp           ggggggggggggggggg
 ppppppppppppppppppppppppppppppppppppppp
 ppppppppppppppppppppppppppppppppppppppp
 ppppppppppppppppppppppppppppppppppppppp
)",
                                                 .legend = {{' ', 0x33},
                                                            {'r', 0x03},
                                                            {'b', 0x0F},
                                                            {'R', 0x4F},
                                                            {'h', 0x3B},
                                                            {'g', 0x3A},
                                                            {'y', 0x3E},
                                                            {'p', 0x44},
                                                            {'l', 0x0A},
                                                            {'e', 0x0E},
                                                            {'x', 0x4E}}};

// Three ways, order 3 from 100 Hz: the order hints hidden, the permissible range shown while the
// higher frequency is typed.
const test_support::ScreenGolden kThreeWayPanel = {.text = R"(

 │ Driver #  3                         │    │ Number of drivers (2 or 3)  3   │

 │ Driver description                                                         │

 │ Polarity inversion (Y/N)         N  │    │ Fixed Sensitivity of (db)   90  │

           Input Y or N to determine this drivers relative polarity.

                        Input Y for  INVERTED  phase

                        Input N for   NORMAL   phase



────────────────────────────────────────────────────────────────────────────────

     Order (1 thru 4)        3            Permissible Higher Frequency Range
                                                   Order 2 is 12db/o
     Lower  Frequency        100                   Order 3 is 18db/o
     Higher Frequency                      300  to  3200 4 is 24db/o
     Low  Impedance
     Mid  Impedance                       Higher Frequency will be adjusted,
     High Impedance                       if necessary.

)",
                                                   .attributes = R"(

 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

 RRRRRRRRRRRRRRRRRRRRRRRxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxRRR

 RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRxRRR    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR

           hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh

                        gggggggggggggggggggggggggggg

                        yyyyyyyyyyyyyyyyyyyyyyyyyyyy



rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
 ppppppppppppppppppppppppppppppppppppppp
 ppplllllllllllllllllllppppppxxxpppppppp  gggggggggggggggggggggggggggggggggg
 ppppppppppppppppppppppppppppppppppppppp
 ppplllllllllllllllllllppppppxxxxxxppppp
 ppplllllllllllllllllllppppppeeeeeeppppp  hhhhhhhhhhhhhh
 ppplllllllllllllllllllppppppppppppppppp
 ppplllllllllllllllllllppppppppppppppppp  gggggggggggggggggggggggggggggggggg
 ppplllllllllllllllllllppppppppppppppppp  ggggggggggggg
 ppppppppppppppppppppppppppppppppppppppp
)",
                                                   .legend = {{' ', 0x33},
                                                              {'r', 0x03},
                                                              {'b', 0x0F},
                                                              {'R', 0x4F},
                                                              {'h', 0x3B},
                                                              {'g', 0x3A},
                                                              {'y', 0x3E},
                                                              {'p', 0x44},
                                                              {'l', 0x0A},
                                                              {'e', 0x0E},
                                                              {'x', 0x4E}}};

// The field at column 30 of the parameter panel being edited (row 18 order ... 24 high
// impedance); 0 when none is.
int editedPanelRow(const DesignerSession& session) {
  // Covers both layouts: the two-way fields stand on rows 18 to 21, the three-way ones on 18 and
  // 20 to 24. Column 30 is where a value field begins, so one cell per row is enough. A field that
  // has been left turns to 0x4E and no longer counts.
  for (int row = 18; row <= 24; ++row)
    if (session.attributeAt(row, 30) == 0x0E) return row;
  // Zero is no row of the panel, so a test can expect it as the sign that the panel is gone. The
  // menu's colours do not include 0x0E, so a finished design that is back at the menu gives 0.
  return 0;
}
// The two layouts share rows: 20 is the LP impedance in two ways but the lower frequency in three,
// 21 the HP impedance or the higher frequency. A row number names a field only together with the
// number of drivers.
constexpr int kOrderRow = 18, kFrequencyRow = 19, kLpRow = 20, kHpRow = 21;
constexpr int kLowerRow = 20, kHigherRow = 21, kLowRow = 22, kMidRow = 23, kHighRow = 24;

// A design that "M" can take up again: two ways of order 3 at 3000 Hz on 8 ohms.
void storedTwoWay(Designer& designer) {
  DesignModel& model = designer.model;
  // "M" does nothing while modelExists is 0, so without this the rest of a script would be typed
  // at the menu.
  model.modelExists = 1;
  model.driverCount = 2;
  // Drivers are counted from 1, as on the screen.
  for (int i = 1; i <= 2; ++i) model.drivers[i].polarity = "N";
  model.order = 3;
  model.crossoverFrequencyHz = 3000;
  model.lpImpedance = 8;
  model.hpImpedance = 8;
}

// Three ways of order 1 from 300 to 3000 Hz on 8 ohms, without absorption.
void storedThreeWay(Designer& designer) {
  // crossoverChoice is not set here and must stay so: tests take a non-zero value as proof that
  // the calculation has run and a zero as proof that it has not.
  DesignModel& model = designer.model;
  model.modelExists = 1;
  model.driverCount = 3;
  for (int i = 1; i <= 3; ++i) model.drivers[i].polarity = "N";
  // Order 1 needs no table file, so a script can run through to the menu without a table
  // directory. Tests about tables raise the order to 3 or 4 after calling this.
  model.order = 1;
  model.lowerFrequencyHz = 300;
  model.higherFrequencyHz = 3000;
  model.lowImpedance = model.midImpedance = model.highImpedance = 8;
}

// Each script stops in the middle of an entry, so the field still being edited is yellow on black
// in the golden. The number of drivers is taken without Enter, which is why "c3" alone already
// stands in the first description.
TEST(DesignInputs, EntryScreensAsTheyAreLaidOut) {
  const struct {
    std::string keys;
    const test_support::ScreenGolden* screen;
  } cases[] = {
      {"c", &kDriverCountScreen},
      {"c3", &kDriverScreen},
      {"c2" + keepDrivers(2) + "2{Enter}3000{Enter}8{Enter}", &kTwoWayPanel},
      {"c3" + keepDrivers(3) + "3{Enter}100{Enter}", &kThreeWayPanel},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    // run gives true once the program has been left with "E", so false means that the entry screen
    // is still up.
    EXPECT_FALSE(session.run(c.keys)) << c.keys;
    EXPECT_TRUE(test_support::screenMatches(session.page(), *c.screen)) << c.keys;
  }
}

// The count is taken by the key itself. In "42" the 4 is refused and the 2 then taken, while "14"
// holds two refused keys and the question stays. The model's count remains 0 until a valid key
// arrives.
TEST(DesignInputs, TheDriverCountTakesTwoOrThree) {
  const struct {
    std::string keys;
    int count;  // 0: still asked
  } cases[] = {{"1", 0}, {"4", 0}, {"0", 0},  {"{Enter}", 0}, {"x{Esc}", 0},
               {"2", 2}, {"3", 3}, {"14", 0}, {"42", 2}};
  for (const auto& c : cases) {
    DesignerSession session;
    session.run("c" + c.keys);
    EXPECT_EQ(session.designer.model.driverCount, c.count) << c.keys;
    // The whole screen is compared after a refusal, so a refused key may not leave a character or
    // a message behind.
    if (c.count == 0) {
      EXPECT_TRUE(test_support::screenMatches(session.page(), kDriverCountScreen)) << c.keys;
    } else {
      EXPECT_EQ(session.attributeAt(4, 25), 0x0E) << c.keys;  // the first description
      EXPECT_EQ(session.textAt(2, 75, 1), std::to_string(c.count)) << c.keys;
    }
  }
}

// Every script finishes driver 1 and stops at driver 2. The letters for the polarity are typed in
// lower case and arrive as capitals, so "y" is stored as "Y"; the offered "N" is kept by a plain
// Enter.
TEST(DesignInputs, DescriptionsAndPolarities) {
  const struct {
    std::string keys;  // for driver 1 of two, after "C" and the count
    std::string description;
    std::string polarity;
  } cases[] = {
      {"{Enter}{Enter}", "", "N"},
      {"Woofer 8{Enter}y{Enter}", "Woofer 8", "Y"},  // Caps Lock is off for the description only
      {"{Esc}{Tab}{Enter}{Enter}", "", "N"},         // only Enter ends the description
      {"{Enter}x{Enter}y{Enter}", "", "Y"},          // X is stored, and asked again
      {"{Enter}n{Enter}", "", "N"},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    session.run("c2" + c.keys);
    const DesignDriver& driver = session.designer.model.drivers[1];
    std::string description = c.description;
    // A description that is taken is stored at the full field width, filled up with blanks. Even
    // an empty entry becomes kDescriptionWidth blanks, not an empty string.
    description.resize(kDescriptionWidth, ' ');
    EXPECT_EQ(driver.description, description) << c.keys;
    EXPECT_EQ(driver.polarity, c.polarity) << c.keys;
    // No key is spent on the sensitivity: it is 90 for a new driver whatever was typed.
    EXPECT_EQ(driver.sensitivityDb, 90) << c.keys;
    EXPECT_EQ(session.textAt(2, 13, 2), " 2") << c.keys;  // driver 2 is asked now
  }
}

// A comma would split the description when ZENTRA reads the export: refused in a window.
TEST(DesignInputs, ADescriptionTheExportCannotCarryIsRefused) {
  // The first session ends with the window open. Its rows are joined at full width, with borders
  // and padding in between, so the phrase searched for has to lie within a single row of the
  // window.
  DesignerSession session;
  session.run("c2a,b{Enter}");
  std::string window;
  for (int row = 10; row <= 12; ++row) window += session.textAt(row, 1, 80);
  EXPECT_NE(window.find("The description is not taken: a driver description may not hold a"),
            std::string::npos)
      << window;
  DesignerSession after;
  // The first Enter is refused, the second closes the window. The field then holds "a,b" again
  // with the cursor at its start, so three {Del} empty it and the last Enter stores blanks.
  after.run("c2a,b{Enter}{Enter}{Del}{Del}{Del}{Enter}");
  std::string blank(kDescriptionWidth, ' ');
  EXPECT_EQ(after.designer.model.drivers[1].description, blank);
  EXPECT_EQ(after.attributeAt(6, 37), 0x0E);  // on to the polarity
}

// A description refused in its window comes back as it was typed, to be mended: the whole entry
// screen of the first of two drivers, the field being edited again.
TEST(DesignInputs, ARefusedDescriptionKeepsItsTypedText) {
  for (const std::string typed : {"Woofer, 8 in", "\"Tweeter", "a,b"}) {
    SCOPED_TRACE(typed);
    std::string field = typed;
    // Padding to the field width keeps the right border of the golden row in its column, whatever
    // the length of the typed text.
    field.resize(kDescriptionWidth, ' ');
    // Built for each typed text because the description row differs; the attributes stay the same.
    // With two drivers the role hints are light green, where the three-way screen has them in
    // yellow.
    const std::string text = R"(

 │ Driver #  1                         │    │ Number of drivers (2 or 3)  2   │

 │ Driver description   )" + field +
                             R"(  │

 │ Polarity inversion (Y/N)         N  │    │ Fixed Sensitivity of (db)   90  │

           Type in a driver description for your convenience (optional).

           For 2 way networks:   DRIVER 1 is the LOW

                                 DRIVER 2 is the HIGH



────────────────────────────────────────────────────────────────────────────────
)";
    const test_support::ScreenGolden golden = {.text = text,
                                               .attributes = R"(

 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

 RRRRRRRRRRRRRRRRRRRRRRReeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeRRR

 RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR

           hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh

           ggggggggggggggggggggggggggggggggggggggggg

           gggggggggggggggggggggggggggggggggggggggggg



rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
)",
                                               .legend = {{' ', 0x33},
                                                          {'r', 0x03},
                                                          {'b', 0x0F},
                                                          {'R', 0x4F},
                                                          {'h', 0x3B},
                                                          {'g', 0x3A},
                                                          {'e', 0x0E}}};
    DesignerSession session;
    session.run("c2" + typed + "{Enter}{Enter}");  // the window's key, then the field again
    EXPECT_TRUE(test_support::screenMatches(session.page(), golden));
    // A description that was taken would be blank-filled to kDescriptionWidth, so the empty string
    // shows that the model was not touched.
    EXPECT_EQ(session.designer.model.drivers[1].description, "");  // nothing taken
  }
}

// The range is tested before rounding: 0.6 would round to 1 and 4.4 to 4, yet both are refused.
// Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. A letter after the number
// is ignored, as "2a" gives 2. Only Enter ends the field: Esc, Tab or a field filled with "123"
// leave it being edited.
TEST(DesignInputs, TheOrderIsRoundedAndRangeChecked) {
  const struct {
    std::string keys;  // typed into a blank field; {Ins} puts the point between two digits
    int order;         // 0: refused
  } cases[] = {
      {"06{Home}{Right}{Ins}.{Enter}", 0},
      {"44{Home}{Right}{Ins}.{Enter}", 0},
      {"14{Home}{Right}{Ins}.{Enter}", 1},
      {"35{Home}{Right}{Ins}.{Enter}", 4},
      {"25{Home}{Right}{Ins}.{Enter}", 2},
      {"2a{Enter}", 2},
      {"4{Enter}", 4},
      {"5{Enter}", 0},
      {"{Enter}", 0},
      {"3{Esc}", 0},
      {"3{Tab}", 0},
      {"123", 0},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    session.run("c2" + keepDrivers(2) + c.keys);
    // The order is still 0 in a new design, so 0 in the table can stand for an entry that was not
    // stored.
    EXPECT_EQ(session.designer.model.order, c.order) << c.keys;
    EXPECT_EQ(editedPanelRow(session), c.order == 0 ? kOrderRow : kFrequencyRow) << c.keys;
  }
}

// Two ways keep a whole number of hertz with halves going to the even neighbour: 50.5 becomes 50
// and 51.5 becomes 52. Three ways keep 50.5 as typed. The limits 20 and 20000 are allowed
// themselves and are tested on the typed value, so 19.9 is refused although it would round to 20.
TEST(DesignInputs, FrequenciesAreRoundedInTwoWaysOnly) {
  const struct {
    int drivers;
    std::string typed;
    float stored;  // 0: refused
  } cases[] = {
      {2, "50.5", 50}, {2, "51.5", 52}, {2, "20", 20},      {2, "20000", 20000},
      {2, "19.9", 0},  {2, "20001", 0}, {3, "50.5", 50.5f}, {3, "19.99", 0},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    session.run("c" + std::to_string(c.drivers) + keepDrivers(c.drivers) + "2{Enter}" + c.typed +
                "{Enter}");
    const DesignModel& model = session.designer.model;
    const bool two = c.drivers == 2;
    // The two layouts store into different members; the cast gives both branches the type of the
    // expected value. A refused frequency leaves its member at 0.
    EXPECT_EQ(two ? static_cast<float>(model.crossoverFrequencyHz) : model.lowerFrequencyHz,
              c.stored)
        << c.drivers << " ways, " << c.typed;
    // Row 20 has opposite meanings here: in two ways it is the LP impedance, reached after a
    // frequency was taken, in three ways it is the lower frequency, asked again after a refusal.
    const int next =
        two ? (c.stored != 0 ? kLpRow : kFrequencyRow) : (c.stored != 0 ? kHigherRow : kLowerRow);
    EXPECT_EQ(editedPanelRow(session), next) << c.drivers << " ways, " << c.typed;
  }
}

// Stored values are offered cut to the field: 12.25 as "12.2", which Enter stores.
TEST(DesignInputs, StartingTexts) {
  // The text is cut, not rounded: 666.6667 in six columns gives "666.66" and not "666.67". Zero is
  // offered as a blank field, and shorter numbers are filled up with blanks on the right.
  const struct {
    float value;
    int width;
    std::string text;
  } cases[] = {{12.25f, 4, "12.2"},  {0, 4, "    "},           {3000, 6, "3000  "},
               {50.5f, 6, "50.5  "}, {666.6667f, 6, "666.66"}, {8, 4, "8   "}};
  for (const auto& c : cases)
    EXPECT_EQ(startingText(c.value, c.width), c.text) << c.value << " in " << c.width;

  DesignerSession session;
  // The four Enters accept the order, the frequency, the LP and the HP impedance as offered.
  // Accepting is not neutral: the text on the screen is read back, so 12.25 is replaced by 12.2
  // without a digit being typed.
  session.run("m" + keepDrivers(2) + "{Enter}{Enter}{Enter}{Enter}", [](Designer& designer) {
    storedTwoWay(designer);
    designer.model.lpImpedance = 12.25f;
  });
  EXPECT_EQ(session.designer.model.lpImpedance, 12.2f);
  // The calculation runs after the last field and works with the shortened 12.2, not with the
  // value stored before.
  EXPECT_EQ(session.designer.model.drivers[1].components[0], 12.2f);
}

// Caps Lock swaps the case of scripted letters, so "8a" arrives as "8A" and switches absorption
// on, while "8A" arrives as "8a" and does not. Enter alone keeps the setting for an offered 8. It
// is lost for 12.5, which is four characters long by itself, and also when "6 " is typed over the
// offered text.
TEST(DesignInputs, AnUpperCaseAInTheMidImpedanceAbsorbsTheGain) {
  const struct {
    float storedMid;
    int storedAbsorb;
    std::string keys;  // a script's "a" arrives as "A"
    float mid;
    int absorb;
  } cases[] = {
      {8, 0, "8a{Enter}", 8, 1}, {8, 0, "8A{Enter}", 8, 0},     {12.5f, 1, "{Enter}", 12.5f, 0},
      {8, 1, "{Enter}", 8, 1},   {8, 0, "{End}a{Enter}", 8, 1}, {8, 1, "6 {Enter}", 6, 0},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    // Four Enters keep the order, both frequencies and the low impedance; the keys of the case
    // then go to the mid impedance, and the last Enter accepts the high one.
    session.run("m" + keepDrivers(3) + "{Enter}{Enter}{Enter}{Enter}" + c.keys + "{Enter}",
                [&c](Designer& designer) {
                  storedThreeWay(designer);
                  designer.model.midImpedance = c.storedMid;
                  designer.model.absorbGain = c.storedAbsorb != 0;
                });
    const DesignModel& model = session.designer.model;
    EXPECT_EQ(model.midImpedance, c.mid) << c.keys;
    EXPECT_EQ(model.absorbGain, c.absorb) << c.keys;
    // The resistance is positive only when the gain is absorbed, so it shows that the calculation
    // used the flag and did not merely store it.
    EXPECT_EQ(model.attenuationResistance > 0, c.absorb == 1) << c.keys;
    EXPECT_NE(model.drivers[3].crossoverChoice, 0) << c.keys;  // computed, back at the menu
  }
}

// Esc does not go back past certain fields. In two ways the frequency is such a stop: Esc there
// stays, and from the HP impedance it leads to the LP impedance and then to the frequency, never
// to the order. In three ways the lower frequency and the low impedance are stops, so the
// impedances do not lead back to the frequencies.
TEST(DesignInputs, EscStepsBackOneField) {
  const struct {
    int drivers;
    std::string keys;  // after "M" and the drivers, every field holding its stored value
    int row;
  } cases[] = {
      {2, "{Esc}", kOrderRow},
      {2, "{Enter}{Esc}", kFrequencyRow},
      {2, "{Enter}{Enter}{Esc}", kFrequencyRow},
      {2, "{Enter}{Enter}{Enter}{Esc}", kLpRow},
      {2, "{Enter}{Enter}{Enter}{Esc}{Esc}", kFrequencyRow},
      {3, "{Enter}{Esc}", kLowerRow},
      {3, "{Enter}{Enter}{Esc}", kLowerRow},
      {3, "{Enter}{Enter}{Enter}{Esc}", kLowRow},
      {3, "{Enter}{Enter}{Enter}{Enter}{Esc}", kLowRow},
      {3, "{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}", kMidRow},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    session.run("m" + keepDrivers(c.drivers) + c.keys,
                c.drivers == 2 ? storedTwoWay : storedThreeWay);
    EXPECT_EQ(editedPanelRow(session), c.row) << c.drivers << " ways, " << c.keys;
  }
}

// Frequencies the three-way calculation cannot take: its message on row 25 (white on cyan), the
// frequencies asked again, nothing computed.
TEST(DesignInputs, ThreeWayFrequenciesThatAreRefused) {
  // The limits depend on the order: exactly twice the lower frequency is still refused for order
  // 2, a ratio of 2 is below the 3 that order 3 needs, and order 1 refuses equal frequencies. In
  // the last case 20000 / 700 is about 28.6, which the table raises to 29, and 29 x 700 = 20300.
  const struct {
    int order;
    float lower, higher;
    std::string message;
  } cases[] = {
      {2, 1000, 2000, "Higher frequency must be greater than 2 times Lower frequency."},
      {3, 1000, 2000, "Higher frequency must be 3 to 31 times Lower frequency.       "},
      {1, 1000, 1000, "Higher frequency must be above Lower frequency.               "},
      // The table's ratio 29 would carry 20000 to 20300, which the field itself refuses.
      {3, 700, 20000, "Higher Frequency becomes 20300, above 20000: enter again.     "},
  };
  for (const auto& c : cases) {
    // Declared before the session, so the directory is removed only after the session has been
    // destroyed. Each case gets its own copy of the three tables.
    test_support::TempDir tables;
    for (const char* name : {"TSGPP.DTA", "TSGPN.DTA", "FSGP.DTA"})
      fs::copy_file(fs::path(ZENTRA_SOURCE_DIR) / "share" / name, tables.path() / name);
    DesignerSession session;
    session.designer.tableDirectory = tables.path();
    // Six Enters accept the order, the two frequencies and the three impedances. The pair is
    // judged only when the calculation starts after the sixth, so the refusal leads back over
    // fields that were already accepted.
    session.run("m" + keepDrivers(3) + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
                [&c](Designer& designer) {
                  storedThreeWay(designer);
                  designer.model.order = static_cast<int16_t>(c.order);
                  designer.model.lowerFrequencyHz = c.lower;
                  designer.model.higherFrequencyHz = c.higher;
                });
    // The messages are compared over 62 columns, the length of the longest. Trailing blanks in the
    // shorter ones check that nothing else stands in the rest of the line, and the two attributes
    // below are those of its ends.
    EXPECT_EQ(session.textAt(25, 2, 62), c.message) << c.order << " " << c.higher;
    EXPECT_EQ(session.attributeAt(25, 2), 0x3F) << c.order << " " << c.higher;
    EXPECT_EQ(session.attributeAt(25, 63), 0x3F) << c.order << " " << c.higher;
    EXPECT_EQ(editedPanelRow(session), kLowerRow) << c.order << " " << c.higher;
    EXPECT_EQ(session.designer.model.drivers[1].crossoverChoice, 0) << c.order << " " << c.higher;
    // The refused value stays in the model as it was; in the last case it is 20000 and not the
    // 20300 that the table would give.
    EXPECT_EQ(session.designer.model.higherFrequencyHz, c.higher) << c.order << " " << c.higher;
  }
}

// The adjusted higher frequency of APC orders 3 and 4 is kept, with the typed one beside it; one
// that would pass 20000 is refused until a pair fits.
TEST(DesignInputs, TheAdjustedHigherFrequencyStaysInItsRange) {
  // With a lower frequency of 700, the typed 7100 is a ratio of about 10.14 and is raised to 10.5,
  // giving 7350. 7000 is exactly 10 times and stays, and then the typed value is kept as 0. {A-C}
  // comes before the retyped 7000, which is shorter than the 20000 it replaces.
  const struct {
    float higher;
    std::string retyped;  // after a refusal: the lower kept, the higher typed again
    float adjusted;
    float typed;
  } cases[] = {
      {7100, "", 7350, 7100},
      {7000, "", 7000, 0},
      {20000, "{Enter}{A-C}7000{Enter}", 7000, 0},
      {20000, "{Enter}19000{Enter}{Enter}19000{Enter}", 19250, 19000},  // 29 x 700 = 20300 again
  };
  for (const auto& c : cases) {
    test_support::TempDir tables;
    for (const char* name : {"TSGPP.DTA", "TSGPN.DTA", "FSGP.DTA"})
      fs::copy_file(fs::path(ZENTRA_SOURCE_DIR) / "share" / name, tables.path() / name);
    DesignerSession session;
    session.designer.tableDirectory = tables.path();
    // After a refusal only the two frequencies are asked again. The impedances accepted before are
    // used as they are, so the script of the third case ends with the higher frequency and is back
    // at the menu.
    session.run("m" + keepDrivers(3) + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" + c.retyped,
                [&c](Designer& designer) {
                  storedThreeWay(designer);
                  designer.model.order = 3;
                  designer.model.lowerFrequencyHz = 700;
                  designer.model.higherFrequencyHz = c.higher;
                });
    const DesignModel& model = session.designer.model;
    EXPECT_EQ(model.higherFrequencyHz, c.adjusted) << c.higher << c.retyped;
    EXPECT_EQ(session.designer.enteredHigherFrequencyHz, c.typed) << c.higher << c.retyped;
    EXPECT_EQ(model.drivers[3].crossoverChoice, 10) << c.higher << c.retyped;
    EXPECT_EQ(editedPanelRow(session), 0) << c.higher << c.retyped;  // back at the menu
  }
}

// A table row that gives no crossover is named in the window, nothing of it is taken, and the
// order is asked again, as for a table that cannot be read.
TEST(DesignInputs, ATableRowThatGivesNoDesignIsShownAndNotTaken) {
  // The design runs from 300 to 3000 Hz, a ratio of 10, so the row beginning with 10 is used. That
  // is the first row of the FSGP.DTA case and the second of the TSGPP.DTA case, and the message
  // counts rows from 1.
  const struct {
    const char* file;
    const char* rows;
    int order;
    std::string message;
  } cases[] = {
      {"FSGP.DTA", " 10 1 1 1 1\r\n", 4,
       "FSGP.DTA: row 1 gives no design that can be built: L12 would be infinity H"},
      {"TSGPP.DTA", " 3 2 2 9\r\n 10 0.001 2 30\r\n", 3,
       "TSGPP.DTA: row 2 gives no design that can be built: C12 would be -6.644751E-11 F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test_support::TempDir tables;
    tables.write(c.file, c.rows);
    // Used for both sessions below. It refers to the case and to the directory, which live until
    // the end of the loop body.
    auto prepare = [&c, &tables](Designer& designer) {
      storedThreeWay(designer);
      designer.tableDirectory = tables.path();
      designer.model.order = static_cast<int16_t>(c.order);
    };
    const std::string keys = "m" + keepDrivers(3) + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    DesignerSession session;
    session.run(keys, prepare);
    std::string window;
    for (int row = 10; row <= 12; ++row) window += session.textAt(row, 1, 80);
    // The message is longer than one line of the window and is broken between words. Removing the
    // padding and the border, 0xB3 in code page 437, from each row and joining the rest with
    // single blanks makes it searchable as one text.
    std::string joined;  // the window's lines, each trimmed, joined by blanks
    for (std::size_t at = 0; at < window.size(); at += 80) {
      std::string line = window.substr(at, 80);
      const auto from = line.find_first_not_of(" \xB3"), to = line.find_last_not_of(" \xB3");
      if (from != std::string::npos)
        joined += (joined.empty() ? "" : " ") + line.substr(from, to - from + 1);
    }
    EXPECT_NE(joined.find(c.message), std::string::npos) << joined;

    DesignerSession after;
    after.run(keys + "{Enter}", prepare);
    EXPECT_EQ(editedPanelRow(after), kOrderRow);
    EXPECT_EQ(after.designer.model.drivers[1].crossoverChoice, 0);
    // 3000 is what storedThreeWay put there, so the failed calculation has written nothing back.
    EXPECT_EQ(after.designer.model.higherFrequencyHz, 3000);
  }
}

// The entry screen and `vantorex design` take the same three-way frequencies: an adjusted higher
// frequency above 20000 Hz is refused by both, in the same words.
TEST(DesignInputs, TheScreenAndTheCommandTakeTheSameFrequencies) {
  // The table orders 3 and 4 are tried with the same numbers on both paths. 3060 / 300 is 10.2,
  // which order 3 raises to 10.5 and so to 3150; 3000 / 300 is exactly 10 and is not changed.
  const struct {
    int order;
    const char* lower;
    const char* higher;
    float adjusted;  // 0: refused
  } cases[] = {
      {3, "700", "20000", 0},  // the row 29 of TSGPP.DTA: 20300
      {4, "700", "20000", 0},  // FSGP.DTA likewise
      {3, "700", "19000", 19250}, {4, "300", "3000", 3000}, {3, "300", "3060", 3150},
  };
  const fs::path share = fs::path(ZENTRA_SOURCE_DIR) / "share";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + " " + c.lower + " " + c.higher);
    DesignRequest request;
    request.ways = "3";
    request.order = std::to_string(c.order);
    request.lower = c.lower;
    request.higher = c.higher;
    request.impedances = "8,8,8";
    request.tableDirectories = {share};
    auto commanded = runDesignRequest(request, platform::hostFiles());

    DesignerSession session;
    session.designer.tableDirectory = share;
    session.run("m" + keepDrivers(3) + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
                [&c](Designer& designer) {
                  storedThreeWay(designer);
                  designer.model.order = static_cast<int16_t>(c.order);
                  // Converted from the same text that the request holds, so both paths start from
                  // equal frequencies.
                  designer.model.lowerFrequencyHz = std::stof(c.lower);
                  designer.model.higherFrequencyHz = std::stof(c.higher);
                });
    const DesignModel& screened = session.designer.model;
    if (c.adjusted == 0) {
      const std::string message = "Higher Frequency becomes 20300, above 20000: enter again.";
      EXPECT_FALSE(commanded.ok());
      // EXPECT_FALSE lets the test go on after a failure, so the error is read only when there is
      // one.
      if (!commanded.ok()) {
        // The command puts its option names in front; the words after them must equal the line on
        // the screen.
        EXPECT_EQ(commanded.error(), "--lower, --higher: " + message);
      }
      EXPECT_EQ(session.textAt(25, 2, static_cast<int>(message.size())), message);
      EXPECT_EQ(editedPanelRow(session), kLowerRow);
      EXPECT_EQ(screened.drivers[3].crossoverChoice, 0);
    } else {
      EXPECT_TRUE(commanded.ok()) << (commanded.ok() ? "" : commanded.error());
      if (commanded.ok()) {
        EXPECT_EQ(commanded.value().higherFrequencyHz, c.adjusted);
      }
      EXPECT_EQ(editedPanelRow(session), 0);  // back at the menu
      EXPECT_EQ(screened.higherFrequencyHz, c.adjusted);
    }
  }
}

// A table that cannot be read: its message in a window; then the order again, where a design
// without a table can be chosen. Nothing ends the program.
TEST(DesignInputs, AMissingTableIsShownAndTheOrderAskedAgain) {
  // Order 3 is typed over the stored 1, and five Enters accept the frequencies and impedances. No
  // table directory is set for these sessions, and the calculation stops at TSGPP.DTA.
  const std::string keys =
      "m" + keepDrivers(3) + "3{Enter}" + "{Enter}{Enter}{Enter}{Enter}{Enter}";
  DesignerSession session;
  session.run(keys, storedThreeWay);
  std::string window;
  for (int row = 10; row <= 12; ++row) window += session.textAt(row, 1, 80);
  EXPECT_NE(window.find("TSGPP.DTA"), std::string::npos) << window;
  EXPECT_NE(window.find("Press any key to continue."), std::string::npos) << window;

  DesignerSession after;
  after.run(keys + "{Enter}", storedThreeWay);
  EXPECT_EQ(editedPanelRow(after), kOrderRow);
  EXPECT_EQ(after.textAt(20, 5, 19), " Lower  Frequency  ");  // the panel as it was

  // After the window is closed, order 1 is typed and the other five fields are accepted again.
  // That order needs no table, so the same session reaches a computed design.
  DesignerSession order1;
  EXPECT_FALSE(
      order1.run(keys + "{Enter}" + "1{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", storedThreeWay));
  EXPECT_EQ(order1.designer.model.order, 1);
  EXPECT_EQ(order1.designer.model.drivers[3].crossoverChoice, 4);
}

}  // namespace
}  // namespace designer
