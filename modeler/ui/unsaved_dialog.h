// The "Are you sure ?" window shown before an unsaved model is dropped.
#pragma once

#include <string_view>

#include "screenkit/screenkit.h"

namespace modeler {

// The questions the window asks, one for each way of dropping the model.
constexpr std::string_view kExitQuestion = "Exit without saving?  <Y>  <N>";
constexpr std::string_view kClearQuestion = "Clear without saving?  <Y>  <N>";
constexpr std::string_view kLoadQuestion = "Load without saving?  <Y>  <N>";

// Draws the window with `question` on its last line; it only draws.
void confirmUnsavedDialog(screenkit::ScreenKit& kit, std::string_view question);

}  // namespace modeler
