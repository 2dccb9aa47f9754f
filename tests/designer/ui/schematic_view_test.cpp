/*
 * Opens the schematic view on prepared designs with typed keys and checks the page left when the
 * keys run out. Two sample designs are compared with full-page goldens; the other cases read
 * single lines or compare two sessions. Design, keys and any printer port must be in place before
 * the view is run, because one call handles the whole key string. The printing tests turn the same
 * goldens into plain ASCII and compare them with the bytes a port received. The last test checks
 * the figure lines loaded at start-up.
 */
#include "designer/ui/schematic_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/model/design_model.h"
#include "designer/model/export_design.h"
#include "designer/model/parts_list.h"
#include "designer/ui/schematic_figures.h"
#include "platform/core/cp437.h"
#include "platform/devices/printer_port.h"
#include "tests/designer/designer_session.h"

namespace designer {
namespace {

// The goldens are laid out by schematic_view_golden.py from the view's tables, the values
// rounded by hand to the pictures. Page and frame white on red (w), key line light magenta (m),
// drawings yellow (y), labels light cyan (c), frequencies and polarity marks light green (g),
// the translation note white on blue (b).

DesignModel designed(int ways, int order, TopologyFamily family) {
  // Slots count from 1, so drivers[0] is left as startNewDesign made it. Values not set here, such
  // as components and frequencies, also stay as startNewDesign leaves them; a test sets just the
  // ones its lines show.
  DesignModel design;
  startNewDesign(design);
  design.driverCount = static_cast<int16_t>(ways);
  design.order = static_cast<int16_t>(order);
  design.family = family;
  for (int slot = 1; slot <= ways; ++slot) design.drivers[slot].polarity = "N";
  return design;
}

// Two ways, order 3, 3000 Hz; slot 1 in normal polarity, slot 2 inverted. C1 of 1000 mfd needs
// one cell more than its field.
DesignModel twoWayOrder3() {
  DesignModel design = designed(2, 3, TopologyFamily::kApc);
  design.crossoverFrequencyHz = 3000;
  design.drivers[2].polarity = "Y";
  // Element 0 is the load in ohms, and elements 1 to 3 are the parts by number, in henries or
  // farads: 0.0004268 shows as L1 = 0.43 mh, 6.602e-5 as C2 = 66.02 mfd and 0.001273 as L3 = 1.27
  // mh.
  design.drivers[1].components = {8, 0.0004268f, 6.602e-5f, 0.001273f};
  // The high-pass slot has the kinds swapped: 1.0e-3 is C1 = 1000.00 mfd, 0.0125 is L2 = 12.50 mh
  // and 4.7e-6 is C3 = 4.70 mfd. The seven characters of 1000.00 use up the blank after the equals
  // sign.
  design.drivers[2].components = {6, 1.0e-3f, 0.0125f, 4.7e-6f};
  return design;
}

// Three ways, order 2, CPC, 300 and 3000 Hz, nothing absorbed; order-2 terms KA 2, B0 4, g 1,
// w0 1000 for the translation. L12 of 3.395 mh rounds up on its text.
DesignModel threeWayOrder2() {
  DesignModel design = designed(3, 2, TopologyFamily::kCpc);
  design.lowerFrequencyHz = 300;
  design.higherFrequencyHz = 3000;
  design.midImpedance = 8;
  design.bandpassGainDb = 2.5f;
  // The low-pass starts with its capacitor here: 3.316e-5 is C11 = 33.16 mfd and 0.003395 is L12 =
  // 3.40 mh.
  design.drivers[1].components = {8, 3.316e-5f, 0.003395f};
  // Slot 2 is the high-pass although its parts are labelled L31 and C32; the mid, labelled 21 to
  // 24, is in slot 3. Mixing up the two slots would put the values under the wrong figure.
  design.drivers[2].components = {6, 0.0003395f, 3.316e-6f};
  // The mid's elements follow the second digit of their labels: C21 = 22.00 mfd, L22 = 1.15 mh,
  // L23 = 6.80 mh and C24 = 150.00 mfd, with the 8 ohms of Rm in front.
  design.drivers[3].components = {8, 2.2e-5f, 0.00115f, 0.0068f, 1.5e-4f};
  // The translated golden follows from these terms and the 8 ohm load: C21 = 1 / (2 x 8 x 1000) F
  // = 62.50 mfd. Its pairs L22 with C21 and L23 with C24 both multiply to 1e-6, which is 1 / 1000
  // squared, and its Gain of 6.02 db is 20 log10(2). The stored mid components are not used for
  // it.
  design.order2BandpassTerms = {2, 4, 1, 1000};
  return design;
}

// Polarity marks in column 58: slot 1 "N" gives + over -, slot 2 "Y" - over +.
const test_support::ScreenGolden kTwoWayOrder3View = {
    .text = R"(
┌──────────────────── Schematic, APC parts list and details ───────────────────┐
│ <M>enu                                                               <P>rint │
│                                                                              │
│                            ─── L3 ───┬──── L1 ────────┐                      │
│                                      │                │+                     │
│                            LP       C2                Rw                     │
│                                      │                │-                     │
│                            ──────────┴────────────────┘                      │
│                                                                              │
│  Crossover frequency =  3000  Hz                                             │
│                                                                              │
│                            ─── C3 ───┬──── C1 ────────┐                      │
│                                      │                │-                     │
│                             HP      L2                Rt                     │
│                                      │                │+                     │
│                            ──────────┴────────────────┘                      │
│                                                                              │
│                                                                              │
│               L3 =   1.27  mh             C3 =   4.70  mfd                   │
│               C2 =  66.02  mfd            L2 =  12.50  mh                    │
│               L1 =   0.43  mh             C1 =1000.00  mfd                   │
│               Rw =   8.00  ohms           Rt =   6.00  ohms                  │
│                                                                              │
│                                                                              │
└───── Dont forget to use Zobels and impedance correction where needed.────────┘
)",
    .attributes = R"(
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyygyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyygyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwccccccccccccccccccccccgggggccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyygyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyygyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwcccccwwwwwwccccwwwwwwwwwwwwwcccccwwwwwwcccccwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwcccccwwwwwwcccccwwwwwwwwwwwwcccccwwwwwwccccwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwcccccwwwwwwccccwwwwwwwwwwwwwccccwwwwwwwcccccwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwcccccwwwwwwccccccwwwwwwwwwwwcccccwwwwwwccccccwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
)",
    .legend = {{'w', 79}, {'m', 77}, {'y', 78}, {'c', 75}, {'g', 74}, {'b', 31}}};

// CPC in the title; the Gain line at (22, 58) because Ra is 0.
const test_support::ScreenGolden kThreeWayOrder2View = {
    .text = R"(
┌──────────────────── Schematic, CPC parts list and details ───────────────────┐
│ <M>enu                        <T> Toggle T-C                         <P>rint │
│                                                                              │
│                            ──── L12 ────┬───────┐                            │
│                                         │       │+       C11 =  33.16  mfd   │
│                            LP          C11      Rw       L12 =   3.40  mh    │
│                                         │       │-       Rw  =   8.00  ohms  │
│                            ─────────────┴───────┘                            │
│    Freq =   300  Hz                                                          │
│                            ──── C32 ────┬───────┐                            │
│                                         │       │+       L31 =   0.34  mh    │
│                            HP          L31      Rt       C32 =   3.32  mfd   │
│                                         │       │-       Rt  =   6.00  ohms  │
│                            ─────────────┴───────┘                            │
│    Freq =  3000  Hz                                                          │
│                                                          C21 =  22.00  mfd   │
│                  ──── C24 ────┬───── L22 ────┬──Ra───┐   L22 =   1.15  mh    │
│                               │              │       │-  L23 =   6.80  mh    │
│                  BP          L23            C21      Rm  C24 = 150.00  mfd   │
│                               │              │       │+  Ra  =   0.00  ohms  │
│                  ─────────────┴──────────────┴───────┘   Rm  =   8.00  ohms  │
│                                                        Gain  =   2.50  db    │
│                                                                              │
│                                                                              │
└───── Dont forget to use Zobels and impedance correction where needed.────────┘
)",
    .attributes = R"(
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwcccccwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccccwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwcccccccgggggccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwcccccwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccccwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwcccccccgggggccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwccccccwwwwwwcccccwwww
wwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwcccccwwww
wwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccccwww
wwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccccwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwccccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
)",
    .legend = {{'w', 79}, {'m', 77}, {'y', 78}, {'c', 75}, {'g', 74}, {'b', 31}}};

// Figure 21 over figure 14, its own values with the attributes reversed, the note on row 25.
const test_support::ScreenGolden kThreeWayOrder2Translated = {
    .text = R"(
┌──────────────────── Schematic, CPC parts list and details ───────────────────┐
│ <M>enu                        <T> Toggle T-C                         <P>rint │
│                                                                              │
│                            ──── L12 ────┬───────┐                            │
│                                         │       │+       C11 =  33.16  mfd   │
│                            LP          C11      Rw       L12 =   3.40  mh    │
│                                         │       │-       Rw  =   8.00  ohms  │
│                            ─────────────┴───────┘                            │
│    Freq =   300  Hz                                                          │
│                            ──── C32 ────┬───────┐                            │
│                                         │       │+       L31 =   0.34  mh    │
│                            HP          L31      Rt       C32 =   3.32  mfd   │
│                                         │       │-       Rt  =   6.00  ohms  │
│                            ─────────────┴───────┘                            │
│    Freq =  3000  Hz                                                          │
│                                                          C21 =  62.50  mfd   │
│                ── C24 ─── L23 ────┬──────┬──────────┐    L22 =  16.00  mh    │
│                                   │      │          Ra   L23 =   8.00  mh    │
│                BP(T)             L22    C21         │-   C24 = 125.00  mfd   │
│                                   │      │          Rm   Ra  =   0.00  ohms  │
│                ───────────────────┴──────┴──────────┘+   Rm  =   8.00  ohms  │
│                                                        Gain  =   6.02  db    │
│                                                                              │
│                                                                              │
   Schematic Translation only; notice Excess Gain difference if not absorbed.
)",
    .attributes = R"(
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwcccccwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccccwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwcccccccgggggccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwcccccwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccccccwwwwwwccccccwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwww
wwwwwcccccccgggggccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwywwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwywwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwywwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwywwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwywwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwccccccwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
    .legend = {{'w', 79}, {'m', 77}, {'y', 78}, {'c', 75}, {'g', 74}, {'b', 31}}};

// A session that reaches the view from the menu as a user does, so the menu's "V" is covered too.
// Tests use a new one for each key string, which makes every run start with the untranslated
// figure.
struct ViewSession : DesignerSession {
  // Runs "V" on the design and then `keys`; false: the keys ran out inside the view.
  bool view(const DesignModel& design, const std::string& keys) {
    // The callback copies the design into the session's model, so the caller's design stays apart
    // and can be compared with the model afterwards.
    return run("v" + keys, [&](Designer& d) { d.model = design; });
  }
};

TEST(SchematicView, TwoWayOrderThreeWithPolarityMarks) {
  ViewSession session;
  // No key follows the "v", so the page read next is the view's first drawing.
  EXPECT_FALSE(session.view(twoWayOrder3(), ""));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kTwoWayOrder3View));
}

TEST(SchematicView, ThreeWayOrderTwoTogglesTheTranslation) {
  // An odd number of "t" ends on the translation and an even number on the design's own figure.
  // The third toggle shows that going back leaves nothing behind, and "tx" that an unknown key
  // does not undo the translation.
  const std::vector<std::pair<std::string, const test_support::ScreenGolden*>> steps = {
      {"", &kThreeWayOrder2View},
      {"t", &kThreeWayOrder2Translated},
      {"tt", &kThreeWayOrder2View},
      {"ttt", &kThreeWayOrder2Translated},
      {"tx", &kThreeWayOrder2Translated}};
  for (const auto& [keys, golden] : steps) {
    // The key strings are not continued from row to row: each starts over, so "tt" means two
    // toggles from the first drawing and not two more after "t".
    ViewSession session;
    EXPECT_FALSE(session.view(threeWayOrder2(), keys));
    EXPECT_TRUE(test_support::screenMatches(session.page(), *golden)) << "keys v" << keys;
  }
}

TEST(SchematicView, MReturnsToTheMenuAndTheDesignIsUnchanged) {
  ViewSession session;
  const DesignModel design = threeWayOrder2();
  // The toggle comes first so that translated values have been worked out before the view is left.
  // The result is false here as well, because after "m" the keys run out in the menu.
  EXPECT_FALSE(session.view(design, "tm"));
  // The models are compared through their export text, so a translated value written back into an
  // exported field would show as a difference.
  EXPECT_EQ(exportText(session.designer.model), exportText(design));
  // Text from the start menu, 33 characters from column 20 of row 10, shows that "m" led back
  // there and did not just redraw the view.
  EXPECT_EQ(session.textAt(10, 20, 33), "Create a new model, clearing old.");
}

// Keys that change nothing on the screen: "T" where there is no translation, anything else.
TEST(SchematicView, KeysThatLeaveTheScreenAsItIs) {
  struct Case {
    const char* name;
    DesignModel design;
    const char* keys;
  };
  // Of the three-way designs only order 2 has a translation, so "T" is tried on orders 1, 3 and 4
  // as well as on two ways. The last row uses the order-2 design, where "T" would work, with keys
  // that have no meaning in the view.
  const Case cases[] = {
      {"two ways, T ignored", twoWayOrder3(), "t"},
      {"two ways, T twice", twoWayOrder3(), "tt"},
      {"three ways order 3, T", designed(3, 3, TopologyFamily::kCpc), "t"},
      {"three ways order 3, second T redraws", designed(3, 3, TopologyFamily::kCpc), "tt"},
      {"three ways order 4, T", designed(3, 4, TopologyFamily::kApc), "t"},
      {"three ways order 1, T", designed(3, 1, TopologyFamily::kApc), "t"},
      {"other keys", threeWayOrder2(), "xq1{Enter}{Esc}{F1}"},
  };
  for (const Case& c : cases) {
    // The reference is a second session that gets no keys after the "v". This lets designs without
    // a golden be tested, and what their pages hold is left to other tests.
    ViewSession before;
    before.view(c.design, "");
    ViewSession after;
    after.view(c.design, c.keys);
    // Text and attributes are compared separately because a page can keep its characters and
    // change only its colours, as the reversed value lines of the translation do.
    EXPECT_EQ(platform::textDump(after.page()), platform::textDump(before.page())) << c.name;
    EXPECT_EQ(platform::attributeDump(after.page()), platform::attributeDump(before.page()))
        << c.name;
  }
}

// The frequency line: label up to "= " in 75, the five field cells in 74, the rest in 75.
std::string frequencyAttributes(std::size_t length) {
  // "Crossover frequency = " takes 22 cells and the number 5, so 27 are fixed and the rest belongs
  // to the unit and the phase advice: a length of 73 gives 22 + 5 + 46. The length must be at
  // least 27, as the unsigned subtraction would wrap round below that.
  return std::string(22, 'c') + "ggggg" + std::string(length - 27, 'c');
}

// Single lines of the other cases, read from the page: text from a column and its attributes.
TEST(SchematicView, LinesOfTheOtherCases) {
  // Rows and columns count from 1, with the frame's top line as row 1. The text and its attributes
  // are checked over their own lengths, so a case may check attributes beyond the end of its text.
  struct Case {
    const char* name;
    DesignModel design;
    int row;
    int column;
    std::string text;
    std::string attributes;  // c 75, g 74, w 79, y 78, one a cell
    const char* keys = "";   // typed in the view first
  };
  DesignModel twoWay1 = designed(2, 1, TopologyFamily::kApc);
  twoWay1.crossoverFrequencyHz = 3000;
  DesignModel twoWay2 = designed(2, 2, TopologyFamily::kApc);
  twoWay2.crossoverFrequencyHz = 250;
  DesignModel threeWay1 = designed(3, 1, TopologyFamily::kApc);
  // Both values have a third decimal, so the rounding is seen in each direction: 1.743 shows as
  // 1.74 and 1.778 as 1.78.
  threeWay1.bandpassGainDb = 1.743f;
  threeWay1.attenuationResistance = 1.778f;
  DesignModel absorbed2 = threeWayOrder2();
  // Absorbing the gain takes the Gain line away and gives Ra a value. The 0.88 is shown only for
  // the design's own figure; the translation works out its own Ra of 8.00.
  absorbed2.absorbGain = 1;
  absorbed2.attenuationResistance = 0.88f;
  DesignModel threeWay3 = designed(3, 3, TopologyFamily::kCpc);
  // A half rounds up in the whole-number field: 300.5 shows as 301, where rounding to even would
  // give 300.
  threeWay3.lowerFrequencyHz = 300.5f;
  // The float nearest to 1.005 lies just below it, so rounding the binary value would give -1.00.
  // The expected -1.01 comes from rounding the decimal digits, away from zero.
  threeWay3.bandpassGainDb = -1.005f;
  DesignModel threeWay4 = designed(3, 4, TopologyFamily::kCpc);
  threeWay4.bandpassGainDb = 1.596f;
  // Element 8 is C28, again by the second digit of the label, and 2.5e-6 F shows as 2.50 mfd.
  threeWay4.drivers[3].components[8] = 2.5e-6f;
  // In the translation rows the letters are swapped, labels in w and values in c, because its
  // value lines have the attributes reversed. The last row covers the 14 cells where "<T> Toggle
  // T-C" would stand: they are blank but keep the colour of the key line.
  const Case cases[] = {
      {"two ways order 1: IN phase", twoWay1, 10, 4,
       "Crossover frequency =  3000  Hz                 Connect drivers IN phase.",
       frequencyAttributes(73)},
      {"two ways order 2: OUT of phase", twoWay2, 10, 4,
       "Crossover frequency =   250  Hz              Connect drivers OUT of phase.",
       frequencyAttributes(74)},
      {"three ways order 1: Gain always", threeWay1, 21, 60, "Gain =  1.74  db",
       "cccccccwwwwwcccc"},
      {"three ways order 1: Ra", threeWay1, 19, 60, "Ra  =   1.78  ohms", "ccccccwwwwwwcccccc"},
      {"three ways order 2 absorbed: no Gain line", absorbed2, 22, 58, "                  ",
       "wwwwwwwwwwwwwwwwwwwww"},
      {"three ways order 2 absorbed: Ra", absorbed2, 20, 60, "Ra  =   0.88  ohms",
       "ccccccwwwwwwcccccc"},
      // Translated with absorption: Rat = (2 / 1 - 1) x 8, Rtot 16, C21 = 1 / (2 x 16 x 1000) F;
      // no Gain line.
      {"translation absorbed: Ra", absorbed2, 20, 60, "Ra  =   8.00  ohms", "wwwwwwccccccwwwwww",
       "t"},
      {"translation absorbed: C21", absorbed2, 16, 60, "C21 =  31.25  mfd", "wwwwwwccccccwwwww",
       "t"},
      {"translation absorbed: no Gain line", absorbed2, 22, 58, "                  ",
       "wwwwwwwwwwwwwwwwwwwww", "t"},
      {"three ways order 3: frequency", threeWay3, 9, 3, "  301 Hz", "gggggccc"},
      {"three ways order 3: Gain", threeWay3, 23, 38, "Gain  =  -1.01  db", "ccccccccwwwwwwcccc"},
      {"three ways order 4: Gain", threeWay4, 22, 13, "Gain  =   1.60  db", "ccccccccwwwwwwcccc"},
      {"three ways order 4: C28", threeWay4, 23, 60, "C28 =   2.50  mfd", "ccccccwwwwwwccccc"},
      {"three ways order 4: no toggle on two ways", twoWay1, 2, 33, "              ",
       "mmmmmmmmmmmmmm"},
  };
  const std::map<char, int> legend = {{'c', 75}, {'g', 74}, {'w', 79}, {'y', 78}, {'m', 77}};
  for (const Case& c : cases) {
    ViewSession session;
    // The result is not checked, as these cases are only about the page left behind.
    session.view(c.design, c.keys);
    // The page holds CP437, one byte a cell, and the expected texts are plain ASCII, so the size
    // of a text is also its number of cells. A box character in an expected text would break this,
    // since it takes three bytes in UTF-8.
    const std::string shown =
        platform::cp437ToUtf8(session.textAt(c.row, c.column, static_cast<int>(c.text.size())));
    EXPECT_EQ(shown, c.text) << c.name;
    std::string attributes;
    for (std::size_t i = 0; i < c.attributes.size(); ++i) {
      const int attribute = session.attributeAt(c.row, c.column + static_cast<int>(i));
      // An attribute missing from the legend stays "?", which no expected string contains, so an
      // unforeseen colour fails the case and its place shows in the message.
      char letter = '?';
      for (const auto& [key, value] : legend)
        if (value == attribute) letter = key;
      attributes += letter;
    }
    EXPECT_EQ(attributes, c.attributes) << c.name;
  }
}

// Only an APC order-4 design with the mid inverted gets the note on row 24.
TEST(SchematicView, OrderFourPolarityNote) {
  struct Case {
    TopologyFamily family;
    int order;
    const char* midPolarity;
    bool noted;
  };
  // The first row meets all the conditions, and each of the others changes just one of them: the
  // polarity, the family or the order.
  const Case cases[] = {{TopologyFamily::kApc, 4, "Y", true},
                        {TopologyFamily::kApc, 4, "N", false},
                        {TopologyFamily::kCpc, 4, "Y", false},
                        {TopologyFamily::kApc, 3, "Y", false}};
  const std::string note = kOrder4PolarityNote;
  for (const Case& c : cases) {
    DesignModel design = designed(3, c.order, c.family);
    // Slot 3 is the mid. The other two slots keep the "N" from designed, so the note can only
    // depend on this one.
    design.drivers[3].polarity = c.midPolarity;
    ViewSession session;
    session.view(design, "");
    // Where there is no note, as many blanks are expected, so a part of the note left on the row
    // fails too.
    const std::string expected = c.noted ? note : std::string(note.size(), ' ');
    EXPECT_EQ(session.textAt(24, 3, static_cast<int>(note.size())), expected)
        << familyName(c.family) << " order " << c.order << " mid " << c.midPolarity;
  }
}

// The golden's text in plain ASCII, as the printer gets it: lines "-", "|", every corner and
// junction "+"; each of the 25 rows 80 characters and CR LF.
std::string printedGolden(std::string_view text) {
  // The raw string starts with a line break after its opening bracket; left in, it would count as
  // an empty first row and push the last one out.
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  std::string printed;
  int rows = 0;
  while (!text.empty() && rows < 25) {
    const std::size_t end = text.find('\n');
    const std::string_view row = text.substr(0, end);
    std::string line;
    // The position moves on by the length of each decoded character: a box line of three bytes
    // becomes one printed character, which keeps the columns in step.
    for (std::size_t at = 0; at < row.size();) {
      const auto character = platform::decodeUtf8(row, at);
      at += character.length;
      // The two plain lines must be picked out first, because any other character from 128 up
      // becomes "+".
      line += character.codepoint == U'─'   ? '-'
              : character.codepoint == U'│' ? '|'
              : character.codepoint < 128   ? static_cast<char>(character.codepoint)
                                            : '+';
    }
    // Rows shorter than the screen are filled up with blanks, such as the translation note on row
    // 25, which has no frame to its right.
    line.resize(80, ' ');
    printed += line + "\r\n";
    ++rows;
    // A last row without a line break needs its own case: npos + 1 wraps to 0, and the same row
    // would be taken again until 25 were reached.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return printed;
}

// A port in the session's services that keeps what it gets, or refuses it.
class StandInPort : public platform::PrinterPort {
 public:
  // Accepted bytes are appended, so a printout sent in several pieces is kept whole and in order.
  // A refusal keeps nothing, and its text is what the message window is expected to show.
  platform::Status send(std::string_view bytes) override {
    if (refuseSend) return platform::failure("paper out");
    received += bytes;
    return platform::success();
  }
  // Answers with whatever the test has set, so a port can be off line without refusing bytes and
  // the two failures can be tested apart.
  uint8_t status() override { return statusByte; }
  std::string received;
  uint8_t statusByte = platform::printer::kReady;
  bool refuseSend = false;
};

TEST(SchematicView, PrintsTheScreenThroughTheLpt1FilePort) {
  ViewSession session;
  const std::filesystem::path target = session.dir().path() / "lpt1.txt";
  // The variable is set before the port is made and stays until the view has printed, so it holds
  // at whichever point it is read. If it cannot be set the test stops, as the output would not
  // reach the file read below.
  ASSERT_EQ(setenv("ZENTRA_LPT1", target.c_str(), 1), 0);
  session.services_.printers[0] = platform::hostPrinterPort(1);
  EXPECT_FALSE(session.view(twoWayOrder3(), "p"));
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("ZENTRA_LPT1");
  // The session's port is dropped before the file is read, so the check does not rest on a port
  // still in use.
  session.services_.printers[0].reset();
  std::string printed = session.dir().read("lpt1.txt");
  EXPECT_EQ(printed, printedGolden(kTwoWayOrder3View.text));
  EXPECT_EQ(printed.substr(0, 2), "+-");
  // 25 rows of 80 characters with CR LF make 25 x 82 = 2050 bytes, with nothing before or after
  // the page.
  EXPECT_EQ(printed.size(), 25u * 82u);
  // The screen after the printout is the view as it was.
  EXPECT_TRUE(test_support::screenMatches(session.page(), kTwoWayOrder3View));
}

TEST(SchematicView, PrintsTheTranslationAsShown) {
  ViewSession session;
  // The test shares ownership of the port with the session, so it can still read the received
  // bytes once the view has run.
  auto port = std::make_shared<StandInPort>();
  session.services_.printers[0] = port;
  // The toggle comes before the print key, so the printout must follow the page on show and not
  // the design's first figure.
  EXPECT_FALSE(session.view(threeWayOrder2(), "tp"));
  EXPECT_EQ(port->received, printedGolden(kThreeWayOrder2Translated.text));
}

// A port that is missing, off line or refuses the bytes shows a framed message; a key puts the
// view back as it was.
TEST(SchematicView, APrinterThatFailsShowsAWindow) {
  // The flag hasPort decides whether a port is installed at all; without one, status and refuse
  // have no effect.
  struct Case {
    const char* name;
    bool hasPort;
    uint8_t status;
    bool refuse;
    const char* message;
  };
  const Case cases[] = {
      {"no port", false, platform::printer::kReady, false, "There is no printer on LPT1"},
      {"off line", true, platform::printer::kError, false, "the printer is not ready"},
      {"refuses", true, platform::printer::kReady, true, "paper out"},
  };
  for (const Case& c : cases) {
    // Each failure is run twice: "p" stops with the window still open, and "px" goes on to the
    // page after it. The x has no meaning in the view, so it can only serve to close the window.
    for (const bool afterKey : {false, true}) {
      ViewSession session;
      auto port = std::make_shared<StandInPort>();
      port->statusByte = c.status;
      port->refuseSend = c.refuse;
      // Without a port the slot stays as a new session has it, which is the state the first case
      // is about.
      if (c.hasPort) session.services_.printers[0] = port;
      EXPECT_FALSE(session.view(twoWayOrder3(), afterKey ? "px" : "p")) << c.name;
      const std::string dump = platform::textDump(session.page());
      if (afterKey) {
        EXPECT_TRUE(test_support::screenMatches(session.page(), kTwoWayOrder3View)) << c.name;
      } else {
        // The message is searched for in the whole page, so this test does not fix where the
        // window stands. On failure the page is printed with the case's name.
        EXPECT_NE(dump.find(c.message), std::string::npos) << c.name << "\n" << dump;
        EXPECT_NE(dump.find("Press any key to continue."), std::string::npos) << c.name;
      }
    }
  }
}

TEST(SchematicFigures, ReadAtStartUpPaddedTo55) {
  ViewSession session;
  // An empty key string is enough, because the figures are read at start-up and the view need not
  // be opened.
  session.run("");
  const std::vector<std::string>& figures = session.designer.schematicFigures;
  // The test stops here on a wrong count, because the lines below are picked by index up to 114.
  ASSERT_EQ(figures.size(), 115u);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    // The lines are held in CP437, so 55 bytes are 55 cells. The messages count lines from 1, like
    // the table below.
    EXPECT_EQ(figures[i].size(), 55u) << "line " << i + 1;
    EXPECT_NE(figures[i].find_first_not_of(' '), std::string::npos) << "line " << i + 1;
  }
  struct Line {
    int number;
    const char* text;
  };
  // The first, a figure's middle line, the longest (54 characters) and the last, as drawn.
  const Line lines[] = {
      {1, "────── L1 ─────────┐"},
      {68, "BP          L23            C21      Rm"},
      {100, "────────┴───────┴───────┴───────┴───────┘-"},
      {111, "── C28 ── L27 ──┬─────┬── L24 ── C23 ──┬──────┬────┐ "},
      {115, "────────────────┴─────┴────────────────┴──────┴────┘- "},
  };
  for (const Line& line : lines) {
    std::string expected = line.text;
    // The text is converted before it is padded. In UTF-8 the box characters take three bytes
    // each, so padding to 55 first would count bytes and leave the line too short.
    auto cp437 = platform::utf8ToCp437(expected);
    // A failed conversion has no value to compare, so the test stops before asking for it.
    ASSERT_TRUE(cp437.ok()) << line.number;
    std::string padded = cp437.value();
    padded.resize(55, ' ');
    EXPECT_EQ(figures[line.number - 1], padded) << "line " << line.number;
  }
}

}  // namespace
}  // namespace designer
