/*
 * Calculates the frequency response of a design's networks and draws it as a full plot screen. For
 * each frequency on a geometric grid, the slots are evaluated one after another and added as
 * vectors into a running magnitude and phase, which are then turned into frame coordinates. The
 * same evaluation serves the whole design, a single section and the comparison of two designs. The
 * screen routine scales the frame coordinates to the display mode and lays the curve over the grid
 * and labels.
 */
#include "designer/plot/design_response.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "network/float_functions.h"
#include "numtext/number_text.h"
#include "platform/graphics/drawing.h"

namespace designer {
namespace {

namespace floats = network::floats;

constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;
constexpr float kZero = 1E-10f;  // strictly inside +-kZero counts as zero

bool isZero(float value) {
  return -kZero < value && value < kZero;
}

// INT of a plot coordinate; a point that has no place (NaN, or far beyond the screen) lands
// far off it, where nothing is drawn.
int floorCoordinate(float value) {
  constexpr float kFar = 1e6f;
  // Both tests are negated so that NaN, which fails every ordered comparison, is caught by the
  // first. Without these limits the cast of a huge float to int would be undefined.
  if (!(value > -kFar)) return -static_cast<int>(kFar);
  if (!(value < kFar)) return static_cast<int>(kFar);
  // Rounds down, not towards zero, so -0.5 becomes -1.
  return static_cast<int>(std::floor(value));
}

// A frame coordinate times its scale, rounded as the graphics library rounds (CINT).
int scaled(float value, float scale) {
  // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  return numtext::roundHalfEven(value * scale);
}

// One slot's flat source behind its network, (m, p), added into the running sum (M, P).
void addSlot(const DesignDriver& driver, float w, float& sumMagnitude, float& sumPhase) {
  const network::NetworkPolynomial& net = driver.network;
  const float n = static_cast<float>(net.sPower);
  // The sensitivity becomes an amplitude, 90 dB being 10^4.5 = 31622.8. Each power of s in the
  // numerator multiplies this by w and, on the next line, turns the phase by a quarter turn.
  float m = floats::pow(10.0f, driver.sensitivityDb / 20.0f) * net.gain * floats::pow(w, n);
  float p = n * kHalfPi;

  // B(jw) term by term as ((-1)^i w^i) b w^i: w^(2i) alone overflows a float for the
  // degree-8 band-pass near 20 kHz.
  const int degree = net.denominatorDegree;
  const auto& b = net.denominatorCoeffs;
  // At s = jw the even powers are real and the odd ones imaginary. For degree 2 this gives reB =
  // b0 - w^2 b2 and imB = w b1. The size tests keep both loops inside the coefficient array.
  float reB = 0;
  float imB = 0;
  for (int i = 0; i <= degree / 2 && 2 * i < static_cast<int>(b.size()); ++i) {
    const float fi = static_cast<float>(i);
    reB += floats::pow(-1.0f, fi) * floats::pow(w, fi) * b[static_cast<std::size_t>(2 * i)] *
           floats::pow(w, fi);
  }
  // Integer division makes (0 - 1) / 2 equal 0, so without this test a degree of 0 would still run
  // the loop once and look at b[1].
  if (degree > 0) {
    for (int i = 0; i <= (degree - 1) / 2 && 2 * i + 1 < static_cast<int>(b.size()); ++i) {
      const float fi = static_cast<float>(i);
      imB += floats::pow(-1.0f, fi) * floats::pow(w, fi) * b[static_cast<std::size_t>(2 * i + 1)] *
             floats::pow(w, fi + 1.0f);
    }
  }
  // The network divides by B, so its reciprocal is needed: the conjugate of B over its squared
  // size, with magnitude sqrt(1 / d).
  const float d = reB * reB + imB * imB;
  const float re = reB / d;
  const float im = -imB / d;
  m = std::sqrt(1.0f / d) * m;
  // With almost no real part the angle is a quarter turn either way, and im / re must not be
  // formed.
  if (isZero(re)) {
    p = im > 0 ? p + kHalfPi : p - kHalfPi;
  } else {
    p = p + floats::atan(im / re);
    // The arctangent covers only the right half-plane, so a negative real part needs another half
    // turn: re = -1 and im = 0 give 0 + pi.
    if (re < 0) p = p + kPi;
  }
  if (driver.polarity == "Y") p = p + kPi;

  const float before = sumPhase;
  // The addition is done in a frame turned so that the running sum lies on the real axis; e is the
  // angle of the new vector in that frame. Two vectors of size 1 at 90 degrees give x = 1, a phase
  // 45 degrees further on and a magnitude of sqrt(2).
  const float e = p - before;
  const float x = floats::cos(e) * m + sumMagnitude;
  if (isZero(x)) {
    sumPhase = floats::sin(e) > 0 ? before + kHalfPi : before - kHalfPi;
  } else {
    sumPhase = before + floats::atan(floats::sin(e) / x * m);
    if (x < 0) sumPhase = sumPhase + kPi;
  }
  const float s = sumMagnitude * sumMagnitude + m * m + 2.0f * floats::cos(e) * sumMagnitude * m;
  // Rounding can push s slightly below zero when the vectors nearly cancel, and the root would
  // then be NaN.
  sumMagnitude = s < 0 ? 0 : std::sqrt(s);

  // Folds the phase back into -pi to pi. For 200 degrees the arctangent of the tangent gives 20;
  // cosine and sine are both negative, so half a turn is taken off and -160 remains.
  const float unwrapped = sumPhase;
  sumPhase = floats::atan(floats::tan(unwrapped));
  if (floats::cos(unwrapped) < 0)
    sumPhase = floats::sin(unwrapped) < 0 ? sumPhase - kPi : sumPhase + kPi;
}

// The sum of slots `first` to `last` at `f`.
ResponsePoint pointAt(const DesignModel& design, int first, int last, float f) {
  ResponsePoint point;
  point.frequencyHz = f;
  const float w = 6.28318f * f;
  float magnitude = 0;
  float phase = 0;
  for (int j = first; j <= last && j < static_cast<int>(design.drivers.size()); ++j)
    addSlot(design.drivers[static_cast<std::size_t>(j)], w, magnitude, phase);
  point.magnitude = magnitude;
  point.phase = phase;

  // One decade is 138 units wide and 10 Hz lies at 0, so 100 Hz lies at 138.
  point.x = floorCoordinate(138.0f * (std::log(f) / 2.302585f) - 138.0f);
  // 56.54862 is 18 pi, so the phase counts in steps of 18 degrees, 5.6 units each. Phase 0 lands
  // on 118, +180 degrees on 62 and -180 degrees on 174.
  point.phaseY = floorCoordinate(178.0f - 5.6f * (phase * 180.0f / 56.54862f + 11.0f) + 2.0f);
  // Complete cancellation has no level: it is shown on the bottom line of the plot field.
  constexpr int kBottom = 284;
  if (magnitude > 0) {
    // Higher levels lie further up, at smaller y. For 89 dB the level is 59, and floor(178 -
    // 324.5) + 271 = 124.
    const float level = 20.0f * std::log(magnitude) / std::log(10.0f) - 30.0f;
    point.levelY = floorCoordinate(178.0f - 5.5f * level) + 271;
  } else {
    point.levelY = kBottom;
  }
  return point;
}

// The headings: the design's size and frequencies, the polarities, the family, the note.
void drawHeadings(const DesignModel& design, platform::Drawing& draw) {
  const bool three = design.driverCount == 3;
  std::string heading = numtext::formatInteger(design.driverCount) + " way, order" +
                        numtext::formatInteger(design.order);
  if (three) {
    heading += ", Lower" + numtext::formatNumber(design.lowerFrequencyHz) + "Hz,  Higher" +
               numtext::formatNumber(design.higherFrequencyHz) + "Hz";
  } else {
    heading += ", Frequency" + numtext::formatInteger(design.crossoverFrequencyHz) + "Hz";
  }
  draw.text(2, 2, heading);
  if (three) {
    draw.text(5, 3, "Mid  phase " + design.drivers[3].polarity);
    draw.number(20, 3,
                design.absorbGain ? "BP Gain #.## db absorbed" : "BP Gain #.## db NOT absorbed",
                design.bandpassGainDb);
  }
  draw.text(3, 3, "Low  phase " + design.drivers[1].polarity);
  draw.text(4, 3, "High phase " + design.drivers[2].polarity);
  draw.text(2, 65, familyName(design.family));
  draw.text(24, 2, "Response curve of model is based on resistive or impedance corrected loads.");
}

std::vector<ResponsePoint> slotPoints(const DesignModel& design, int first, int last) {
  std::vector<ResponsePoint> points;
  float f = 11.52001f;
  do {
    // The step comes before the point, so the start value itself is not plotted. The loop tests
    // after storing, which keeps the first point past 20 kHz, at about 21.8 kHz.
    f = f * kResponseStep;
    points.push_back(pointAt(design, first, last, f));
  } while (!(f >= 20000.0f));
  return points;
}

}  // namespace

ResponsePoint designResponseAt(const DesignModel& design, float frequencyHz) {
  // The driver count doubles as the last slot: 1 and 2 for two ways, 1 to 3 for three.
  return pointAt(design, 1, design.driverCount, frequencyHz);
}

network::LevelDeviation designLevelDeviation(const DesignModel& ideal, const DesignModel& chosen) {
  const std::vector<float> frequencies = network::comparisonFrequencies();
  std::vector<float> idealMagnitude, chosenMagnitude;
  // Both lists are filled in the order of the frequencies, so the three stay matched by index.
  for (float f : frequencies) {
    idealMagnitude.push_back(designResponseAt(ideal, f).magnitude);
    chosenMagnitude.push_back(designResponseAt(chosen, f).magnitude);
  }
  return network::largestLevelDeviation(frequencies, idealMagnitude, chosenMagnitude);
}

std::vector<ResponsePoint> designResponsePoints(const DesignModel& design) {
  return slotPoints(design, 1, design.driverCount);
}

std::vector<ResponsePoint> designSectionPoints(const DesignModel& design, int slot) {
  // With equal ends the running sum starts at zero and receives just this slot.
  return slotPoints(design, slot, slot);
}

platform::Status drawDesignResponse(const DesignModel& design, platform::AdapterClass adapterClass,
                                    platform::GraphicsScreen& screen, const std::string& fontDir) {
  platform::Drawing draw(screen, fontDir);
  const platform::PlotLayout s = platform::plotLayout(adapterClass);
  draw.setMode(s.mode);
  draw.clear();
  const bool colour = s.sixteenColours;
  constexpr uint8_t kGrid = 8, kGreen = 2, kWhite = 15, kYellow = 14, kFrame = 12;

  const int bottom = scaled(285, s.scaleY);
  for (int k = 10; k >= 1; --k) {
    for (int decade = 0; decade <= 3; ++decade) {
      // 60 ln(k) is the natural-log form of 138 log10(k), so the lines match the curve's x scale.
      // For k = 2 in the first decade x is about 41.6, the place of 20 Hz.
      const float x = 60.0f * std::log(static_cast<float>(k)) + 138.0f * static_cast<float>(decade);
      draw.line(scaled(x, s.scaleX), s.top, scaled(x, s.scaleX), bottom, kGrid);
    }
  }
  for (int i = 9; i >= 0; --i) {
    const int y = scaled(static_cast<float>(28 * i + s.top + s.gridOffset), s.scaleY);
    draw.line(0, y, scaled(546, s.scaleX), y, kGrid, s.gridStyle);
  }

  if (colour) draw.setColour(kGreen);
  draw.text(22, 17, "100               1K              10K");
  if (colour) draw.setColour(kWhite);
  // The level labels run from 20 down to -30 db, and the phase labels further right from 180 down
  // to -180.
  for (int i = 0; i <= 10; ++i) draw.number(1 + 2 * i, 70, "###db", static_cast<float>(20 - 5 * i));
  if (colour) draw.setColour(kYellow);
  for (int i = 0; i <= 4; ++i) draw.number(5 + 2 * i, 76, "####", static_cast<float>(180 - 90 * i));
  draw.text(22, 69, "Voltage");
  draw.rectangle(0, s.top, scaled(546, s.scaleX), bottom, kFrame);
  drawHeadings(design, draw);
  // Set after the labels and headings, so that it confines just the curve to the plot field and
  // cuts off points that floorCoordinate placed far away.
  draw.setClip(0, 7, 551, scaled(284, s.scaleY));

  bool havePrevious = false;
  int previousX = 0, previousY = 0;
  for (const ResponsePoint& point : designResponsePoints(design)) {
    const int x = scaled(static_cast<float>(point.x), s.scaleX);
    // The move string below has no coordinates of its own and relies on the position left here.
    // Its moves cancel out, so the result is a small cross centred on the phase point.
    draw.setPixel(x, scaled(static_cast<float>(point.phaseY), s.scaleY), kYellow);
    (void)draw.turtle("U2 D4 U2 L2 R4 L2");  // a fixed, valid move string
    const int levelY = scaled(static_cast<float>(point.levelY), s.scaleY);
    draw.setPixel(x, levelY, kWhite);
    // The first point has no predecessor, so the line starts with the second.
    if (havePrevious) draw.line(x, levelY, previousX, previousY, kWhite);
    havePrevious = true;
    previousX = x;
    previousY = levelY;
  }
  return draw.fontStatus();
}

platform::Status writeDesignResponsePng(const DesignModel& design,
                                        platform::AdapterClass adapterClass,
                                        const std::string& path, platform::FileLayer& files) {
  platform::GraphicsScreen screen;
  // A font failure ends the work here, although the rest of the screen was drawn, and no PNG is
  // written.
  if (auto drawn = drawDesignResponse(design, adapterClass, screen); !drawn) return drawn;
  return screen.writePng(path, files);
}

}  // namespace designer
