/*
 * Parses the coil resistance option and turns it into series resistances for a network. Text is
 * split at commas, and each part is checked and stored in a CoilWire, either as the common figure
 * per millihenry or as one coil's own value. Later lookups search the single coils first and fall
 * back on the common figure, so parsing must be complete before resistances are asked for.
 */
#include "network/coil_wire.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "network/ladder_elements.h"

namespace network {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A plain decimal of 0 or more: digits with an optional point, an optional exponent; strtod
// alone would also take hex, "inf", "nan" and blanks.
std::optional<double> resistanceText(std::string_view text) {
  std::size_t i = 0, digits = 0;
  if (i < text.size() && text[i] == '+') ++i;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  // Digits on either side of the point count, so "5." and ".5" pass while "." and an empty text do
  // not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == exponentStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;  // 1e999
  return value;
}

// A whole number from 1 up, of a few digits.
std::optional<int> indexText(std::string_view text) {
  // Three digits at most keep the value under 1000, so the sum below cannot overflow.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return std::nullopt;
  return value;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Returns "" when the item was stored, else the message; each check comes before the store, so a
// refused item leaves wire unchanged. For "1:2=0.35" the equals sign is at 3 and the colon at 1,
// giving slot 1, k 2 and 0.35 ohm.
std::string addOne(std::string_view item, bool perCoil, CoilWire& wire) {
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) {
    const std::optional<double> value = resistanceText(item);
    if (!value)
      return quoted(item) + " is not a resistance per mH (a number of 0 or more, as 0.3)" +
             (perCoil ? " nor a coil's (SLOT:K=OHM, as 1:2=0.35)" : "");
    if (wire.perMillihenryGiven) return "one resistance per mH, not two";
    wire.ohmPerMillihenry = *value;
    wire.perMillihenryGiven = true;
    return "";
  }
  if (!perCoil) return quoted(item) + ": give one resistance per mH for every coil, as 0.3";
  const std::string_view coil = item.substr(0, equals);
  const std::size_t colon = coil.find(':');
  const std::optional<int> slot =
      colon == std::string_view::npos ? std::nullopt : indexText(coil.substr(0, colon));
  const std::optional<int> k =
      colon == std::string_view::npos ? std::nullopt : indexText(coil.substr(colon + 1));
  // The bound on k matches the array that coilResistancesOf fills; the slot has no such bound
  // here.
  if (!slot || !k || *k >= kComponentSlots)
    return quoted(item) + ": name the coil as driver:k, as 1:2 for driver 1's k2";
  const std::optional<double> ohms = resistanceText(item.substr(equals + 1));
  if (!ohms) return quoted(item) + ": the resistance is a number of 0 or more, in ohms";
  for (const GivenCoil& earlier : wire.given)
    if (earlier.slot == *slot && earlier.k == *k)
      return quoted(item) + ": driver " + std::to_string(*slot) + "'s k" + std::to_string(*k) +
             " has a resistance already";
  wire.given.push_back({*slot, *k, *ohms});
  return "";
}

}  // namespace

std::string addCoilWire(std::string_view text, bool perCoil, CoilWire& wire) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // On the last part comma is npos, and substr cuts the oversized length to the rest of the
    // text. An empty part, as after a trailing comma, is refused as no number.
    const std::string refused = addOne(text.substr(start, comma - start), perCoil, wire);
    if (!refused.empty()) return refused;
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

double coilResistanceOf(const CoilWire& wire, int slot, int k, double henries) {
  // A coil's own value wins even when it is 0 or henries is not positive. Otherwise 0.3 ohm per mH
  // and 0.0015 H give 0.3 * 0.0015 * 1000 = 0.45 ohm.
  for (const GivenCoil& coil : wire.given)
    if (coil.slot == slot && coil.k == k) return coil.ohms;
  // A value past the end of a short list (negative) is no coil to have wire.
  return henries > 0 ? wire.ohmPerMillihenry * henries * 1E3 : 0;
}

CoilResistances coilResistancesOf(const CoilWire& wire, int slot, int crossoverChoice,
                                  const Components& components) {
  CoilResistances resistances{};
  const int count = componentCountOf(crossoverChoice);
  // Starts at 1 because k0 is the load, not a part of the network.
  for (int k = 1; k < count && k < kComponentSlots; ++k)
    if (elementOf(crossoverChoice, k).kind == ElementKind::kInductor)
      resistances[k] = coilResistanceOf(wire, slot, k, components[k]);
  return resistances;
}

}  // namespace network
