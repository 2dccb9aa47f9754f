/*
 * Turns SVG text into curves in physical units. readChart flattens the drawing into elements in
 * document order, then takes its two unfilled rectangles as panels, the upper for level and the
 * lower for phase. Number labels give each axis a linear map, with frequency linear in its
 * logarithm. Lines above the panels tie a stroke style to a name, and that style then picks out
 * the curves. The order counts: the maps need the panels, and the curves need both the maps and
 * the legend.
 */
#include "tests/support/chart_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace test_support {
namespace {

struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
  // A missing attribute reads as 0, and so does one that does not begin with a number.
  double number(const std::string& name) const {
    auto at = attributes.find(name);
    return at == attributes.end() ? 0 : std::strtod(at->second.c_str(), nullptr);
  }
  std::string attribute(const std::string& name) const {
    auto at = attributes.find(name);
    return at == attributes.end() ? std::string() : at->second;
  }
};

std::string unescaped(std::string text) {
  // "&amp;" comes last, so that "&amp;lt;" ends as the text "&lt;". Replaced first, it would leave
  // an entity for the next pass to turn into "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (auto [entity, plain] : entities)
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

// The picture's elements, one start tag at a time: the canvas writes plain elements whose
// attribute values hold no '>'.
std::vector<Element> elementsOf(const std::string& svg) {
  std::vector<Element> out;
  for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    // For a closing tag the search stops at its slash, so the name is empty and the element is
    // dropped by the tag test below.
    const std::size_t nameEnd = svg.find_first_of(" />", at + 1);
    const std::size_t tagEnd = svg.find('>', at);
    if (nameEnd == std::string::npos || tagEnd == std::string::npos) break;
    Element e;
    e.tag = svg.substr(at + 1, nameEnd - at - 1);
    if (e.tag != "path" && e.tag != "rect" && e.tag != "text" && e.tag != "circle") continue;
    for (std::size_t a = nameEnd; a < tagEnd;) {
      // The search runs through the whole document, so the comparison with tagEnd is what keeps a
      // later element's attributes out of this one.
      const std::size_t equals = svg.find("=\"", a);
      if (equals == std::string::npos || equals > tagEnd) break;
      const std::size_t nameStart = svg.find_last_of(" ", equals) + 1;
      const std::size_t close = svg.find('"', equals + 2);
      e.attributes[svg.substr(nameStart, equals - nameStart)] =
          svg.substr(equals + 2, close - equals - 2);
      a = close + 1;
    }
    if (e.tag == "text") {
      const std::size_t end = svg.find("</text>", tagEnd);
      e.text = unescaped(svg.substr(tagEnd + 1, end - tagEnd - 1));
    }
    out.push_back(std::move(e));
  }
  return out;
}

struct XY {
  double x = 0, y = 0;
};

// Expects each point as two words, the command letter joined to x and then y: "M10 20 L30 40"
// gives (10, 20) and (30, 40). Anything else gives no points at all rather than a part of the
// path, so callers skip it by its size.
std::vector<XY> pathPoints(const Element& path) {
  std::vector<XY> points;
  std::istringstream in(path.attribute("d"));
  std::string word;
  while (in >> word) {
    if (word[0] != 'M' && word[0] != 'L') return {};  // an arc or another command
    XY p;
    p.x = std::strtod(word.c_str() + 1, nullptr);
    if (!(in >> p.y)) return {};
    points.push_back(p);
  }
  return points;
}

// The identity of a line style, shared by a curve and its legend sample. An absent attribute
// leaves its field empty, as in "red|2|" for a line without dashes.
std::string strokeKey(const Element& e) {
  return e.attribute("stroke") + "|" + e.attribute("stroke-width") + "|" +
         e.attribute("stroke-dasharray");
}

// A scale label: a number, "k" after it for thousands.
std::optional<double> labelValue(const std::string& text) {
  std::string number = text;
  double unit = 1;
  if (!number.empty() && number.back() == 'k') {
    number.pop_back();
    unit = 1000;
  }
  // A lone "k" is empty by now, and a lone "-" holds no digits; neither is a number.
  if (number.empty() || number == "-") return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  // strtod alone would also take "inf", "nan" or "1e3", so the characters are limited first. The
  // end check then refuses what is only partly a number, such as "1-2".
  const bool plain = number.find_first_not_of("-0123456789.") == std::string::npos;
  if (!plain || *end != '\0') return std::nullopt;
  return value * unit;
}

struct Panel {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool holds(XY p) const {
    // Lets a point on the frame count as inside despite rounding in the sums that gave the edges.
    const double slack = 1e-6;
    return p.x >= left - slack && p.x <= right + slack && p.y >= top - slack &&
           p.y <= bottom + slack;
  }
};

// value = a + b * y, from the labels beside the panel and the grid lines they name.
struct Axis {
  double a = 0, b = 0;
  bool read = false;
};

// Pairs each number label left of the panel with its grid line, then draws the map through the
// outermost two pairs. With 0 at y 100 and -40 at y 200, b is -0.4 and a is 40, so y 150 reads as
// -20. With fewer than two pairs, read stays false.
Axis valueAxis(const std::vector<Element>& elements, const Panel& panel) {
  std::vector<std::pair<double, double>> ticks;  // grid line y, label value
  for (const Element& t : elements) {
    if (t.tag != "text" || t.attribute("text-anchor") != "end" || t.number("x") > panel.left)
      continue;
    const double size = t.number("font-size");
    const double y = t.number("y");
    // A label's baseline lies a little below its line.
    if (y < panel.top || y > panel.bottom + size) continue;
    auto value = labelValue(t.text);
    if (!value) continue;
    std::optional<double> nearest;
    for (const Element& e : elements) {
      if (e.tag != "path") continue;
      auto points = pathPoints(e);
      // Only a level line from the panel's left edge to its right edge counts as a grid line,
      // which keeps out curves and legend samples.
      if (points.size() != 2 || points[0].y != points[1].y) continue;
      if (std::abs(points[0].x - panel.left) > 1e-6 || std::abs(points[1].x - panel.right) > 1e-6)
        continue;
      // The line's own y is used, not the label's, because the baseline is offset from it. A label
      // with no line within one font size gives no tick.
      if (std::abs(points[0].y - y) > size) continue;
      if (!nearest || std::abs(points[0].y - y) < std::abs(*nearest - y)) nearest = points[0].y;
    }
    if (nearest) ticks.emplace_back(*nearest, *value);
  }
  Axis axis;
  if (ticks.size() < 2) return axis;
  // Sorted by y, the first and last ticks are the farthest apart, so rounding in the coordinates
  // disturbs the slope least.
  std::sort(ticks.begin(), ticks.end());
  const auto [y0, v0] = ticks.front();
  const auto [y1, v1] = ticks.back();
  axis.b = (v1 - v0) / (y1 - y0);
  axis.a = v0 - axis.b * y0;
  axis.read = true;
  return axis;
}

}  // namespace

// On failure error is set and the reading returned early, with texts filled but no scales, legend
// or curves.
ChartReading readChart(const std::string& svg) {
  ChartReading reading;
  const std::vector<Element> elements = elementsOf(svg);
  std::vector<Panel> panels;
  for (const Element& e : elements) {
    if (e.tag == "text") reading.texts.push_back(e.text);
    if (e.tag == "rect" && e.attribute("fill") == "none")
      panels.push_back({e.number("x"), e.number("y"), e.number("x") + e.number("width"),
                        e.number("y") + e.number("height")});
  }
  if (panels.size() != 2) {
    reading.error = "expected two framed panels, found " + std::to_string(panels.size());
    return reading;
  }
  // SVG's y grows downward, so the smaller top is the upper panel, whichever was drawn first.
  std::sort(panels.begin(), panels.end(), [](auto& p, auto& q) { return p.top < q.top; });
  const Panel& levelPanel = panels[0];
  const Panel& phasePanel = panels[1];

  // The frequency axis: log10(f) = fa + fb * x, from the labels under the phase panel.
  std::vector<std::pair<double, double>> frequencyTicks;
  // Rotated texts are passed over, and centred words such as a title drop out because labelValue
  // finds no number in them.
  for (const Element& t : elements)
    if (t.tag == "text" && t.attribute("text-anchor") == "middle" &&
        t.number("y") > phasePanel.bottom && t.attribute("transform").empty())
      if (auto hz = labelValue(t.text)) frequencyTicks.emplace_back(t.number("x"), *hz);
  if (frequencyTicks.size() < 2) {
    reading.error = "fewer than two frequency labels";
    return reading;
  }
  std::sort(frequencyTicks.begin(), frequencyTicks.end());
  // With 100 at x 50 and 10k at x 250, fb is (4 - 2) / 200 = 0.01 and fa is 1.5, so x 150 reads as
  // 10^3 = 1000 Hz.
  const double fb =
      (std::log10(frequencyTicks.back().second) - std::log10(frequencyTicks.front().second)) /
      (frequencyTicks.back().first - frequencyTicks.front().first);
  const double fa = std::log10(frequencyTicks.front().second) - fb * frequencyTicks.front().first;

  const Axis level = valueAxis(elements, levelPanel);
  const Axis phase = valueAxis(elements, phasePanel);
  if (!level.read || !phase.read) {
    reading.error = "the level or phase scale has fewer than two labelled lines";
    return reading;
  }
  reading.decadesPerUnit = std::abs(fb);
  reading.dbPerUnit = std::abs(level.b);
  reading.degreesPerUnit = std::abs(phase.b);

  // The legend: a short line above the panels, its name the text that follows it.
  std::map<std::string, std::string> nameOfStroke;
  for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
    if (elements[i].tag != "path" || elements[i + 1].tag != "text") continue;
    auto points = pathPoints(elements[i]);
    // Grid lines lie at or below the panel's top, so a two-point path higher up is taken as a
    // legend sample.
    if (points.size() != 2 || points[0].y >= levelPanel.top) continue;
    // Styles have to differ between curves: a later sample with the same key takes the name over.
    nameOfStroke[strokeKey(elements[i])] = elements[i + 1].text;
    reading.legend.push_back(elements[i + 1].text);
    // Creates the entry at once, so a curve in the legend without points is still listed, with
    // empty traces.
    reading.curves[elements[i + 1].text];
  }
  for (const Element& e : elements) {
    if (e.tag != "path") continue;
    auto named = nameOfStroke.find(strokeKey(e));
    if (named == nameOfStroke.end()) continue;
    ChartTrace& trace = reading.curves[named->second];
    // The legend's sample has a matching style too, but its points lie above both panels and are
    // dropped here.
    for (XY p : pathPoints(e)) {
      const double hz = std::pow(10.0, fa + fb * p.x);
      if (levelPanel.holds(p))
        trace.level.push_back({hz, level.a + level.b * p.y});
      else if (phasePanel.holds(p))
        trace.phase.push_back({hz, phase.a + phase.b * p.y});
    }
  }
  return reading;
}

}  // namespace test_support
