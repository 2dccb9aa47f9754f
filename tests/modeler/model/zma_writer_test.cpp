// The ZMA text: comment lines, then "frequency ohms degrees" with frequencies that rise as
// printed, and no file at all for a curve that is not finite.
#include "modeler/model/zma_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace modeler {
namespace {

using network::Impedance;

TEST(ZmaWriter, RisingFrequenciesAsPrinted) {
  const std::vector<network::ImpedancePoint> curve = {
      {10, Impedance(6, 0)},
      {10.0000004, Impedance(7, 0)},  // prints as 10.000000 again: left out
      {9, Impedance(8, 0)},           // falls: left out
      {20, std::polar(8.0, -1e-9)},   // a phase that rounds to zero has no sign
      {1000.5, std::polar(12.5, -std::acos(-1.0) / 4)},
  };
  const auto text = zmaText(curve, "made by the test");
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text.value(),
            "* made by the test\n"
            "* columns: frequency (Hz), impedance (ohms), phase (degrees)\n"
            "10.000000 6.000000 0.0000\n"
            "20.000000 8.000000 0.0000\n"
            "1000.500000 12.500000 -45.0000\n");
}

TEST(ZmaWriter, ANonFinitePointIsNoFile) {
  const struct {
    std::vector<network::ImpedancePoint> curve;
    const char* error;
  } cases[] = {
      {{{10, 6}, {20, Impedance(INFINITY, 0)}},
       "the impedance at 20.000000 Hz is not a finite number"},
      {{{10, Impedance(NAN, 1)}}, "the impedance at 10.000000 Hz is not a finite number"},
      {{{NAN, 6}}, "the impedance at nan Hz is not a finite number"},
  };
  for (const auto& c : cases) {
    const auto text = zmaText(c.curve, "test");
    ASSERT_FALSE(text) << c.error;
    EXPECT_EQ(text.error(), c.error);
  }
}

}  // namespace
}  // namespace modeler
