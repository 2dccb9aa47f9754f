/*
 * Runs the built program's print command and checks the bytes that arrive in a file, at a port's
 * path or in a port's command. The expected bytes come from drawing the same plot in the test
 * process and passing the screen to plotPrintBytes, so both sides must use the same model, adapter
 * and date. Ports are set through environment variables handed to each run. Refusals are checked
 * by status, by one line on standard error and, where no port is set, by the absence of the output
 * file.
 */
#include "modeler/cli/print_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/model/model_file.h"
#include "modeler/plot/plot_printing.h"
#include "platform/core/calendar.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// Writes the one model that both the program and expectedDump load. A failed ASSERT leaves only
// this helper, and the test that called it goes on.
void writeModel(const test_support::TempDir& temp) {
  fs::create_directories(temp.path() / "XFILES");
  SpeakerModel a;
  clearModel(a);
  a.driverCount = 1;
  a.drivers[1].sensitivityDb = 89.7f;
  a.drivers[1].polarity = "N";
  a.drivers[1].lowCornerHz = 50;
  a.drivers[1].lowDamping = 0.5f;
  auto text = modelFileText(a);
  ASSERT_TRUE(text.ok());
  temp.write("XFILES/A.MOD", text.value());
}

// Every run prints XFILES/A.MOD: `args` holds just what follows the model, and `env` the variables
// that give the ports their targets.
test_support::ProgramRun runZentra(const test_support::TempDir& temp,
                                   const std::vector<std::string>& args,
                                   std::vector<std::pair<std::string, std::string>> env = {}) {
  std::vector<std::string> all = {"print", "XFILES/A.MOD"};
  all.insert(all.end(), args.begin(), args.end());
  return test_support::runBuilt("zentra", all, {.directory = temp.path(), .environment = env});
}

// The plot as the menu's "R" draws it, dumped for `kind`: what the command must send.
std::string expectedDump(const fs::path& dir, platform::AdapterClass adapterClass,
                         PrinterKind kind) {
  // The model's name below is relative, so the test process has to be in the workspace while it
  // draws.
  test_support::InDirectory in(dir);
  PlotRequest request;
  request.modelFile = "XFILES/A.MOD";
  request.adapterClass = adapterClass;
  // The runs are given no --date, so the expected plot takes today's date as well.
  request.date = platform::hostToday();
  platform::GraphicsScreen screen;
  std::ostringstream err;
  EXPECT_EQ(drawPlot(request, platform::hostFiles(), screen, err), 0) << err.str();
  return plotPrintBytes(screen, kind);
}

// The bytes reach a file whole, or a port's target, exactly as the Print key would send them.
TEST(PrintCommand, SendsThePlotsDump) {
  const test_support::TempDir temp;
  writeModel(temp);
  // The absolute path of the file that "-o out.prn" names from within the workspace, so one read
  // below serves both the file cases and the port cases.
  const std::string out = (temp.path() / "out.prn").string();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    // Cases without --adapter expect the VGA colour screen.
    platform::AdapterClass adapterClass;
    PrinterKind kind;
    // The expected dump is made by the same drawing and printing code, so a change there would
    // alter both sides alike; the fixed length can still show it.
    std::size_t size;
  };
  const Case cases[] = {
      {{"--printer", "100", "-o", "out.prn"},
       {},
       platform::adapter::kVgaColour,
       PrinterKind::kPcl100,
       30116},
      {{"--printer", "dot", "-o", "out.prn", "--adapter", "cga"},
       {},
       platform::adapter::kCga,
       PrinterKind::kDotMatrix,
       32483},
      {{"--printer", "150", "--port", "2", "--adapter", "hercules"},
       {{"ZENTRA_LPT2", out}},
       platform::adapter::kHercules,
       PrinterKind::kPcl150,
       33616},
      {{"--printer", "dot", "--port", "3"},
       {{"ZENTRA_LPT3", "|cat > '" + out + "'"}},
       platform::adapter::kVgaColour,
       PrinterKind::kDotMatrix,
       28483},
  };
  for (const Case& c : cases) {
    // Without this, a run that sends nothing could pass with the bytes of the case before.
    fs::remove(out);
    const test_support::ProgramRun r = runZentra(temp, c.args, c.env);
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(r.out + r.err, "") << name;
    const std::string sent = temp.read("out.prn");
    EXPECT_EQ(sent.size(), c.size) << name;
    EXPECT_TRUE(sent == expectedDump(temp.path(), c.adapterClass, c.kind)) << name;
  }
}

// Bad arguments and failing printers: one stderr line, a non-zero status, no output file.
TEST(PrintCommand, Refusals) {
  const test_support::TempDir temp;
  writeModel(temp);
  // The printer failures come at different points: /dev/full can be opened but refuses the data,
  // the "cat" command takes all of it and then exits with 1, and the last command does not exist.
  // The first two cases give neither and both of -o and --port, of which exactly one is required.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    std::string err;  // a part of the one line
  } cases[] = {
      {{"--printer", "100"}, {}, 2, "Exactly 1 option from [-o,--output,--port]"},
      {{"--printer", "100", "-o", "x.prn", "--port", "1"}, {}, 2, "Exactly 1 option"},
      {{"--printer", "200", "-o", "x.prn"}, {}, 2, "--printer"},
      {{"-o", "x.prn"}, {}, 2, "--printer"},
      {{"--printer", "dot", "--port", "4"}, {}, 2, "--port"},
      {{"--printer", "dot", "-o", "x.prn", "--range", "10", "100"}, {}, 2, "--range"},
      {{"--printer", "dot", "-o", "NODIR/x.prn"}, {}, 1, "NODIR/x.prn: cannot"},
      {{"--printer", "dot", "--port", "1"},
       {{"ZENTRA_LPT1", "/dev/full"}},
       1,
       "zentra: the plot was not printed: LPT1: /dev/full: No space left on device"},
      {{"--printer", "100", "--port", "2"},
       {{"ZENTRA_LPT2", "|cat > x.prn; exit 1"}},
       1,
       "the print command \"cat > x.prn; exit 1\" failed (exit status 1)"},
      {{"--printer", "100", "--port", "3"},
       {{"ZENTRA_LPT3", "|no-such-print-command"}},
       1,
       "was not found"},
  };
  for (const Case& c : cases) {
    fs::remove(temp.path() / "x.prn");
    const test_support::ProgramRun r = runZentra(temp, c.args, c.env);
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    EXPECT_EQ(r.status, c.status) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << name << ": " << r.err;
    // Holds for one line that ends in a line end; that the text is not empty follows from the
    // search above.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << ": " << r.err;
    // With a port set, the file may be there rightly: "cat > x.prn; exit 1" writes it itself
    // before it fails.
    if (c.env.empty()) {
      EXPECT_FALSE(fs::exists(temp.path() / "x.prn")) << name;
    }
  }
}

}  // namespace
}  // namespace modeler
