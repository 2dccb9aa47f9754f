// Reads a response chart back from its SVG as a reader of the document would: the axes from the
// grid lines and their labels, the curves by the legend's line samples, every point mapped back
// to frequency, level and phase. Nothing of the chart's own code is used.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace test_support {

struct ChartPoint {
  double frequencyHz = 0;
  double value = 0;  // dB or degrees
};

struct ChartTrace {
  std::vector<ChartPoint> level;
  std::vector<ChartPoint> phase;
};

struct ChartReading {
  std::string error;                         // empty when the chart was read
  std::vector<std::string> texts;            // every text, in order, as a reader sees it
  std::vector<std::string> legend;           // the curves' names in the legend's order
  std::map<std::string, ChartTrace> curves;  // by the legend's names
  // What one unit of the drawing's coordinates stands for: the resolution of the picture.
  double decadesPerUnit = 0, dbPerUnit = 0, degreesPerUnit = 0;
};

ChartReading readChart(const std::string& svg);

}  // namespace test_support
