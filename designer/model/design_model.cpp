/*
 * Fills and resets the driver slots of the design and checks entries and descriptions for it.
 * assignNetwork writes a slot's component list and then derives the transfer function from that
 * same list, so the two change together. The two checks touch no design: they hand back a status,
 * or the padded text, with a message that names what was refused.
 */
#include "designer/model/design_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "numtext/number_text.h"

namespace designer {

std::string_view familyName(TopologyFamily family) {
  return family == TopologyFamily::kApc ? "APC" : "CPC";
}

void assignNetwork(DesignDriver& driver, int crossoverChoice, float load,
                   std::span<const float> values) {
  driver.crossoverChoice = static_cast<int16_t>(crossoverChoice);
  driver.components = {};
  driver.components[0] = load;
  int k = 1;
  for (float value : values) driver.components[k++] = value;
  // With two values the load is at 0, the values at 1 and 2, the -1 at 3, and the count is 3. More
  // than 14 values would push the terminator onto index 16, where the count goes.
  driver.components[k] = -1;
  driver.setComponentCount(k);
  network::buildNetworkPolynomial(crossoverChoice, driver.components, driver.network);
}

void startNewDesign(DesignModel& design) {
  for (DesignDriver& driver : design.drivers) driver = DesignDriver{};
  design.driverCount = 0;
  design.modelExists = true;
  design.absorbGain = false;
  design.attenuationResistance = 0;
  design.bandpassGainDb = 0;
  design.family = TopologyFamily::kApc;
}

namespace {

// The value in the number text form where that form holds it exactly; otherwise the shortest
// decimal that reads back as it, so that 20000.001 is never shown as the 20000 it is not.
std::string valueText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Casting a double beyond the range of float is undefined, so larger values go straight to the
  // digit loop.
  if (std::fabs(value) <= std::numeric_limits<float>::max()) {
    const std::string text = numtext::screenNumber(static_cast<float>(value));
    if (numtext::leadingNumber(text) == value) return text.substr(value < 0 ? 0 : 1);
  }
  char buf[40];
  // Seventeen significant digits identify every double, so the loop ends with a text that reads
  // back exactly; 20000.001 stops at eight.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace

platform::Status checkEntry(const EntryRange& range, double value, std::string_view typed) {
  // Both ends belong to the range, so order 4 passes; a NaN fails both comparisons and is refused.
  if (value >= range.low && value <= range.high) return platform::success();
  std::string unit = range.unit.empty() ? "" : " " + std::string(range.unit);
  return platform::failure(std::string(range.field) + " " +
                           (typed.empty() ? valueText(value) : numtext::quotedItem(typed)) +
                           " is outside " + numtext::screenNumber(range.low).substr(1) + " to " +
                           numtext::screenNumber(range.high).substr(1) + unit);
}

platform::Result<std::string> checkDescription(std::string_view text) {
  if (text.find(',') != std::string_view::npos)
    return platform::failure("a driver description may not hold a comma");
  if (text.size() > static_cast<std::size_t>(kDescriptionWidth))
    return platform::failure("a driver description holds at most 52 characters");
  std::string padded(text);
  // Padded before the stringItem check, so that the text tested is the 52-character one that
  // exportText writes.
  padded.resize(kDescriptionWidth, ' ');
  // What the export cannot write so that the modeler reads it back: a control character, a
  // leading double quote.
  if (auto item = numtext::stringItem(padded); !item)
    return platform::failure("a driver description that " + item.error() + " cannot be exported");
  return padded;
}

}  // namespace designer
