// The display class codes that detectDisplay answers; the plots choose their graphics mode from
// them.
#pragma once

namespace platform {

using AdapterClass = int;
namespace adapter {
constexpr AdapterClass kMonochrome = 1, kHercules = 2, kCga = 3, kEgaMono = 4, kEgaColour = 5;
constexpr AdapterClass kVgaMono = 6, kVgaColour = 7, kMcgaMono = 8, kMcgaColour = 9;
constexpr AdapterClass kEga200Line = 10, kVgaMonoOnColour = 11;
}  // namespace adapter

}  // namespace platform
