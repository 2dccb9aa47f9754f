// Plot printing: the graphics screen, pixel for pixel, to a PCL page printer (raster graphics at
// 150 or 100 dpi) or an 8-pin dot-matrix printer (Epson single-density bit image) on a port.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "modeler/model/response_settings.h"
#include "platform/core/result.h"
#include "platform/devices/printer_port.h"
#include "platform/graphics/graphics_screen.h"

namespace modeler {

// How one video mode is dumped: its table row.
struct PrintMode {
  int biosMode;
  int pixelBytesPerLine;  // 8 pixels a byte: 40, 80 or 90; also the raster row's "nn"
  int lines;              // screen lines dumped, from line 0
  int dotColumns;         // n of a dot-matrix pass
  int repeats;            // times a pixel byte is sent in a pass
};

// The row of a BIOS video mode (7 is Hercules graphics); null for the text modes and the modes
// without a row.
const PrintMode* printModeFor(int biosMode);

// The BIOS mode the graphics screen stands for: 10h, 6 or 7; -1 in text mode.
int biosModeOf(platform::GraphicsMode mode);

// The pixel byte of 8-pixel strip `strip` on screen line `line`: bit 7 is the leftmost pixel,
// a set bit a dot.
using PixelByteReader = std::function<uint8_t(int strip, int line)>;

// The bytes of a dump in `mode`: PCL raster at the resolution of `printerKind` for a page
// printer, the quarter-turned Epson bit image otherwise.
std::string dumpBytes(const PrintMode& mode, const PixelByteReader& pixelByte,
                      PrinterKind printerKind);

// The bytes of a dump of `screen` as drawn. Mask selector 0 prints every pixel whose colour is
// not 0; another selector prints the pixels whose colour shares a bit with it. Empty when the
// screen is in text mode.
std::string plotPrintBytes(const platform::GraphicsScreen& screen, PrinterKind printerKind,
                           int maskSelector = 0);

// Sends `bytes` to port `printerPort` one at a time, checking the printer status after each, then
// ends the job. A port other than 1..3 (-1 after an error) is no printer. On an error the dump
// stops at that byte, the job is cancelled, `printerPort` becomes -1 and the failure says why.
platform::Status sendToPrinter(std::string_view bytes, int16_t& printerPort,
                               const platform::PrinterPorts& ports);

// Dumps `screen` to the printer; nothing is printed from a screen in text mode.
platform::Status printPlot(const platform::GraphicsScreen& screen, PrinterKind printerKind,
                           int16_t& printerPort, int16_t& maskSelector,
                           const platform::PrinterPorts& ports);

}  // namespace modeler
