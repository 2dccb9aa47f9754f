#include "designer/design_response.h"

#include "designer/designer.h"

namespace designer {

// Filled in with the plot itself; until then the menu key comes straight back.
void showDesignResponse(Designer& /*designer*/) {}

}  // namespace designer
