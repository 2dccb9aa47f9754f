// The design's response as a chart for documents: the sum that the response screen plots, and
// each section's own curve beside it.
#pragma once

#include <ostream>
#include <string>

#include "designer/model/design_model.h"
#include "platform/files/file_layer.h"
#include "platform/graphics/report_canvas.h"
#include "platform/graphics/report_chart.h"

namespace designer {

// Every slot is a flat source of this level, so the screen's 0db line is this level and the
// chart's levels are given against it.
constexpr double kReferenceLevelDb = 90;

// Curves named "Sum", then "Low", "Mid" (three ways) and "High", on the screen's grid; the title
// names the design as the screen's heading does.
platform::ReportChart designReportChart(const DesignModel& design);

// The chart in `format` and `size` to `path` ("-" to `out`), its files written through `files`.
platform::Status writeDesignReport(const DesignModel& design, const std::string& path,
                                   platform::PictureFormat format, platform::PictureSize size,
                                   platform::FileLayer& files, std::ostream& out);

}  // namespace designer
