/*
 * Turns the graphics screen into printer bytes and sends them to a port. printPlot has
 * plotPrintBytes choose the table row for the screen's mode and wrap the screen in a pixel-byte
 * reader; dumpBytes then encodes those bytes for the kind of printer. The whole dump is built in
 * memory before sendToPrinter passes on the first byte. The caller's printerPort carries state
 * between calls: a failure sets it to -1, and printing then fails until a port is chosen again.
 */
#include "modeler/plot/plot_printing.h"

#include <array>
#include <cstdio>

namespace modeler {
namespace {

// Interleaved memory plays no part here: the pixel bytes come from the screen as drawn, so a
// row says only how many bytes a line has and how the printer takes them.
constexpr std::array<PrintMode, 10> kPrintModes = {{
    {0x04, 40, 200, 200, 1},
    {0x05, 40, 200, 200, 1},
    {0x06, 80, 200, 400, 2},  // each byte twice: the picture twice as wide
    {0x07, 90, 350, 350, 1},  // Hercules: two lines more than the 348 shown
    {0x0D, 40, 200, 200, 1},
    {0x0E, 80, 200, 200, 1},
    {0x0F, 80, 350, 350, 1},
    {0x10, 80, 350, 350, 1},
    {0x11, 80, 480, 480, 1},
    {0x12, 80, 480, 480, 1},
}};

constexpr char kEsc = '\x1B';
// Bit 7 (not busy) and bit 4 (selected), with the error bits clear. A raw status of 0x50 passes:
// setting bit 7 gives 0xD0 and clearing bit 6 gives 0x90.
constexpr uint8_t kReadyStatus = 0x90;

std::string rasterStart(std::string_view resolution) {
  std::string bytes{kEsc, '*', 't'};
  bytes += resolution;
  bytes += {'R', kEsc, '*', 'r', '1', 'A'};
  return bytes;
}

void appendPageDump(std::string& out, const PrintMode& mode, const PixelByteReader& pixelByte,
                    std::string_view resolution) {
  out += rasterStart(resolution);
  // For 80 bytes a line this is ESC*b80W. The printer takes exactly that many following bytes as
  // data, so the strip loop must append the same count.
  const std::string row =
      std::string{kEsc, '*', 'b'} + std::to_string(mode.pixelBytesPerLine) + 'W';
  for (int line = 0; line < mode.lines; ++line) {
    out += row;
    for (int strip = 0; strip < mode.pixelBytesPerLine; ++strip)
      out += static_cast<char>(pixelByte(strip, line));
  }
  out += {kEsc, '*', 'r', 'B'};
}

// The screen turned a quarter turn clockwise: a pass per strip, the bottom line first.
void appendDotMatrixDump(std::string& out, const PrintMode& mode,
                         const PixelByteReader& pixelByte) {
  out += {kEsc, '3', '\x18'};  // line spacing 24/216 inch: one 8-dot pass
  // The column count goes low byte first: 400 is sent as 0x90 0x01. It must equal lines times
  // repeats (200 x 2 in mode 6), or the printer would lose step with the data. For 200 columns the
  // high byte is zero, which the character list keeps as part of the string.
  const std::string header{'\r',
                           '\n',
                           kEsc,
                           'K',
                           static_cast<char>(mode.dotColumns & 0xFF),
                           static_cast<char>(mode.dotColumns >> 8)};
  for (int strip = 0; strip < mode.pixelBytesPerLine; ++strip) {
    out += header;
    for (int line = mode.lines - 1; line >= 0; --line)
      out.append(static_cast<std::size_t>(mode.repeats), static_cast<char>(pixelByte(strip, line)));
  }
}

std::string hex(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

const PrintMode* printModeFor(int biosMode) {
  for (const PrintMode& mode : kPrintModes)
    if (mode.biosMode == biosMode) return &mode;
  return nullptr;
}

int biosModeOf(platform::GraphicsMode mode) {
  switch (mode) {
    case platform::GraphicsMode::kEga:
      return 0x10;
    case platform::GraphicsMode::kCga:
      return 0x06;
    case platform::GraphicsMode::kHercules:
      return 0x07;
    // Text mode falls through to -1, which matches no table row, so plotPrintBytes answers an
    // empty string.
    case platform::GraphicsMode::kText:
      break;
  }
  return -1;
}

std::string dumpBytes(const PrintMode& mode, const PixelByteReader& pixelByte,
                      PrinterKind printerKind) {
  std::string out;
  switch (printerKind) {
    case PrinterKind::kPcl150:
      appendPageDump(out, mode, pixelByte, "150");
      break;
    case PrinterKind::kPcl100:
      appendPageDump(out, mode, pixelByte, "100");
      break;
    // No printer kind still yields dot-matrix bytes; whether anything can be printed is decided by
    // the port in sendToPrinter.
    case PrinterKind::kNone:
    case PrinterKind::kDotMatrix:
      appendDotMatrixDump(out, mode, pixelByte);
      break;
  }
  return out;
}

std::string plotPrintBytes(const platform::GraphicsScreen& screen, PrinterKind printerKind,
                           int maskSelector) {
  const PrintMode* mode = printModeFor(biosModeOf(screen.mode()));
  if (!mode) return {};
  // With selector 4, colour 12 (binary 1100) prints and colour 10 (binary 1010) does not.
  const auto prints = [maskSelector](uint8_t colour) {
    return maskSelector == 0 ? colour != 0 : (colour & maskSelector) != 0;
  };
  // Strip 2 covers x 16 to 23, and x 16 sets 0x80. The reader refers to this call's locals, so it
  // must not outlive the call.
  const PixelByteReader pixelByte = [&](int strip, int line) {
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (prints(screen.pixel(strip * 8 + bit, line))) byte |= static_cast<uint8_t>(0x80 >> bit);
    return byte;
  };
  return dumpBytes(*mode, pixelByte, printerKind);
}

platform::Status sendToPrinter(std::string_view bytes, int16_t& printerPort,
                               const platform::PrinterPorts& ports) {
  platform::PrinterPort* port = ports.printer(printerPort);
  if (!port) {
    // The message has to be chosen before printerPort is overwritten below, since it depends on
    // the old value.
    const std::string why = printerPort == -1
                                ? "The printer had an error; choose it again in Printer setup."
                                : "No printer port is set up; choose one in Printer setup.";
    printerPort = -1;
    return platform::failure(why);
  }
  const std::string name = "LPT" + std::to_string(printerPort);
  const auto fail = [&](std::string why) {
    port->cancelJob();
    printerPort = -1;
    return platform::failure(std::move(why));
  };
  for (const char byte : bytes) {
    const platform::Status sent = port->send(std::string_view(&byte, 1));
    // Busy does not count and acknowledge is a pulse: only selected with no error bit is fine.
    const uint8_t status = static_cast<uint8_t>((port->status() | 0x80) & ~0x40);
    // A failed send is reported ahead of a bad status, so the port's own error text wins when both
    // occur.
    if (!sent) return fail(sent.error());
    if (status != kReadyStatus)
      return fail(name + ": the printer is not ready (status " + hex(status) + ")");
  }
  // A failure here also retires the port, but returns the port's error without calling cancelJob.
  if (const platform::Status ended = port->endJob(); !ended) {
    printerPort = -1;
    return ended;
  }
  return platform::success();
}

platform::Status printPlot(const platform::GraphicsScreen& screen, PrinterKind printerKind,
                           int16_t& printerPort, int16_t& maskSelector,
                           const platform::PrinterPorts& ports) {
  const std::string bytes = plotPrintBytes(screen, printerKind, maskSelector);
  // Text mode ends here as a success, before the port is looked at, so printerPort stays
  // unchanged.
  if (bytes.empty()) return platform::success();
  return sendToPrinter(bytes, printerPort, ports);
}

}  // namespace modeler
