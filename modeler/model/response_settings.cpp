/*
 * Checks and sets the frequency range, and converts limits and resolutions to and from text.
 */
#include "modeler/model/response_settings.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace modeler {

platform::Status applyRange(ModelerSettings& settings, float typedLow, float typedHigh) {
  // The high limit is compared with the raised low one: 20 and 20 fail, as 20 is not above
  // 20.00001. Messages show the values as typed.
  const float low = lowLimitFromTyped(typedLow);
  if (!lowLimitAllowed(low))
    return platform::failure("the low limit must be at least 11 Hz, not " + limitText(typedLow));
  if (!(typedHigh <= kHighestHighLimitHz))
    return platform::failure("the high limit must be at most 40000 Hz, not " +
                             limitText(typedHigh));
  if (!highLimitAllowed(typedHigh, low))
    return platform::failure("the high limit " + limitText(typedHigh) +
                             " must be above the low limit " + limitText(typedLow));
  settings.lowLimitHz = low;
  settings.highLimitHz = typedHigh;
  return platform::success();
}

std::string limitText(float hz) {
  char buf[32];
  // Seven digits keep the starting limit whole: 11.52001, where six would give 11.52.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(hz));
  return buf;
}

std::string_view resolutionLabel(Resolution resolution) {
  switch (resolution) {
    case Resolution::kLow:
      break;
    case Resolution::kMed:
      return "MED ";
    case Resolution::kHigh:
      return "HIGH";
  }
  // Reached by kLow; the labels are padded to four characters.
  return "LOW ";
}

std::optional<Resolution> resolutionNamed(std::string_view name) {
  std::string lower;
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole name must match: "Med" is taken, "medium" and the padded label "LOW " are not.
  if (lower == "low") return Resolution::kLow;
  if (lower == "med") return Resolution::kMed;
  if (lower == "high") return Resolution::kHigh;
  return std::nullopt;
}

}  // namespace modeler
