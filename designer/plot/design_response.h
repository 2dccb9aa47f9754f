// The response curve of the computed design's networks: each driver a flat source of its
// sensitivity behind its section on a resistive load, summed as vectors from 13 Hz to 22 kHz.
#pragma once

#include <string>
#include <vector>

#include "designer/model/design_model.h"
#include "network/standard_values.h"
#include "platform/core/adapter_class.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"
#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/graphics_screen.h"

namespace designer {

// One point of the curve: the summed magnitude and normalised phase (radians) at a grid
// frequency, and where it lands in the 640 x 350 frame before the mode's scaling.
struct ResponsePoint {
  float frequencyHz = 0;
  float magnitude = 0;
  float phase = 0;
  int x = 0;
  int phaseY = 0;
  int levelY = 0;
};

// The point of the curve at `frequencyHz`, computed as the curve computes each of its own.
ResponsePoint designResponseAt(const DesignModel& design, float frequencyHz);

// How far the summed level of `chosen` departs from that of `ideal` over the comparison
// frequencies (network/standard_values.h), each evaluated as the curve is.
network::LevelDeviation designLevelDeviation(const DesignModel& ideal, const DesignModel& chosen);

// The ratio between the curve's neighbouring frequencies.
constexpr float kResponseStep = 1.15f;

// The 54 points from 13.248 Hz to the first one at or above 20 kHz.
std::vector<ResponsePoint> designResponsePoints(const DesignModel& design);

// The same grid for slot `slot` (1 low, 2 high, 3 mid) alone: its section's output as a flat
// source of the slot's sensitivity and polarity, its phase normalised as the sum's is.
std::vector<ResponsePoint> designSectionPoints(const DesignModel& design, int slot);

// The whole screen for a design: sets the plot mode of the display class on `screen`, draws
// the grid, labels, headings and every point. Fails when the mode's font cannot be read (the
// rest is drawn all the same).
platform::Status drawDesignResponse(
    const DesignModel& design, platform::AdapterClass adapterClass,
    platform::GraphicsScreen& screen,
    const std::string& fontDir = std::string(platform::kConsoleFontDir));

// The same screen as a PNG at `path`.
platform::Status writeDesignResponsePng(const DesignModel& design,
                                        platform::AdapterClass adapterClass,
                                        const std::string& path, platform::FileLayer& files);

}  // namespace designer
