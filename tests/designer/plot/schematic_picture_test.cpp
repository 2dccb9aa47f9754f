#include "designer/plot/schematic_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "designer/cli/design_command.h"
#include "designer/model/parts_list.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

const std::filesystem::path kShare = std::filesystem::path(ZENTRA_SOURCE_DIR) / "share";

// The SVG read back as the canvas writes it, one element a line: the groups with their texts
// and drawn shapes.
struct Shape {
  std::string element;  // "path", "arc", "rect", "circle"
  bool thick = false;
  std::vector<std::pair<double, double>> points;
};

struct Text {
  double x = 0, y = 0;
  std::string content;
};

struct Group {
  std::string className;
  std::vector<Group> groups;
  std::vector<Text> texts;
  std::vector<Shape> shapes;
};

std::map<std::string, std::string> attributes(const std::string& line) {
  std::map<std::string, std::string> found;
  static const std::regex attribute(R"(([a-z-]+)=\"([^\"]*)\")");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), attribute);
       it != std::sregex_iterator(); ++it)
    found[(*it)[1]] = (*it)[2];
  return found;
}

std::string unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

Shape pathShape(const std::map<std::string, std::string>& a) {
  Shape shape{"path", a.at("stroke-width") == "2", {}};
  std::istringstream words(a.at("d"));
  std::string word;
  while (words >> word) {
    double x = 0, y = 0;
    if (word[0] == 'A') {
      // "A rx ry rotation large sweep x y": the arc's end is its point.
      shape.element = "arc";
      double skip = 0;
      words >> skip >> skip >> skip >> skip >> x >> y;
    } else {
      x = std::stod(word.substr(1));
      words >> y;
    }
    shape.points.push_back({x, y});
  }
  return shape;
}

Group parseSvg(const std::string& svg) {
  std::vector<Group> open(1);
  std::istringstream lines(svg);
  for (std::string line; std::getline(lines, line);) {
    const auto a = attributes(line);
    auto number = [&](const char* name) { return std::stod(a.at(name)); };
    if (line.starts_with("<g ")) {
      open.push_back(Group{a.at("class"), {}, {}, {}});
    } else if (line == "</g>") {
      Group done = std::move(open.back());
      open.pop_back();
      open.back().groups.push_back(std::move(done));
    } else if (line.starts_with("<text ")) {
      const auto start = line.find('>') + 1;
      open.back().texts.push_back(
          {number("x"), number("y"), unescaped(line.substr(start, line.rfind("</text>") - start))});
    } else if (line.starts_with("<path ")) {
      open.back().shapes.push_back(pathShape(a));
    } else if (line.starts_with("<rect ") && a.contains("stroke")) {
      const double x = number("x"), y = number("y");
      open.back().shapes.push_back(
          {"rect", false, {{x, y}, {x + number("width"), y + number("height")}}});
    } else if (line.starts_with("<circle ")) {
      const double x = number("cx"), y = number("cy"), r = number("r");
      open.back().shapes.push_back({"circle", false, {{x - r, y - r}, {x + r, y + r}}});
    }
  }
  EXPECT_EQ(open.size(), 1u) << "unbalanced groups";
  return open.front();
}

void collectTexts(const Group& group, std::vector<std::string>& into) {
  for (const Text& text : group.texts) into.push_back(text.content);
  for (const Group& inner : group.groups) collectTexts(inner, into);
}

std::vector<std::string> textsOf(const Group& group) {
  std::vector<std::string> texts;
  collectTexts(group, texts);
  return texts;
}

bool holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

Box boxOf(const Group& group) {
  Box box;
  for (const Shape& shape : group.shapes)
    for (const auto& [x, y] : shape.points) {
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  return box;
}

int countShapes(const Group& group, const std::string& element, bool thickOnly = false) {
  return static_cast<int>(std::count_if(group.shapes.begin(), group.shapes.end(), [&](auto& s) {
    return s.element == element && (!thickOnly || s.thick);
  }));
}

// The parts list as the command prints it, read back: for each section heading, its parts as
// "name = value" in the order listed.
struct ListedSection {
  std::string heading;
  std::vector<std::pair<std::string, std::string>> parts;
};

std::vector<ListedSection> listedSections(const std::string& partsList) {
  std::vector<ListedSection> sections;
  std::istringstream lines(partsList);
  static const std::regex heading(R"((Low|Band|High)-pass, driver \d .*)");
  static const std::regex part(R"(  ([A-Z][a-z0-9]+) = (.+))");
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, heading))
      sections.push_back({line, {}});
    else if (!sections.empty() && std::regex_match(line, match, part))
      sections.back().parts.push_back({match[1], match[2]});
  }
  return sections;
}

// A part's value straight from the design, in mH, µF or ohm as a builder reads it: two decimals
// from 1 on, four significant digits below. `slot` is the section's driver, the name "L12" or "Rw".
std::string designValue(const DesignModel& design, int slot, const std::string& name) {
  double value = 0;
  const char* unit = " ohm";
  if (name == "Ra") {
    value = design.attenuationResistance;
  } else if (name == "Rm") {
    value = design.midImpedance;
  } else if (name[0] == 'R') {
    value = design.drivers[slot].components[0];
  } else {
    const int k = name.back() - '0';  // the last digit: two ways have no section digit
    value = design.drivers[slot].components[k];
    if (name[0] == 'L') value *= 1000, unit = " mH";
    if (name[0] == 'C') value *= 1e6, unit = " µF";
  }
  char text[32];
  if (value >= 0.99995 || value == 0)
    std::snprintf(text, sizeof text, "%.2f", value);
  else
    std::snprintf(text, sizeof text, "%.*f", 3 - static_cast<int>(std::floor(std::log10(value))),
                  value);
  return text + std::string(unit);
}

bool xmllintAccepts(const std::string& svg) {
  test_support::TempDir dir;
  dir.write("s.svg", svg);
  return std::system(("xmllint --noout " + (dir.path() / "s.svg").string()).c_str()) == 0;
}

bool haveXmllint() {
  return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

struct Case {
  const char* ways;
  const char* order;
  const char* family;
  const char* polarity;
  // Each section's ladder read off the view's figures, from the input to the driver: a name
  // alone in series, "|" before a name down to the return line; low-pass, (band-pass,) high-pass.
  std::vector<std::string> ladders;
};

// Every part of each section is drawn as one symbol of its kind at its place in the ladder,
// labelled with its name and value as the parts list shows them, with the section's parts list
// beside it; the polarity marks follow the design.
TEST(SchematicPicture, EverySectionDrawsAndNamesItsParts) {
  const Case cases[] = {
      {"2", "1", "apc", "NN", {"L1 Rw", "C1 Rt"}},
      {"2", "1", "cpc", "NY", {"L1 Rw", "C1 Rt"}},
      {"2", "2", "apc", "NN", {"L2 |C1 Rw", "C2 |L1 Rt"}},
      {"2", "2", "cpc", "YN", {"L2 |C1 Rw", "C2 |L1 Rt"}},
      {"2", "3", "apc", "NY", {"L3 |C2 L1 Rw", "C3 |L2 C1 Rt"}},
      {"2", "3", "cpc", "NN", {"L3 |C2 L1 Rw", "C3 |L2 C1 Rt"}},
      {"2", "4", "apc", "NN", {"L4 |C3 L2 |C1 Rw", "C4 |L3 C2 |L1 Rt"}},
      {"2", "4", "cpc", "NN", {"L4 |C3 L2 |C1 Rw", "C4 |L3 C2 |L1 Rt"}},
      {"3", "1", "apc", "NNN", {"L11 Rw", "L22 C21 Ra Rm", "C31 Rt"}},
      {"3", "1", "cpc", "NYN", {"L11 Rw", "L22 C21 Ra Rm", "C31 Rt"}},
      {"3", "2", "apc", "NYN", {"L12 |C11 Rw", "C24 |L23 L22 |C21 Ra Rm", "C32 |L31 Rt"}},
      {"3", "2", "cpc", "NNN", {"L12 |C11 Rw", "C24 |L23 L22 |C21 Ra Rm", "C32 |L31 Rt"}},
      {"3",
       "3",
       "apc",
       "NNN",
       {"L13 |C12 L11 Rw", "L26 |C25 L24 C23 |L22 C21 Ra Rm", "C33 |L32 C31 Rt"}},
      {"3",
       "3",
       "cpc",
       "YNY",
       {"L13 |C12 L11 Rw", "L26 |C25 L24 C23 |L22 C21 Ra Rm", "C33 |L32 C31 Rt"}},
      {"3",
       "4",
       "apc",
       "NNN",
       {"L14 |C13 L12 |C11 Rw", "C28 |L27 C26 |L25 L24 |C23 L22 |C21 Ra Rm",
        "C34 |L33 C32 |L31 Rt"}},
      {"3",
       "4",
       "cpc",
       "NYN",
       {"L14 |C13 L12 |C11 Rw", "C28 |L27 C26 |L25 L24 |C23 L22 |C21 Ra Rm",
        "C34 |L33 C32 |L31 Rt"}},
  };
  const bool lint = haveXmllint();
  for (const Case& c : cases) {
    const std::string what = std::string(c.ways) + " ways, order " + c.order + ", " + c.family +
                             ", polarity " + c.polarity;
    SCOPED_TRACE(what);
    DesignRequest request;
    request.ways = c.ways;
    request.order = c.order;
    request.family = c.family;
    request.polarity = c.polarity;
    request.tableDirectories = {kShare};
    if (request.ways == "2") {
      request.frequency = "2500";
      request.impedances = "8,6";
    } else {
      request.lower = "300";
      request.higher = "3000";
      request.impedances = "8,6,4";
      request.absorb = request.order != "2";
    }
    auto design = runDesignRequest(request, platform::hostFiles());
    ASSERT_TRUE(design) << design.error();
    auto svg = schematicPicture(design.value()).render(platform::PictureFormat::kSvg);
    ASSERT_TRUE(svg) << svg.error();
    EXPECT_TRUE(!lint || xmllintAccepts(svg.value())) << "xmllint";
    const Group picture = parseSvg(svg.value());
    const std::vector<ListedSection> listed = listedSections(partsListText(design.value()));
    ASSERT_EQ(listed.size(), c.ladders.size());
    ASSERT_EQ(picture.groups.size(), listed.size());

    // The driver polarities as the request lists them: low, (mid,) high.
    const std::string polarity = c.polarity;
    for (std::size_t s = 0; s < listed.size(); ++s) {
      const ListedSection& section = listed[s];
      const Group& group = picture.groups[s];
      SCOPED_TRACE(section.heading);
      const std::string role = section.heading.substr(0, section.heading.find(','));
      std::string roleClass = role;
      std::transform(roleClass.begin(), roleClass.end(), roleClass.begin(), ::tolower);
      EXPECT_EQ(group.className, "section " + roleClass);
      EXPECT_TRUE(holds(textsOf(group), section.heading));

      std::vector<std::string> ladder;
      std::istringstream words(c.ladders[s]);
      for (std::string word; words >> word;) ladder.push_back(word);
      std::vector<const Group*> parts;
      const Group* table = nullptr;
      for (const Group& inner : group.groups) {
        if (inner.className.starts_with("part ")) parts.push_back(&inner);
        if (inner.className == "parts-list") table = &inner;
      }
      ASSERT_EQ(section.parts.size(), ladder.size());
      ASSERT_EQ(parts.size(), section.parts.size()) << "drawn part symbols";
      ASSERT_NE(table, nullptr);

      const int slot = role == "Low-pass" ? 1 : role == "Band-pass" ? 3 : 2;
      const Box first = boxOf(*parts.front());
      const double signalLine = first.top + (first.bottom - first.top) / 2;
      double lastCentre = -1e9;
      for (std::size_t p = 0; p < parts.size(); ++p) {
        const auto& [name, value] = section.parts[p];
        const Group& part = *parts[p];
        SCOPED_TRACE(name + " = " + value);
        const bool shunt = ladder[p].starts_with("|");
        const bool driver = p + 1 == parts.size();
        EXPECT_EQ(shunt ? ladder[p].substr(1) : ladder[p], name) << "the figure's name";
        EXPECT_EQ(value, designValue(design.value(), slot, name)) << "the design's value";

        // Its name and value as the list shows them, at the symbol and in the table.
        EXPECT_TRUE(holds(textsOf(part), name));
        EXPECT_TRUE(holds(textsOf(part), value));
        EXPECT_TRUE(holds(textsOf(*table), name));
        EXPECT_TRUE(holds(textsOf(*table), value));

        // The symbol of its kind, in its place: series parts on the signal line, shunt parts and
        // the driver down to the return line, from the input towards the driver.
        const Box box = boxOf(part);
        const std::string kind = driver           ? "driver"
                                 : name[0] == 'L' ? "inductor"
                                 : name[0] == 'C' ? "capacitor"
                                                  : "resistor";
        EXPECT_EQ(part.className, "part " + kind);
        EXPECT_EQ(countShapes(part, "arc"), kind == "inductor" ? 4 : 0) << "humps";
        EXPECT_EQ(countShapes(part, "path", true), kind == "capacitor" ? 2 : 0) << "plates";
        EXPECT_EQ(countShapes(part, "rect"), kind == "resistor" || kind == "driver" ? 1 : 0);
        if (shunt || driver) {
          EXPECT_GT(box.bottom - box.top, 60) << "reaches the return line";
        } else {
          EXPECT_LT(box.bottom - box.top, 30) << "stays on the signal line";
          EXPECT_NEAR(box.top + (box.bottom - box.top) / 2, signalLine, 1);
        }
        const double centre = (box.left + box.right) / 2;
        EXPECT_GT(centre, lastCentre) << "in ladder order";
        lastCentre = centre;

        if (driver) {
          // + above - when connected normally, below when inverted.
          const std::size_t at = role == "Low-pass"    ? 0
                                 : role == "Band-pass" ? 1
                                                       : polarity.size() - 1;
          const bool inverted = polarity[at] == 'Y';
          double plus = 0, minus = 0;
          for (const Text& text : part.texts) {
            if (text.content == "+") plus = text.y;
            if (text.content == "\u2212") minus = text.y;
          }
          ASSERT_NE(plus, minus);
          EXPECT_EQ(plus > minus, inverted);
        }
      }
    }
  }
}

// Hand-worked values anchor the list: two ways, order 1 at 1000 Hz and 8 ohms give
// L1 = 8 / 6283.18 H and C1 = 1 / (8 x 6283.18) F. The driver's description is written as UTF-8
// with XML's own characters escaped.
TEST(SchematicPicture, ValuesAndDescriptionsAsText) {
  DesignRequest request;
  request.ways = "2";
  request.order = "1";
  request.frequency = "1000";
  request.impedances = "8,8";
  request.descriptions = {"Bass & <Hochtöner> \"25\" µ"};
  auto design = runDesignRequest(request, platform::hostFiles());
  ASSERT_TRUE(design) << design.error();
  auto svg = schematicPicture(design.value()).render(platform::PictureFormat::kSvg);
  ASSERT_TRUE(svg) << svg.error();
  const std::vector<std::string> texts = textsOf(parseSvg(svg.value()));
  for (const char* text : {"VANTOREX design: 2 ways, order 1, APC", "Crossover frequency: 1000 Hz",
                           "Connect drivers IN phase.", "L1", "1.27 mH", "C1", "19.89 µF", "Rw",
                           "Rt", "8.00 ohm", "Bass & <Hochtöner> \"25\" µ", "polarity N"})
    EXPECT_TRUE(holds(texts, text)) << text;
  EXPECT_TRUE(!haveXmllint() || xmllintAccepts(svg.value())) << "xmllint";
}

}  // namespace
}  // namespace designer
