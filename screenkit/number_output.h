// A labelled number written straight into the screen cells through a numeric picture such as
// "C1 = ###.##  mfd". The number arrives as text and every rounding is done on that text.
#pragma once

#include <string_view>

namespace screenkit {

class ScreenKit;

// Writes the picture at (row, column): its literal text in textAttribute, the field in
// numberAttribute (255 keeps the screen's attributes); a number wider than the field runs on
// to the left over the cells before it. A picture without a field writes nothing. There is one
// display page: every page number, -1 (the active page) included, writes to it.
void writeNumber(ScreenKit& kit, std::string_view value, std::string_view picture,
                 int textAttribute, int numberAttribute, int page, int row, int column);

}  // namespace screenkit
