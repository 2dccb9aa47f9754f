// ZENTRA's response plot: the frame with its logarithmic grid and scales, the system response
// drawn point by point (level dots joined by lines or interpolated dots, phase markers) and the
// kept curve's crosses.
#pragma once

#include <cstdint>
#include <string>

#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "modeler/plot/plot_curve.h"
#include "platform/core/adapter_class.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/graphics_screen.h"

namespace modeler {

// What one plot draws besides the model and the settings.
struct PlotView {
  platform::AdapterClass adapterClass = platform::adapter::kVgaColour;
  std::string date;                       // mm-dd-yyyy, top right
  const PlotCurve* savedCurve = nullptr;  // its crosses are drawn when overlaySaved is 1
  int16_t overlaySaved = 0;
};

// The state of the points while a curve is drawn: the previous point for the joins.
struct PlotPoints {
  platform::Drawing& drawing;
  platform::PlotLayout geometry;
  int referenceLevel = 0;  // R, already truncated
  bool interpolate = false;
  const PlotCurve* savedCurve = nullptr;  // null: no crosses
  PlotCurve& plotCurve;
  bool hasPrevious = false;
  int previousX = 0;  // unscaled
  int previousY = 0;  // scaled
};

// Draws grid point k at `frequencyHz` with the system magnitude (linear) and phase (radians)
// and stores its screen position in slot k of the plot curve.
void drawPlotPoint(PlotPoints& points, int k, float frequencyHz, float magnitude, float phase);

// The whole plot without keys: truncates the model's referenceLevel (stored back), sets the
// mode of the display class on `drawing`'s screen, draws grid, labels, frame and key line,
// clips to the field, draws every point of the model's curve into `plotCurve`, and writes the
// kept-curve indicator. Answers the number of points. The drawing is left clipped and in the
// key line's colours.
int drawResponsePlot(platform::Drawing& drawing, SpeakerModel& model,
                     const ModelerSettings& settings, const PlotView& view, PlotCurve& plotCurve);

// The kept-curve indicator of the key line: " " or "x" at row 24, column 10.
void drawOverlayIndicator(platform::Drawing& drawing, int16_t overlaySaved);

}  // namespace modeler
