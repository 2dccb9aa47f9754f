// The response curve of the computed design's networks.
#pragma once

namespace designer {

class Designer;

// Plots the response of the current design until a key; the menu redraws itself afterwards.
// Not built yet: it returns at once.
void showDesignResponse(Designer& designer);

}  // namespace designer
