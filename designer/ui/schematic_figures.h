// The 23 schematic drawings of the view, five lines each: figures 1-8 the two-way low-pass and
// high-pass sections of orders 1-4, 9-20 the three-way low-pass, high-pass and band-pass sections
// of orders 1-4, 21-23 the band-pass sections of orders 2-4 in their alternative form.
#pragma once

#include <string>
#include <vector>

namespace designer {

constexpr int kSchematicFigureLines = 115;
constexpr int kSchematicFigureWidth = 55;

// The 115 lines in code page 437, each padded with blanks to 55 characters; figure n is lines
// 5n-4 to 5n (at indexes 5n-5 to 5n-1).
std::vector<std::string> readSchematicFigures();

}  // namespace designer
