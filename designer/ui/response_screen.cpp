/*
 * Plots the design and waits for one key before returning to text mode; a drawing failure is held
 * back until then, because its message needs the text page.
 */
#include "designer/ui/response_screen.h"

#include "designer/plot/design_response.h"

namespace designer {

void showDesignResponse(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  platform::Screen& screen = kit.screen();
  kit.clearRect(1, 1, 25, 80, 0);
  const platform::Status drawn =
      drawDesignResponse(designer.model, designer.adapterClass, screen.graphics());
  screen.readKey();
  screen.graphics().clear();
  screen.setGraphicsMode(platform::GraphicsMode::kText);
  if (!drawn) showMessageWindow(designer, drawn.error());
}

}  // namespace designer
