#include "modeler/plot/plot_printing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "modeler/ui/plot_screen.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "platform/display/screen.h"
#include "platform/session/session.h"
#include "tests/support/host_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using platform::GraphicsMode;
using platform::GraphicsScreen;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

GraphicsScreen screenIn(GraphicsMode mode) {
  GraphicsScreen screen;
  screen.setMode(mode);
  return screen;
}

// A pattern that tells lines, strips and bit positions apart, in every colour of the mode.
GraphicsScreen patterned(GraphicsMode mode) {
  GraphicsScreen screen = screenIn(mode);
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if ((x * 7 + y * 3) % 11 < 4 || x == y) screen.setPixel(x, y, (x + y) % 16);
  return screen;
}

// What a printer makes of the bytes, read back independently of the writer: the dot at each
// (x, y) of the screen, or an error text when the stream is not as the printer expects.
struct Printout {
  std::vector<std::vector<bool>> dots;  // [line][x]
  std::string error;
};

Printout readPageStream(const std::string& stream, std::string_view resolution, int bytesPerLine,
                        int lines) {
  Printout out;
  const std::string start = "\x1B*t" + std::string(resolution) + "R\x1B*r1A";
  const std::string row = "\x1B*b" + std::to_string(bytesPerLine) + "W";
  std::size_t at = 0;
  if (stream.compare(0, start.size(), start) != 0) return {{}, "no raster start"};
  at += start.size();
  for (int line = 0; line < lines; ++line) {
    if (stream.compare(at, row.size(), row) != 0)
      return {{}, "no raster row at line " + std::to_string(line)};
    at += row.size();
    std::vector<bool> dots;
    for (int i = 0; i < bytesPerLine; ++i, ++at)
      for (int bit = 7; bit >= 0; --bit) dots.push_back((stream[at] >> bit) & 1);
    out.dots.push_back(dots);
  }
  if (stream.substr(at) != "\x1B*rB") return {{}, "no raster end"};
  return out;
}

Printout readDotMatrixStream(const std::string& stream, int strips, int lines, int repeats) {
  Printout out;
  out.dots.assign(lines, std::vector<bool>(strips * 8));
  const int columns = lines * repeats;
  const std::string header = bytes({0x0D, 0x0A, 0x1B, 0x4B, columns & 0xFF, columns >> 8});
  if (stream.compare(0, 3, "\x1B\x33\x18") != 0) return {{}, "no line spacing"};
  std::size_t at = 3;
  for (int strip = 0; strip < strips; ++strip) {
    if (stream.compare(at, header.size(), header) != 0)
      return {{}, "no column header at strip " + std::to_string(strip)};
    at += header.size();
    // The paper's first column is the screen's bottom line.
    for (int column = 0; column < columns; ++column, ++at) {
      const int line = lines - 1 - column / repeats;
      if (column % repeats != 0 && stream[at] != stream[at - 1])
        return {{}, "a repeated byte differs at strip " + std::to_string(strip)};
      for (int bit = 7; bit >= 0; --bit)
        out.dots[line][strip * 8 + 7 - bit] = (stream[at] >> bit) & 1;
    }
  }
  if (at != stream.size()) return {{}, "bytes after the last strip"};
  return out;
}

// Where the screen has a colour other than 0, as `lines` lines of `width` pixels.
std::vector<std::vector<bool>> inkOf(const GraphicsScreen& screen, int width, int lines) {
  std::vector<std::vector<bool>> dots(lines, std::vector<bool>(width));
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < width; ++x) dots[y][x] = screen.pixel(x, y) != 0;
  return dots;
}

struct DumpCase {
  GraphicsMode mode;
  PrinterKind kind;
  std::size_t size;
  std::string prefix;
  // How the stream lies out.
  int bytesPerLine, lines, repeats;
};

std::string describe(const DumpCase& c) {
  return "mode " + std::to_string(static_cast<int>(c.mode)) + " kind " +
         std::to_string(static_cast<int>(c.kind));
}

// The resolution a page printer's raster names; empty for the other printers.
std::string dpiOf(PrinterKind kind) {
  return kind == PrinterKind::kPcl150 ? "150" : kind == PrinterKind::kPcl100 ? "100" : "";
}

// Sizes and openings of the dump in each plot mode, and every dot read back from the stream
// where the screen has a colour other than 0 (the Hercules dump two lines below the screen).
TEST(PlotPrintBytes, DumpsEveryPlotModeForEachPrinter) {
  const DumpCase cases[] = {
      {GraphicsMode::kEga, PrinterKind::kPcl100, 12 + 350 * 86 + 4,
       bytes({0x1B, 0x2A, 0x74, 0x31, 0x30, 0x30, 0x52, 0x1B, 0x2A, 0x72, 0x31, 0x41, 0x1B, 0x2A,
              0x62, 0x38, 0x30, 0x57}),
       80, 350, 1},
      {GraphicsMode::kEga, PrinterKind::kPcl150, 30116, "\x1B*t150R\x1B*r1A\x1B*b80W", 80, 350, 1},
      {GraphicsMode::kEga, PrinterKind::kDotMatrix, 3 + 80 * 356,
       bytes({0x1B, 0x33, 0x18, 0x0D, 0x0A, 0x1B, 0x4B, 0x5E, 0x01}), 80, 350, 1},
      {GraphicsMode::kEga, PrinterKind::kNone, 28483, "\x1B\x33\x18\r\n\x1BK^\x01", 80, 350, 1},
      {GraphicsMode::kCga, PrinterKind::kDotMatrix, 3 + 80 * 406,
       bytes({0x1B, 0x33, 0x18, 0x0D, 0x0A, 0x1B, 0x4B, 0x90, 0x01}), 80, 200, 2},
      {GraphicsMode::kCga, PrinterKind::kPcl100, 12 + 200 * 86 + 4, "\x1B*t100R\x1B*r1A\x1B*b80W",
       80, 200, 1},
      {GraphicsMode::kHercules, PrinterKind::kPcl150, 12 + 350 * 96 + 4,
       "\x1B*t150R\x1B*r1A\x1B*b90W", 90, 350, 1},
      {GraphicsMode::kHercules, PrinterKind::kDotMatrix, 3 + 90 * 356,
       bytes({0x1B, 0x33, 0x18, 0x0D, 0x0A, 0x1B, 0x4B, 0x5E, 0x01}), 90, 350, 1},
  };
  for (const DumpCase& c : cases) {
    const GraphicsScreen screen = patterned(c.mode);
    const std::string stream = plotPrintBytes(screen, c.kind);
    EXPECT_EQ(stream.size(), c.size) << describe(c);
    EXPECT_EQ(stream.substr(0, c.prefix.size()), c.prefix) << describe(c);
    const Printout printout = !dpiOf(c.kind).empty()
                                  ? readPageStream(stream, dpiOf(c.kind), c.bytesPerLine, c.lines)
                                  : readDotMatrixStream(stream, c.bytesPerLine, c.lines, c.repeats);
    EXPECT_EQ(printout.error, "") << describe(c);
    EXPECT_TRUE(printout.dots == inkOf(screen, c.bytesPerLine * 8, c.lines)) << describe(c);
  }
}

// Single pixels land where the printer puts them: bit 7 is the leftmost pixel of a byte, the
// page printer starts at the top line, the dot-matrix pass starts at the bottom line; every
// colour but 0 is a dot, the dark grey grid like white.
TEST(PlotPrintBytes, PutsEachPixelInItsBit) {
  GraphicsScreen screen = screenIn(GraphicsMode::kEga);
  screen.setPixel(0, 0, 15);
  screen.setPixel(7, 0, 8);
  screen.setPixel(9, 349, 1);
  const std::string page = plotPrintBytes(screen, PrinterKind::kPcl150);
  const std::size_t line0 = 12 + 6;
  EXPECT_EQ(page.substr(line0, 3), bytes({0x81, 0x00, 0x00}));
  const std::size_t line349 = 12 + 349 * 86 + 6;
  EXPECT_EQ(page.substr(line349, 2), bytes({0x00, 0x40}));

  const std::string dots = plotPrintBytes(screen, PrinterKind::kDotMatrix);
  const std::size_t pass0 = 3 + 6, pass1 = pass0 + 356;
  EXPECT_EQ(+dots[pass0], 0x00);                              // line 349 first
  EXPECT_EQ(+static_cast<uint8_t>(dots[pass0 + 349]), 0x81);  // line 0 last
  EXPECT_EQ(+dots[pass1], 0x40);

  GraphicsScreen cga = screenIn(GraphicsMode::kCga);
  cga.setPixel(8, 199, 1);
  const std::string doubled = plotPrintBytes(cga, PrinterKind::kDotMatrix);
  EXPECT_EQ(doubled.substr(3 + 406 + 6, 3), bytes({0x80, 0x80, 0x00}));
}

// Mask selector 0 prints every colour but 0; another selector only the colours it shares a bit
// with.
TEST(PlotPrintBytes, TheMaskSelectorChoosesTheColoursThatPrint) {
  GraphicsScreen screen = screenIn(GraphicsMode::kEga);
  for (int colour = 0; colour < 8; ++colour) screen.setPixel(colour, 0, colour + 8 * (colour % 2));
  // Colours 0 8 2 10 4 12 6 14 from the left.
  const std::size_t first = 12 + 6;
  EXPECT_EQ(+static_cast<uint8_t>(plotPrintBytes(screen, PrinterKind::kPcl100, 0)[first]), 0x7F);
  EXPECT_EQ(+static_cast<uint8_t>(plotPrintBytes(screen, PrinterKind::kPcl100, 8)[first]), 0x55);
  EXPECT_EQ(+static_cast<uint8_t>(plotPrintBytes(screen, PrinterKind::kPcl100, 2)[first]), 0x33);
}

TEST(PlotPrintBytes, TheTextScreenAndModesWithoutARowPrintNothing) {
  EXPECT_EQ(plotPrintBytes(GraphicsScreen(), PrinterKind::kPcl150), "");
  for (int mode : {0, 3, 8, 0x0C, 0x13}) EXPECT_EQ(printModeFor(mode), nullptr) << mode;
  // The other rows of the table: a 4-colour mode dumps 40 bytes a line, 200 lines.
  const PrintMode* mode4 = printModeFor(4);
  ASSERT_NE(mode4, nullptr);
  const auto blank = [](int, int) { return uint8_t{0}; };
  EXPECT_EQ(dumpBytes(*mode4, blank, PrinterKind::kPcl100).size(), 12u + 200 * 46 + 4);
  const std::string dots = dumpBytes(*mode4, blank, PrinterKind::kDotMatrix);
  EXPECT_EQ(dots.size(), 3u + 40 * 206);
  EXPECT_EQ(dots.substr(3, 6), bytes({0x0D, 0x0A, 0x1B, 0x4B, 0xC8, 0x00}));
}

// A port that takes bytes and answers a status from a list, one per byte (then the last one).
class StandInPort : public platform::PrinterPort {
 public:
  platform::Status send(std::string_view bytes) override {
    if (refuseAt >= 0 && static_cast<int>(received.size()) >= refuseAt)
      return platform::failure("LPT2: refused");
    received += bytes;
    return platform::success();
  }
  uint8_t status() override {
    if (statuses.empty()) return platform::printer::kReady;
    const std::size_t at = received.empty() ? 0 : received.size() - 1;
    return statuses[std::min(at, statuses.size() - 1)];
  }
  platform::Status endJob() override {
    ++jobsEnded;
    return endFails ? platform::failure("LPT2: the spooler refused the job") : platform::success();
  }
  void cancelJob() override { ++jobsCancelled; }

  std::string received;
  std::vector<uint8_t> statuses;
  int refuseAt = -1;
  bool endFails = false;
  int jobsEnded = 0, jobsCancelled = 0;
};

// The status after each byte: busy and acknowledge do not count, any error bit or a printer
// not selected stops the dump at that byte and cancels the job; the port becomes -1.
TEST(SendToPrinter, ChecksTheStatusAfterEveryByte) {
  struct Case {
    std::string what;
    std::vector<uint8_t> statuses;
    int refuseAt;
    bool endFails;
    std::size_t received;
    bool ok;
    std::string error;
  };
  const Case cases[] = {
      {"ready", {0x90}, -1, false, 5, true, ""},
      {"busy and acknowledge do not count", {0x10, 0xD0, 0x50, 0x90}, -1, false, 5, true, ""},
      {"switched off: the first byte fails",
       {0x88},
       -1,
       false,
       1,
       false,
       "LPT2: the printer is not ready (status 88)"},
      {"out of paper at the third byte",
       {0x90, 0x90, 0xB0},
       -1,
       false,
       3,
       false,
       "LPT2: the printer is not ready (status B0)"},
      {"time-out", {0x90, 0x91}, -1, false, 2, false, "LPT2: the printer is not ready (status 91)"},
      {"not selected", {0x80}, -1, false, 1, false, "LPT2: the printer is not ready (status 80)"},
      {"a byte that cannot be written", {}, 2, false, 2, false, "LPT2: refused"},
      {"the spooler refuses the job", {}, -1, true, 5, false, "LPT2: the spooler refused the job"},
  };
  for (const Case& c : cases) {
    auto port = std::make_shared<StandInPort>();
    port->statuses = c.statuses;
    port->refuseAt = c.refuseAt;
    port->endFails = c.endFails;
    platform::Services services;
    services.printers[1] = port;
    int16_t printerPort = 2;
    const platform::Status sent = sendToPrinter("ABCDE", printerPort, services);
    EXPECT_EQ(sent.ok(), c.ok) << c.what;
    if (!sent.ok()) {
      EXPECT_EQ(sent.error(), c.error) << c.what;
    }
    EXPECT_EQ(port->received, std::string("ABCDE").substr(0, c.received)) << c.what;
    EXPECT_EQ(printerPort, c.ok ? 2 : -1) << c.what;
    // A job that fails in the middle is cancelled, never ended.
    const bool broken = !c.ok && !c.endFails;
    EXPECT_EQ(port->jobsCancelled, broken ? 1 : 0) << c.what;
    EXPECT_EQ(port->jobsEnded, broken ? 0 : 1) << c.what;
  }
}

TEST(SendToPrinter, APortOfMinusOneIsNoPrinter) {
  auto port = std::make_shared<StandInPort>();
  platform::Services services;
  services.printers = {port, port, port};
  for (int16_t number : {-1, 0, 4}) {
    int16_t printerPort = number;
    const platform::Status sent = sendToPrinter("AB", printerPort, services);
    EXPECT_FALSE(sent.ok()) << number;
    EXPECT_EQ(printerPort, -1) << number;
  }
  int16_t printerPort = -1;
  EXPECT_EQ(sendToPrinter("AB", printerPort, services).error(),
            "The printer had an error; choose it again in Printer setup.");
  EXPECT_EQ(port->received, "");
  EXPECT_EQ(port->jobsEnded + port->jobsCancelled, 0);
}

// The plot screen's Print key on a headless screen.
class PrintKey : public testing::Test {
 protected:
  PrintKey() {
    services_.printers[0] = port_;
    screen_.setGraphicsMode(GraphicsMode::kEga);
    screen_.graphics() = patterned(GraphicsMode::kEga);
    screen_.page().fill({'m', 0x1E});  // the menu under the plot
    modeler_.settings.printerPort = 1;
    modeler_.settings.printerKind = PrinterKind::kPcl100;
  }
  void addKeys(const std::string& script) {
    backend_.addKeys(platform::parseKeyScript(script).value());
  }
  std::string shownText() const { return platform::textDump(backend_.lastPresented()); }

  platform::HeadlessBackend backend_;
  platform::Screen screen_{backend_};
  std::shared_ptr<StandInPort> port_ = std::make_shared<StandInPort>();
  platform::Services services_ = test_support::servicesWithHostFiles();
  Modeler modeler_{screen_, services_};
};

TEST_F(PrintKey, PrintsTheScreenAsDrawn) {
  printPlot(modeler_);
  EXPECT_EQ(port_->received, plotPrintBytes(screen_.graphics(), PrinterKind::kPcl100));
  EXPECT_EQ(port_->jobsEnded, 1);
  EXPECT_EQ(modeler_.settings.printerPort, 1);
  EXPECT_EQ(backend_.keysLeft(), 0u);  // no window, no key read
}

// A printer error shows its window on the text screen until a key; the plot comes back as it
// was, and the next Print sends nothing and says why.
TEST_F(PrintKey, APrinterErrorShowsAWindowAndGivesThePlotBack) {
  const GraphicsScreen plot = screen_.graphics();
  const platform::CellPage page = screen_.page();
  port_->statuses = {0x90, 0x90, 0x98};
  addKeys("a");
  printPlot(modeler_);
  EXPECT_EQ(port_->received.size(), 3u);
  EXPECT_EQ(port_->jobsCancelled, 1);
  EXPECT_EQ(modeler_.settings.printerPort, -1);
  EXPECT_NE(shownText().find("The plot was not printed. LPT1: the printer is not ready (status"),
            std::string::npos)
      << shownText();
  EXPECT_EQ(shownText().find('m'), std::string::npos) << "the menu shows behind the window";
  EXPECT_EQ(screen_.graphics().mode(), GraphicsMode::kEga);
  EXPECT_TRUE(screen_.graphics().pixels() == plot.pixels());
  EXPECT_TRUE(screen_.page().cells() == page.cells());

  addKeys("a");
  printPlot(modeler_);
  EXPECT_EQ(port_->received.size(), 3u);
  EXPECT_NE(shownText().find("The printer had an error; choose it again in"), std::string::npos)
      << shownText();
  EXPECT_EQ(modeler_.settings.printerPort, -1);
  EXPECT_TRUE(screen_.graphics().pixels() == plot.pixels());
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Through the host's ports: a file gets the dump whole; a full device and a print command that
// fails give the error window and leave no half job.
TEST_F(PrintKey, ReachesTheHostsPorts) {
  test_support::TempDir dir;
  const fs::path out = dir.path() / "lpt1.prn";
  struct Case {
    std::string target;
    bool prints;
  };
  const Case cases[] = {
      {out.string(), true},
      {"/dev/full", false},
      {"|exit 1", false},
  };
  for (const Case& c : cases) {
    fs::remove(out);
    test_support::ScopedEnv target("ZENTRA_LPT1", c.target);
    services_.printers[0] = platform::hostPrinterPort(1);
    modeler_.settings.printerPort = 1;
    if (!c.prints) addKeys("a");
    printPlot(modeler_);
    EXPECT_EQ(modeler_.settings.printerPort, c.prints ? 1 : -1) << c.target;
    EXPECT_EQ(backend_.keysLeft(), 0u) << c.target;
    if (c.prints) {
      EXPECT_EQ(fileText(out), plotPrintBytes(screen_.graphics(), PrinterKind::kPcl100))
          << c.target;
    }
  }
}

}  // namespace
}  // namespace modeler
