#include "designer/schematic_view.h"

#include "designer/designer.h"

namespace designer {

// Filled in with the view itself; until then the menu key comes straight back.
void showSchematicView(Designer& /*designer*/) {}

}  // namespace designer
