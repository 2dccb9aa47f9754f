/*
 * Checks how words giving coil resistances are gathered into a CoilWire, and how that record
 * becomes ohms for the components of a network. addCoilWire adds to the same CoilWire word after
 * word and answers with an empty string or a refusal, so the first two tests feed it whole word
 * lists and compare the record or the last message. The third test fills one CoilWire and asks it
 * for the ohms of several driver slots and networks.
 */
#include "network/coil_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace network {
namespace {

TEST(CoilWire, TakesAFigurePerMillihenryAndCoilsOneByOne) {
  struct Case {
    std::vector<std::string> words;
    bool perCoil;
    double perMh;
    bool perMhGiven;
    std::vector<GivenCoil> given;
  };
  // A comma splits one word into several entries, and separate words add up the same way. The
  // given coils keep the order of entry, not of slot: 3:1 stays ahead of 2:3.
  const Case cases[] = {
      {{"0.3"}, false, 0.3, true, {}},
      {{"0"}, false, 0, true, {}},
      {{"+2.5e-1"}, false, 0.25, true, {}},
      {{".4"}, true, 0.4, true, {}},
      {{"1:2=0.35"}, true, 0, false, {{1, 2, 0.35}}},
      {{"0.3,1:2=0.35,9:16=2"}, true, 0.3, true, {{1, 2, 0.35}, {9, 16, 2}}},
      {{"3:1=0", "0.25", "2:3=1E0"}, true, 0.25, true, {{3, 1, 0}, {2, 3, 1}}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.words) name += word + " ";
    SCOPED_TRACE(name);
    CoilWire wire;
    for (const std::string& word : c.words) EXPECT_EQ(addCoilWire(word, c.perCoil, wire), "");
    EXPECT_EQ(wire.ohmPerMillihenry, c.perMh);
    EXPECT_EQ(wire.perMillihenryGiven, c.perMhGiven);
    // The word 0 must count as given too: its figure is the same as when only coils are named, so
    // perMillihenryGiven tells the two apart.
    EXPECT_FALSE(wire.empty());
    ASSERT_EQ(wire.given.size(), c.given.size());
    for (std::size_t i = 0; i < c.given.size(); ++i) {
      EXPECT_EQ(wire.given[i].slot, c.given[i].slot) << i;
      EXPECT_EQ(wire.given[i].k, c.given[i].k) << i;
      EXPECT_EQ(wire.given[i].ohms, c.given[i].ohms) << i;
    }
  }
  EXPECT_TRUE(CoilWire{}.empty());
}

TEST(CoilWire, RefusesWhatIsNoResistance) {
  struct Case {
    std::vector<std::string> words;
    bool perCoil;
    std::string message;  // of the last word
  };
  // The coil number k ends at 16: 1:17 is refused here, while 9:16 passes above. A trailing comma
  // leaves an empty entry, refused like an empty word.
  const Case cases[] = {
      {{""}, true, "\"\" is not a resistance per mH"},
      {{"-0.3"}, true, "\"-0.3\" is not a resistance per mH"},
      {{"abc"}, false, "\"abc\" is not a resistance per mH (a number of 0 or more, as 0.3)"},
      {{"inf"}, true, "\"inf\" is not a resistance per mH"},
      {{"1e999"}, true, "\"1e999\" is not a resistance per mH"},
      {{"0x1"}, true, "\"0x1\" is not a resistance per mH"},
      {{" 0.3"}, true, "\" 0.3\" is not a resistance per mH"},
      {{"0.3 ohm"}, true, "nor a coil's (SLOT:K=OHM, as 1:2=0.35)"},
      {{"0.3,"}, true, "\"\" is not a resistance per mH"},
      {{"0.3", "0.4"}, true, "one resistance per mH, not two"},
      {{"0.3,0.4"}, false, "one resistance per mH, not two"},
      {{"1:2=0.35"}, false, "\"1:2=0.35\": give one resistance per mH for every coil, as 0.3"},
      {{"1=0.35"}, true, "\"1=0.35\": name the coil as driver:k, as 1:2 for driver 1's k2"},
      {{"0:2=0.35"}, true, "name the coil as driver:k"},
      {{"1:0=0.35"}, true, "name the coil as driver:k"},
      {{"1:17=0.35"}, true, "name the coil as driver:k"},
      {{"a:2=0.35"}, true, "name the coil as driver:k"},
      {{"1:2=-1"}, true, "\"1:2=-1\": the resistance is a number of 0 or more, in ohms"},
      {{"1:2="}, true, "the resistance is a number of 0 or more"},
      {{"1:2=0.3", "1:2=0.4"}, true, "\"1:2=0.4\": driver 1's k2 has a resistance already"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.words) name += word + " ";
    SCOPED_TRACE(name);
    CoilWire wire;
    std::string message;
    // Each word overwrites the message, so a duplicate is judged on its second entry, with the
    // first already in wire.
    for (const std::string& word : c.words) message = addCoilWire(word, c.perCoil, wire);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// The resistances of a network go to its coils only: the figure per mH times each coil's
// millihenries, a coil given by name its own, capacitors and resistors none.
TEST(CoilWire, ResistancesOfANetworkGoToItsCoils) {
  CoilWire wire;
  ASSERT_EQ(addCoilWire("0.5,2:3=0.07,1:2=9", true, wire), "");
  // Choice 7: k1 shunt C, k2 series L, k3 shunt L, k4 series C.
  Components k{};
  // k1 to k4 sit at indices 1 to 4, and the -1 ends the list.
  k[0] = 8, k[1] = 10e-6f, k[2] = 1.5e-3f, k[3] = 0.4e-3f, k[4] = 22e-6f, k[5] = -1;
  const CoilResistances slot2 = coilResistancesOf(wire, 2, 7, k);
  const CoilResistances slot3 = coilResistancesOf(wire, 3, 7, k);
  for (int i = 0; i < kComponentSlots; ++i) {
    SCOPED_TRACE(i);
    // For k2 this is 0.5 * 1.5 mH = 0.75 ohm, for k3 0.5 * 0.4 mH = 0.2 ohm.
    const double byMh = i == 2 || i == 3 ? 0.5 * double(k[i]) * 1E3 : 0;
    EXPECT_NEAR(slot3[i], byMh, 1E-12);
    // The entry 2:3=0.07 replaces the 0.2 ohm of k3 in slot 2 alone; k2 there keeps its 0.75.
    EXPECT_NEAR(slot2[i], i == 3 ? 0.07 : byMh, 1E-12);
  }
  // The notch's coil is k3; a capacitor named by hand takes nothing.
  Components notch{};
  notch[0] = 8, notch[1] = 4.7f, notch[2] = 33e-6f, notch[3] = 2e-3f, notch[4] = -1;
  const CoilResistances n = coilResistancesOf(wire, 1, 1, notch);
  EXPECT_NEAR(n[3], 0.5 * double(notch[3]) * 1E3, 1E-12);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], 0);
  EXPECT_EQ(coilResistancesOf(wire, 1, 0, notch), CoilResistances{});
  // The named 9 ohm wins over the 0.5 ohm that 1 mH would get from the figure per mH.
  EXPECT_EQ(coilResistanceOf(wire, 1, 2, 1e-3), 9);
  EXPECT_EQ(coilResistanceOf(wire, 3, 2, -1), 0);  // past the end of a short list
}

}  // namespace
}  // namespace network
