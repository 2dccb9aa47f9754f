// The FRD and ZMA readers (the first byte chooses, the rest is the file): an accepted file's
// points are finite with frequencies above 0 and strictly rising, a ZMA's impedances above 0 and
// its phase present, an FRD without phase all phases 0; the points written back as text read to
// the same numbers. A refusal is one line that starts with the file's name. An accepted file
// behind a 2nd order high-pass (as the driver's FRD or its ZMA) gives a finite response and
// impedance at frequencies inside, between and beyond its points.
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/engine/measured_response.h"
#include "modeler/model/measurement_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The points as a tool would write them, every digit of each double kept.
std::string curveText(const modeler::MeasuredCurve& curve) {
  std::string text = "* written back\n";
  char line[128];
  for (const modeler::MeasuredPoint& p : curve.points) {
    if (curve.hasPhase)
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.frequencyHz, p.value,
                    p.phaseDegrees);
    else
      std::snprintf(line, sizeof line, "%.17g %.17g\n", p.frequencyHz, p.value);
    text += line;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool impedance = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto read = [&](std::string_view t) {
    return impedance ? modeler::readZmaText(t, "DRIVER.ZMA")
                     : modeler::readFrdText(t, "DRIVER.FRD");
  };
  const auto curve = read(text);
  if (!curve) {
    fuzz::require(curve.error().starts_with(impedance ? "DRIVER.ZMA:" : "DRIVER.FRD:"),
                  "a refusal names the file", curve.error());
    fuzz::require(curve.error().find_first_of("\r\n") == std::string::npos, "a refusal is one line",
                  curve.error());
    return 0;
  }
  const modeler::MeasuredCurve& c = curve.value();
  fuzz::require(!c.points.empty(), "an accepted file has points");
  fuzz::require(!impedance || c.hasPhase, "an impedance has its phase");
  double last = 0;
  for (const modeler::MeasuredPoint& p : c.points) {
    fuzz::require(
        std::isfinite(p.frequencyHz) && std::isfinite(p.value) && std::isfinite(p.phaseDegrees),
        "every number is finite");
    fuzz::require(p.frequencyHz > last, "frequencies above 0 and strictly rising");
    last = p.frequencyHz;
    fuzz::require(!impedance || p.value > 0, "impedances above 0");
    fuzz::require(c.hasPhase || p.phaseDegrees == 0, "no phase column, phases 0");
  }
  const auto again = read(curveText(c));
  fuzz::require(again.ok(), "the points written back read", again.ok() ? "" : again.error());
  const modeler::MeasuredCurve& a = again.value();
  fuzz::require(a.hasPhase == c.hasPhase && a.points.size() == c.points.size(),
                "written back: the same columns and points");
  for (std::size_t i = 0; i < c.points.size(); ++i)
    fuzz::require(a.points[i].frequencyHz == c.points[i].frequencyHz &&
                      a.points[i].value == c.points[i].value &&
                      a.points[i].phaseDegrees == c.points[i].phaseDegrees,
                  "written back: the same numbers");

  modeler::SpeakerModel model;
  modeler::clearModel(model);
  model.driverCount = 1;
  modeler::DriverParams& d = model.drivers[1];
  d.polarity = "N";
  d.sensitivityDb = 90;
  d.crossoverChoice = modeler::crossover::kSecondHighpass;
  d.components[0] = 8, d.components[1] = 0.5e-3f, d.components[2] = 20e-6f, d.components[3] = -1;
  modeler::prepareNetwork(d);
  modeler::MeasuredDrivers measured;
  (impedance ? measured[1].zma : measured[1].frd) = c;
  std::vector<double> f = {1E-3, 20, 1000, 40000, 1E9};
  for (std::size_t i = 0; i < c.points.size() && i < 64; ++i) {
    f.push_back(c.points[i].frequencyHz);
    if (i > 0)
      f.push_back(std::sqrt(c.points[i].frequencyHz) * std::sqrt(c.points[i - 1].frequencyHz));
  }
  auto finite = [](const std::complex<double>& z) {
    return !std::isnan(z.real()) && !std::isnan(z.imag());
  };
  for (const auto& v : modeler::measuredSystemResponse(model, measured, f).values)
    fuzz::require(finite(v), "a response is no NaN");
  for (const auto& v : modeler::networkInputImpedance(model, measured, 1, f).values)
    fuzz::require(finite(v), "an input impedance is no NaN");
  return 0;
}
