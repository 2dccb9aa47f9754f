// A model's response as a chart for documents: the curve the plot screen draws, and another
// model's curve on the same grid beside it.
#pragma once

#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "platform/graphics/report_chart.h"

namespace modeler {

// The model's file name, as the plot screen's heading shows it ("TWOWAY.MOD"); "unnamed" for a
// model never loaded or saved.
std::string reportName(const SpeakerModel& model);

// The curve of `model` over the grid of `settings`, named by reportName: the level in dB
// (20 log10 M) and the phase in degrees, in -180..180 as the screen plots it.
platform::ReportCurve responseReportCurve(const SpeakerModel& model,
                                          const ModelerSettings& settings);

// The chart: titled with the model's name, its description below, the model's curve and then
// `overlay`'s (when not null).
platform::ReportChart responseReportChart(const SpeakerModel& model, const SpeakerModel* overlay,
                                          const ModelerSettings& settings);

}  // namespace modeler
