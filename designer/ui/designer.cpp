#include "designer/ui/designer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "designer/ui/designer_menu.h"
#include "designer/ui/schematic_figures.h"

namespace designer {

void startDesigner(Designer& designer) {
  designer.schematicFigures = readSchematicFigures();
  DesignModel& model = designer.model;
  model.driverCount = 0;
  designer.kit.capsLockOn();
  designer.adapterClass = designer.kit.detectDisplay();
  model.modelExists = 0;
  model.family = TopologyFamily::kApc;
  model.validForApc = 0;
  model.validForCpc = 0;
}

int runDesigner(Designer& designer) {
  startDesigner(designer);
  return runDesignerMenu(designer);
}

void showMessageWindow(Designer& designer, std::string_view message) {
  screenkit::ScreenKit& kit = designer.kit;
  constexpr int kAttribute = 79;       // white on red, as the entry screens' labels
  constexpr int kShadowAttribute = 8;  // dark grey on black
  constexpr int kBoxStyle = 3;         // the menu's frame: double across, single down
  constexpr std::size_t kTextWidth = 70;
  constexpr std::string_view kPrompt = "Press any key to continue.";
  // Long messages (a path and a reason) are broken at blanks into at most three lines.
  std::vector<std::string> lines;
  std::string_view rest = message;
  while (!rest.empty() && lines.size() < 3) {
    std::size_t cut = rest.size();
    if (cut > kTextWidth) {
      cut = rest.rfind(' ', kTextWidth);
      if (cut == std::string_view::npos || cut == 0) cut = kTextWidth;
    }
    lines.emplace_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  std::size_t widest = kPrompt.size();
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = static_cast<int>(widest) + 4;
  const int left = (80 - width) / 2 + 1;
  const int right = left + width - 1;
  const int top = 9;
  const int bottom = top + static_cast<int>(lines.size()) + 3;
  const auto saved = kit.page().cells();
  const platform::CursorShape savedShape = kit.page().cursorShape;
  kit.drawBox(top, left, bottom, right, kBoxStyle, kAttribute);
  kit.clearRect(top + 1, left + 1, bottom - 1, right - 1, kAttribute);
  kit.paintRect(bottom + 1, left + 1, bottom + 1, right + 1, kShadowAttribute);
  kit.paintRect(top + 1, right + 1, bottom + 1, right + 1, kShadowAttribute);
  for (std::size_t i = 0; i < lines.size(); ++i)
    kit.writeText(lines[i], top + 1 + static_cast<int>(i), left + 2, kAttribute);
  kit.writeText(kPrompt, bottom - 1, left + 2, kAttribute);
  kit.page().cursorShape = platform::CursorShape{.startLine = 32, .endLine = 0};
  kit.flushKeyboard();
  kit.screen().readKey();
  // Back to the screen as it was, so that the entry goes on where it stood.
  for (int i = 0; i < platform::CellPage::kCells; ++i) kit.page().setCell(i, saved[i]);
  kit.page().cursorShape = savedShape;
}

}  // namespace designer
