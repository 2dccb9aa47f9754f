/*
 * Pins down which frequency ranges applyRange accepts, the exact refusal text for the others, and
 * how resolution names and labels map to the enum. Each range runs on a fresh ModelerSettings, so
 * the values expected after a refusal are the struct's own defaults.
 */
#include "modeler/model/response_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace modeler {
namespace {

TEST(ApplyRange, TheOptionsBoxRules) {
  const float inf = std::numeric_limits<float>::infinity();
  // NaN fails every ordered comparison, so a limit check written as "refuse when low < 11" would
  // let it through; these rows demand a refusal.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float low, high;
    const char* refusal;  // empty: accepted
  } cases[] = {
      {11, 40000, ""},
      {20, 100, ""},
      {10, 100, "the low limit must be at least 11 Hz, not 10"},
      {-20, 100, "the low limit must be at least 11 Hz, not -20"},
      {20, 40001, "the high limit must be at most 40000 Hz, not 40001"},
      {20, 20, "the high limit 20 must be above the low limit 20"},
      {100, 50, "the high limit 50 must be above the low limit 100"},
      {nan, 100, "the low limit must be at least 11 Hz, not nan"},
      {20, nan, "the high limit must be at most 40000 Hz, not nan"},
      {20, inf, "the high limit must be at most 40000 Hz, not inf"},
      {40000, 40000, "the high limit 40000 must be above the low limit 40000"},
  };
  for (const Case& c : cases) {
    ModelerSettings settings;
    const platform::Status status = applyRange(settings, c.low, c.high);
    const std::string name = std::to_string(c.low) + " " + std::to_string(c.high);
    if (*c.refusal == 0) {
      ASSERT_TRUE(status.ok()) << name << ": " << status.error();
      // An accepted low limit is stored 0.00001 higher, so 20 becomes 20.00001, while the high
      // limit is stored exactly as given.
      EXPECT_EQ(settings.lowLimitHz, c.low + 0.00001f) << name;
      EXPECT_EQ(settings.highLimitHz, c.high) << name;
    } else {
      ASSERT_FALSE(status.ok()) << name;
      EXPECT_EQ(status.error(), c.refusal) << name;
      // A refused range changes nothing.
      EXPECT_EQ(settings.lowLimitHz, 11.52001f) << name;
      EXPECT_EQ(settings.highLimitHz, 40000) << name;
    }
  }
}

TEST(ResolutionText, TheThreeNames) {
  EXPECT_EQ(resolutionNamed("low"), Resolution::kLow);
  // Names match in either case, whereas labels are upper case and padded to four characters.
  EXPECT_EQ(resolutionNamed("MED"), Resolution::kMed);
  EXPECT_EQ(resolutionNamed("high"), Resolution::kHigh);
  EXPECT_EQ(resolutionNamed("ultra"), std::nullopt);
  EXPECT_EQ(resolutionLabel(Resolution::kLow), "LOW ");
  EXPECT_EQ(resolutionLabel(Resolution::kMed), "MED ");
  EXPECT_EQ(resolutionLabel(Resolution::kHigh), "HIGH");
}

}  // namespace
}  // namespace modeler
