// The response over a whole grid against one frequency at a time, and the lane functions against
// their scalar twins, on fuzzed drivers, models and floats: every result the same to the bit; the
// complex sum of a prepared grid never anything but numbers.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "modeler/engine/lane_math.h"
#include "modeler/engine/response_grid.h"
#include "modeler/model/speaker_model.h"
#include "network/float_functions.h"
#include "network/network_polynomial.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Each input picks one of three comparisons. The first evaluates one driver over a list of
// frequencies, as a grid and then singly; the second does so for a whole model and then checks
// that its complex sum is finite; the third feeds raw bit patterns to the lane functions.
// driverFrom and frequenciesFrom build the inputs of the first two, and checkLanes runs the third.
// Equality is judged without a tolerance, so a difference in the last bit is a failure.
bool same(float a, float b) {
  // Comparing bits tells 0.0 from -0.0, which == calls equal. NaN is the exception: two NaNs match
  // whatever their sign or payload.
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// %a prints the exact binary value, so floats one bit apart look different: 0.1f is 0x1.99999ap-4.
std::string describe(const char* what, float input, float want, float got) {
  char text[160];
  std::snprintf(text, sizeof text, "%s(%a): scalar %a, lanes %a", what, input, want, got);
  return text;
}

// Any float, NaN and infinities too, half the time; else an ordinary value of the range.
float anyFloat(FuzzedDataProvider& in, float lo, float hi) {
  // Any 32-bit pattern is a float, so this also reaches subnormals and NaNs with odd payloads.
  if (in.ConsumeBool()) return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
  return in.ConsumeFloatingPointInRange(lo, hi);
}

modeler::DriverParams driverFrom(FuzzedDataProvider& in) {
  modeler::DriverParams d;
  d.crossoverChoice = in.ConsumeIntegralInRange(0, network::kChoiceCount - 1);
  // The corners cover -32768 to 32767, so zero and negative frequencies are tried as well.
  d.lowCornerHz = in.ConsumeIntegral<std::int16_t>();
  d.lowDamping = anyFloat(in, 0, 3);
  d.highCornerHz = in.ConsumeIntegral<std::int16_t>();
  d.highDamping = anyFloat(in, 0, 3);
  d.highRolloffOrder = in.ConsumeIntegralInRange<std::int16_t>(-4, 12);
  d.polarity = in.ConsumeBool() ? "Y" : "N";
  d.sensitivityDb = anyFloat(in, 60, 120);
  d.depthInches = anyFloat(in, -50, 50);
  d.stepFrequencyHz = in.ConsumeIntegral<std::int16_t>();
  d.stepHeightDb = anyFloat(in, -20, 20);
  // The count follows from the choice drawn above. With 3 parts, indexes 0 to 2 are filled and
  // index 3 gets the -1 that ends the list.
  const int count = network::componentCountOf(d.crossoverChoice);
  for (int i = 0; i < count; ++i) d.components[i] = anyFloat(in, 1E-7f, 50);
  d.components[count] = -1;
  // This comes last because it works on the finished driver: the choice and the parts must already
  // be in place.
  modeler::prepareNetwork(d);
  return d;
}

// Returns 1 to 300 frequencies, never an empty list. As a grid, point i is low * 1.09^i; from 1000
// Hz the 300th is about 1.5e14, still well within a float. Otherwise the values are unordered and
// may repeat or be NaN.
std::vector<float> frequenciesFrom(FuzzedDataProvider& in) {
  std::vector<float> f;
  const int n = in.ConsumeIntegralInRange(1, 300);
  const bool grid = in.ConsumeBool();
  const float low = in.ConsumeFloatingPointInRange(0.1f, 1000.0f);
  for (int i = 0; i < n; ++i)
    f.push_back(grid ? low * std::pow(1.09f, static_cast<float>(i)) : anyFloat(in, 1, 1E6f));
  return f;
}

// y must be at least as long as x, whose size sets the count. Empty vectors pass with nothing
// compared. The result buffers are reused, so each function's results are checked before the next
// call overwrites them.
void checkLanes(const std::vector<float>& x, const std::vector<float>& y) {
  const std::size_t n = x.size();
  std::vector<float> a(n), b(n);
  modeler::lanes::atan(x.data(), a.data(), n);
  for (std::size_t i = 0; i < n; ++i)
    fuzz::require(same(a[i], network::floats::atan(x[i])), "lanes::atan",
                  describe("atan", x[i], network::floats::atan(x[i]), a[i]));
  modeler::lanes::tan(x.data(), a.data(), n);
  for (std::size_t i = 0; i < n; ++i)
    fuzz::require(same(a[i], network::floats::tan(x[i])), "lanes::tan",
                  describe("tan", x[i], network::floats::tan(x[i]), a[i]));
  modeler::lanes::sincos(x.data(), a.data(), b.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    fuzz::require(same(a[i], network::floats::sin(x[i])), "lanes::sincos",
                  describe("sin", x[i], network::floats::sin(x[i]), a[i]));
    fuzz::require(same(b[i], network::floats::cos(x[i])), "lanes::sincos",
                  describe("cos", x[i], network::floats::cos(x[i]), b[i]));
  }
  // y goes first, as in the standard atan2. With two inputs the message needs its own format,
  // since describe prints only one.
  modeler::lanes::atan2(y.data(), x.data(), a.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const float want = network::floats::atan2(y[i], x[i]);
    char text[200];
    std::snprintf(text, sizeof text, "atan2(%a, %a): scalar %a, lanes %a", y[i], x[i], want, a[i]);
    fuzz::require(same(a[i], want), "lanes::atan2", text);
  }
  modeler::lanes::pow(x.data(), y.data(), a.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const float want = network::floats::pow(x[i], y[i]);
    char text[200];
    std::snprintf(text, sizeof text, "pow(%a, %a): scalar %a, lanes %a", x[i], y[i], want, a[i]);
    fuzz::require(same(a[i], want), "lanes::pow", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      const modeler::DriverParams d = driverFrom(in);
      // Both sides share these constants, so a mismatch points to the evaluation and not to how
      // they were derived.
      const modeler::DriverConstants c = modeler::driverConstants(d);
      const std::vector<float> f = frequenciesFrom(in);
      std::vector<float> m(f.size()), p(f.size());
      modeler::evaluateDriverGrid(d, c, f.data(), f.size(), m.data(), p.data());
      for (std::size_t i = 0; i < f.size(); ++i) {
        const modeler::DriverResponse r = modeler::evaluateDriver(d, c, f[i]);
        fuzz::require(same(r.magnitude, m[i]) && same(r.phase, p[i]), "grid driver response",
                      describe("evaluateDriver magnitude", f[i], r.magnitude, m[i]) + "; " +
                          describe("phase", f[i], r.phase, p[i]));
      }
      break;
    }
    case 1: {
      modeler::SpeakerModel model;
      model.driverCount = in.ConsumeIntegralInRange<std::int16_t>(1, modeler::kMaxDrivers);
      // Drivers are numbered from 1; slot 0 is left at its default.
      for (int slot = 1; slot <= model.driverCount; ++slot) model.drivers[slot] = driverFrom(in);
      const std::vector<float> f = frequenciesFrom(in);
      std::vector<float> m(f.size()), p(f.size());
      modeler::systemResponseGrid(model, model.driverCount, f.data(), f.size(), m.data(), p.data());
      for (std::size_t i = 0; i < f.size(); ++i) {
        // The sum starts afresh for each frequency and takes the drivers in slot order. Float
        // rounding depends on that order, so the grid has to match it to agree to the bit.
        modeler::SystemResponse s;
        for (int slot = 1; slot <= model.driverCount; ++slot)
          modeler::accumulateResponse(s, modeler::evaluateDriver(model.drivers[slot], f[i]));
        fuzz::require(same(s.magnitude, m[i]) && same(s.phase, p[i]), "grid system response",
                      describe("system magnitude", f[i], s.magnitude, m[i]) + "; " +
                          describe("phase", f[i], s.phase, p[i]));
      }
      // The complex sum of the same model: never a figure that is not a number.
      const modeler::PreparedGrid grid(model, model.driverCount, f.data(), f.size());
      // This overwrites m and p, so the comparison above must be finished first. There is no
      // scalar twin here, and the 0 in the messages stands in for the wanted value.
      grid.summedResponse(modeler::PreparedGrid::Networks{}, m.data(), p.data());
      for (std::size_t i = 0; i < f.size(); ++i)
        fuzz::require(
            std::isfinite(m[i]) && std::isfinite(p[i]), "summed system response",
            describe("summed magnitude", f[i], 0, m[i]) + "; " + describe("phase", f[i], 0, p[i]));
      break;
    }
    default: {
      std::vector<float> x, y;
      // Each pair takes 8 bytes and a shorter tail is dropped: 20 bytes give two pairs and leave
      // 4.
      while (in.remaining_bytes() >= 8) {
        x.push_back(std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>()));
        y.push_back(std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>()));
      }
      checkLanes(x, y);
      break;
    }
  }
  return 0;
}
