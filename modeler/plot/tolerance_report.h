// A tolerance sweep as a chart for documents: the spread of the runs as bands behind the nominal
// curve.
#pragma once

#include <string>

#include "modeler/engine/tolerance_sweep.h"
#include "modeler/model/speaker_model.h"
#include "platform/graphics/report_chart.h"

namespace modeler {

// Titled with the model's name and `summary` below it: the nominal curve (named "nominal"), in
// front of the band from the 5th to the 95th percentile, in front of the band from the minimum to
// the maximum.
platform::ReportChart toleranceReportChart(const SpeakerModel& model,
                                           const ToleranceEnvelope& envelope,
                                           const std::string& summary);

}  // namespace modeler
