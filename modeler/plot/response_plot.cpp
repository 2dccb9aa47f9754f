#include "modeler/plot/response_plot.h"

#include <cmath>
#include <string_view>

#include "modeler/engine/response_curve.h"

namespace modeler {
namespace {

constexpr int kLevelOffset = 60;   // O: the level that lands on the reference line
constexpr int kFieldBottom = 284;  // the lowest line inside the clip, unscaled
constexpr uint16_t kShortDash = 0x007F;
constexpr std::string_view kPhaseMarker = "U2D4U2L2R4L2";
constexpr std::string_view kSavedMarker = "H2F4H2E2G4E2";
constexpr float kDotArcEnd = 0.8333333f;

constexpr uint8_t kGridColour = 8;
constexpr uint8_t kOctaveColour = 6;
constexpr uint8_t kReferenceColour = 10;
constexpr uint8_t kFrameColour = 12;
constexpr uint8_t kPhaseColour = 14;
constexpr uint8_t kLevelColour = 15;
constexpr uint8_t kSavedColour = 13;

// A screen coordinate as the 16-bit graphics calls take it; a value past their range (or not a
// number, from a model the formulas cannot evaluate) goes far off the screen.
int clamped(float value) {
  if (std::isnan(value)) return 32767;
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int>(value);
}

// CINT: to the nearest, halves to even.
int cint(float value) {
  return clamped(std::nearbyint(value));
}

// INT: towards minus infinity.
int floorInt(float value) {
  return clamped(std::floor(value));
}

// A pixel with the dot drawn around it in the 16-colour mode.
void levelDot(PlotPoints& points, int x, int y) {
  platform::Drawing& drawing = points.drawing;
  drawing.setPixel(x, y, kLevelColour);
  if (points.geometry.sixteenColours) drawing.arc(x, y, 1, kLevelColour, 0, kDotArcEnd);
}

// The marker's strokes take the centre's colour, so that the centre keeps it; the text colour
// is kept for the key line.
void marker(platform::Drawing& drawing, int x, int y, uint8_t colour, std::string_view moves) {
  const uint8_t textColour = drawing.colour();
  drawing.setPixel(x, y, colour);
  drawing.setColour(colour);
  (void)drawing.turtle(moves);  // a fixed, valid string
  drawing.setColour(textColour);
}

void drawGrid(platform::Drawing& drawing, const platform::PlotLayout& g) {
  const int bottom = cint(285 * g.scaleY);
  const int right = cint(552 * g.scaleX);
  for (int k = 9; k >= 0; --k) {
    const float xg = 60 * std::log(static_cast<float>(k + 1));
    for (float decade : {0.0f, 138.0f, 276.0f, 414.0f}) {
      const int x = cint((xg + decade) * g.scaleX);
      drawing.line(x, g.top, x, bottom, kGridColour);
    }
    const uint8_t colour = k == 4                                 ? kReferenceColour
                           : k == 2 || k == 3 || k == 5 || k == 6 ? kOctaveColour
                                                                  : kGridColour;
    const int y = cint(static_cast<float>(28 * k + g.top + g.gridOffset) * g.scaleY);
    drawing.line(0, y, right, y, colour, g.gridStyle);
    if (g.sixteenColours && colour == kOctaveColour)
      drawing.line(0, 28 * k + 6, 552, 28 * k + 6, kGridColour, kShortDash);
  }
}

void drawLabels(platform::Drawing& drawing, const platform::PlotLayout& g,
                const SpeakerModel& model, int reference, const std::string& date) {
  if (g.sixteenColours) drawing.setColour(2);
  drawing.text(22, 17, "100               1K              10K");
  // The name after "XFILES\".
  if (!model.filePath.empty() && model.filePath.size() > 7)
    drawing.text(2, 2, std::string_view(model.filePath).substr(7, 12));
  drawing.text(2, 59, date);
  for (int i = 0; i <= 10; ++i)
    drawing.number(1 + 2 * i, 71, "###", static_cast<float>(reference + 20 - 5 * i));
  if (g.sixteenColours) drawing.setColour(6);
  for (int i = 0; i <= 4; ++i)
    drawing.number(5 + 2 * i, 76, "####", static_cast<float>(180 - 90 * i));
}

}  // namespace

void drawPlotPoint(PlotPoints& points, int k, float frequencyHz, float magnitude, float phase) {
  platform::Drawing& drawing = points.drawing;
  const platform::PlotLayout& g = points.geometry;
  const int x = floorInt(138 * std::log(frequencyHz) / std::log(10.0f) - 138);
  const int screenX = cint(static_cast<float>(x) * g.scaleX);

  const float v = phase * 180 / 56.54862f + 11;
  const int yp = floorInt(178 - 5.6f * v + 2);
  marker(drawing, screenX, cint(static_cast<float>(yp) * g.scaleY), kPhaseColour, kPhaseMarker);

  // Drivers that cancel completely leave no level to plot (the engine hands such a point out
  // at kSilentMagnitude): the point sits on the bottom line of the field, where it is seen.
  int ym = kFieldBottom;
  if (magnitude > kSilentMagnitude) {
    const float level = 20 * std::log(magnitude) / std::log(10.0f) +
                        static_cast<float>(kLevelOffset - points.referenceLevel);
    ym = floorInt(178 - 5.5f * level) + 271;
  }
  const int screenY = cint(static_cast<float>(ym) * g.scaleY);
  levelDot(points, screenX, screenY);

  if (points.hasPrevious) {
    const int xp = points.previousX, yq = points.previousY;
    if (g.sixteenColours && points.interpolate) {
      // The 16-colour mode has no scaling, so unscaled and screen coordinates agree.
      const int midX = cint(static_cast<float>(x + xp) / 2);
      const int midY = cint(static_cast<float>(ym + yq) / 2);
      levelDot(points, midX, midY);
      levelDot(points, cint(static_cast<float>(midX + xp) / 2),
               cint(static_cast<float>(midY + yq) / 2));
      levelDot(points, cint(static_cast<float>(midX + x) / 2),
               cint(static_cast<float>(midY + ym) / 2));
    } else {
      drawing.line(screenX, screenY, cint(static_cast<float>(xp) * g.scaleX), yq, kLevelColour);
    }
  }

  if (points.savedCurve && k >= 1 && k <= kCurveSlots)
    marker(drawing, points.savedCurve->x[k], cint(points.savedCurve->y[k]), kSavedColour,
           kSavedMarker);

  points.hasPrevious = true;
  points.previousX = x;
  points.previousY = screenY;
  if (k >= 1 && k <= kCurveSlots) {
    points.plotCurve.x[k] = static_cast<int16_t>(screenX);
    points.plotCurve.y[k] = static_cast<float>(ym) * g.scaleY;
  }
}

int drawResponsePlot(platform::Drawing& drawing, SpeakerModel& model,
                     const ModelerSettings& settings, const PlotView& view, PlotCurve& plotCurve) {
  const int reference = floorInt(model.referenceLevel);
  model.referenceLevel = static_cast<float>(reference);

  const platform::PlotLayout g = platform::plotLayout(view.adapterClass);
  drawing.setMode(g.mode);
  drawing.clear();
  PlotPoints points{.drawing = drawing,
                    .geometry = g,
                    .referenceLevel = reference,
                    .interpolate = settings.interpolate,
                    .savedCurve = view.overlaySaved == 1 ? view.savedCurve : nullptr,
                    .plotCurve = plotCurve};

  drawGrid(drawing, g);
  drawLabels(drawing, g, model, reference, view.date);
  if (g.sixteenColours) {
    drawing.line(0, 100, 552, 100, 2, platform::kDotted);
    drawing.line(0, 118, 552, 118, kFrameColour, platform::kDotted);
    drawing.line(0, 136, 552, 136, 2, platform::kDotted);
  }
  drawing.rectangle(0, g.top, cint(552 * g.scaleX), cint(285 * g.scaleY), kFrameColour);
  if (g.sixteenColours) drawing.setColours(3, 0);
  drawing.text(24, 2,
               "<S>ave            <P>rint           <M>enu         Resolution " +
                   std::string(resolutionLabel(settings.resolution)));
  // Absolute coordinates: the field's right edge stays at 551 in every mode.
  drawing.setClip(0, 7, 551, cint(284 * g.scaleY));

  const int count = computeResponseCurve(model, settings, [&](int k, float f, float m, float p) {
    drawPlotPoint(points, k, f, m, p);
  });
  drawOverlayIndicator(drawing, view.overlaySaved);
  return count;
}

void drawOverlayIndicator(platform::Drawing& drawing, int16_t overlaySaved) {
  drawing.text(24, 10, overlaySaved == 1 ? "x" : " ");
}

}  // namespace modeler
