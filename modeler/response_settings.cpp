/*
 * Maps a resolution to a four-character label and a typed name back to a resolution.
 */
#include "modeler/response_settings.h"

#include <cctype>
#include <string>

namespace modeler {

std::string_view resolutionLabel(Resolution resolution) {
  switch (resolution) {
    case Resolution::kLow:
      // Shares the final return with values outside the enum.
      break;
    case Resolution::kMed:
      return "MED ";
    case Resolution::kHigh:
      return "HIGH";
  }
  return "LOW ";
}

std::optional<Resolution> resolutionNamed(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole text must match: "Med" gives kMed, the padded label "MED " gives none.
  if (lower == "low") return Resolution::kLow;
  if (lower == "med") return Resolution::kMed;
  if (lower == "high") return Resolution::kHigh;
  return std::nullopt;
}

}  // namespace modeler
