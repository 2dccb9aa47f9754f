/*
 * Runs whole sessions without a terminal: a test fills SessionOptions with scripted keys and dump
 * paths, passes runSession a small program, and compares the returned status, the captured
 * standard error and the dump files with exact text. Several of the programs loop for ever, so it
 * is the end of the key script that ends the session and lets the dumps be written. The fixture
 * supplies a scratch directory and an echoing program that records its runs and the adapter it
 * saw. The last tests need no fixture: they check the command line options and the two page dumps
 * directly.
 */
#include "platform/session/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Row and column count from 1. The index simply goes on from cell to cell, so text passing column
// 80 continues at column 1 of the next row; the caller must keep it within the page.
void writeAt(CellPage& page, int row, int column, std::string_view text, uint8_t attribute) {
  int index = CellPage::indexOf(row, column);
  // The cast to uint8_t keeps codes above 127, such as 0xC9, in the range 0 to 255 where char is
  // signed.
  for (char c : text) page.setCell(index++, {static_cast<uint8_t>(c), attribute});
}

std::string blanks(int count) {
  return std::string(count, ' ');
}

// Line `row` (from 1) of a text dump.
std::string dumpLine(const std::string& dump, int row) {
  size_t at = 0;
  // Each pass skips one line end, so row 1 skips none and row 3 skips two. The dump must really
  // have the row asked for.
  for (int i = 1; i < row; ++i) at = dump.find('\n', at) + 1;
  return dump.substr(at, dump.find('\n', at) - at);
}

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string fileText(const fs::path& path) {
  // Binary mode keeps the bytes as written, which the PNG test needs. A file that cannot be opened
  // reads as an empty string, so a missing dump shows up as a failed comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A program that only needs its screen, ending with status 0.
SessionProgram onScreen(std::function<void(Screen&)> program) {
  // The program is captured by value, so the returned function stays usable after the caller's
  // temporary is gone. A program that never returns does not reach the 0; its status then comes
  // from how the session ends.
  return [program](Screen& screen, Services&) {
    program(screen);
    return 0;
  };
}

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("session_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // Removing the whole tree after each test lets the next one take a file's existence as proof
  // that its own session wrote it.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file(const std::string& name) const { return dir_ / name; }

  // Draws a frame and a greeting, then echoes every key on row 3 for ever.
  SessionProgram echoProgram() {
    // The program captures this, so it must not be run after the fixture is gone.
    return onScreen([this](Screen& screen) {
      ++runs_;
      adapterSeen_ = screen.adapterClass();
      CellPage& page = screen.page();
      writeAt(page, 1, 1, "\xC9\xCD\xCD\xBB", 0x1E);
      writeAt(page, 2, 78, "Hello", 0x4F);  // runs on to row 3
      // There is no exit condition: readKey does not come back once the script is used up. Keys
      // land on row 4 from column 1, one cell each.
      for (int column = 1;; ++column) {
        const KeyPress key = screen.readKey();
        // An extended key has no character of its own, so it is shown as an asterisk.
        writeAt(page, 4, column, std::string(1, key.extended() ? '*' : char(key.ascii)), 0x70);
      }
    });
  }

  fs::path dir_;
  // Counts program starts; 0 after a session proves that it was refused before the program began.
  int runs_ = 0;
  AdapterClass adapterSeen_ = 0;
};

TEST_F(SessionTest, RunsTheProgramOnTheScriptAndDumpsWhatThePageHeld) {
  SessionOptions options;
  // Five keys: a, b, Enter, Up and one accented letter, whose two UTF-8 bytes make a single key
  // press and fill a single cell.
  options.keys = "ab{Enter}{Up}\xc3\xa9";
  options.dump = file("page.txt").string();
  options.dumpAttrs = file("attrs.txt").string();
  EXPECT_EQ(runSession(options, echoProgram()), 0);
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(adapterSeen_, adapter::kVgaColour);

  std::string expected = "\u2554\u2550\u2550\u2557" + blanks(76) + "\n";
  // The greeting starts at column 78, so 77 blanks and three letters fill the row's 80 cells and
  // the other two letters open row 3.
  expected += blanks(77) + "Hel\n";
  expected += "lo" + blanks(78) + "\n";
  expected += "ab\u266A*\u00E9" + blanks(75) + "\n";  // Enter is code 13, shown as its glyph
  for (int row = 5; row <= 25; ++row) expected += blanks(80) + "\n";
  EXPECT_EQ(fileText(file("page.txt")), expected);

  // Each cell gives two hex digits, so a row is 160 digits and a line end. Cells never written
  // hold 07, and the five echoed keys give five times 70 on row 4.
  const std::string attrs = repeat("1E", 4) + repeat("07", 76) + "\n" +  //
                            repeat("07", 77) + repeat("4F", 3) + "\n" +  //
                            repeat("4F", 2) + repeat("07", 78) + "\n" +  //
                            repeat("70", 5) + repeat("07", 75) + "\n" +  //
                            repeat(repeat("07", 80) + "\n", 21);
  EXPECT_EQ(fileText(file("attrs.txt")), attrs);
}

TEST_F(SessionTest, ReadsTheScriptFromAKeysFileAndAppliesTheAdapter) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before a
  // session reads it. Its line breaks are not keys: the file yields just x, y and Del, echoed as
  // "xy*".
  std::ofstream(file("keys.txt")) << "x\ny{Del}\n";
  // The mixed spellings show that an adapter's name is matched without regard to case.
  const std::pair<std::string, AdapterClass> adapters[] = {
      {"vga", 7}, {"EGA", 5}, {"cga", 3}, {"Hercules", 2}, {"mono", 1}};
  for (const auto& [name, adapterClass] : adapters) {
    SessionOptions options;
    options.keysFile = file("keys.txt").string();
    options.adapter = name;
    options.dump = file("page.txt").string();
    EXPECT_EQ(runSession(options, echoProgram()), 0) << name;
    EXPECT_EQ(adapterSeen_, adapterClass) << name;
    EXPECT_EQ(dumpLine(fileText(file("page.txt")), 4), "xy*" + blanks(77)) << name;
  }
}

TEST_F(SessionTest, AProgramThatReturnsIsDumpedToo) {
  SessionOptions options;
  // An empty script still counts as a script, unlike keys left unset, which would mean the
  // terminal. The program returns without reading a key, so the empty script does not cut it
  // short.
  options.keys = "";
  options.dump = file("page.txt").string();
  const int status = runSession(options, onScreen([](Screen& screen) {
                                  screen.page().fill({'#', 0x07});  // never presented: the page
                                                                    // itself is what is shown
                                }));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fileText(file("page.txt")).substr(0, 81), std::string(80, '#') + "\n");
}

struct FailureCase {
  std::string what;
  SessionOptions options;
  // The whole of standard error, line end included, so an extra line would fail the case too.
  std::string message;
  bool runs;
};

TEST_F(SessionTest, RefusesBadInputWithOneLineAndAFailureStatus) {
  std::ofstream(file("bad_keys.txt")) << "ab\n{Nope}";
  SessionOptions base;
  base.programName = "demo";
  base.dump = file("page.txt").string();
  // Every case starts from a fresh copy of base, so it has a program name and a dump path, and no
  // change leaks into the next case.
  auto with = [&](auto change) {
    SessionOptions options = base;
    change(options);
    return options;
  };
  // Positions count from 1 and point at the opening brace: six letters put {Foo} at 7. In the keys
  // file the line break counts as well, so {Nope} after "ab" and a break is at 4. A directory can
  // be opened but not read, hence its different message.
  const std::vector<FailureCase> cases = {
      {"malformed script", with([](SessionOptions& o) { o.keys = "abcdef{Foo}"; }),
       "demo: key script, position 7: unknown key name {Foo}\n", false},
      {"malformed keys file",
       with([&](SessionOptions& o) { o.keysFile = file("bad_keys.txt").string(); }),
       "demo: " + file("bad_keys.txt").string() +
           ": key script, position 4: unknown key name {Nope}\n",
       false},
      {"unreadable keys file",
       with([&](SessionOptions& o) { o.keysFile = file("missing.txt").string(); }),
       "demo: " + file("missing.txt").string() + ": cannot open (No such file or directory)\n",
       false},
      {"keys file is a directory", with([&](SessionOptions& o) { o.keysFile = dir_.string(); }),
       "demo: " + dir_.string() + ": cannot read (Is a directory)\n", false},
      {"unknown adapter", with([](SessionOptions& o) {
         o.keys = "a";
         o.adapter = "svga";
       }),
       "demo: unknown adapter svga (vga, ega, cga, hercules or mono)\n", false},
      {"both key sources", with([&](SessionOptions& o) {
         o.keys = "a";
         o.keysFile = file("bad_keys.txt").string();
       }),
       "demo: --keys and --keys-file cannot be used together\n", false},
  };
  for (const FailureCase& c : cases) {
    runs_ = 0;
    CaptureStderr();
    EXPECT_NE(runSession(c.options, echoProgram()), 0) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
    EXPECT_EQ(runs_, 0) << c.what;
    // A refused session must leave no dump behind, although base asks for one.
    EXPECT_FALSE(fs::exists(file("page.txt"))) << c.what;
  }
}

TEST_F(SessionTest, AScriptedSessionRunsOnItsOwnClock) {
  // Ten tick waits take no real time and end on the same tick count in every run.
  std::vector<uint32_t> seen;
  SessionOptions options;
  options.keys = "";
  auto waiter = [&](Screen& screen) {
    // Each wait is given the current count and returns when it has changed. On the scripted clock
    // that is one tick per wait, so ten waits lead from 0 to 10.
    for (int i = 0; i < 10; ++i) screen.waitForTickChange(screen.ticks());
    seen.push_back(screen.ticks());
  };
  EXPECT_EQ(runSession(options, onScreen(waiter)), 0);
  // The second session must start from 0 again; a clock shared between sessions would give 20
  // here.
  EXPECT_EQ(runSession(options, onScreen(waiter)), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 10}));
}

TEST_F(SessionTest, AScriptUsedUpWhileTheProgramPollsEndsAtOnceWithTheDumps) {
  SessionOptions options;
  options.keys = "ab";
  options.dump = file("page.txt").string();
  int waits = 0;
  auto poller = [&](Screen& screen) {
    for (int column = 1;; ++column) {
      // With the script used up, keyWaiting itself ends the session instead of answering false, so
      // control leaves the program from this call.
      while (!screen.keyWaiting()) {
        // A poll that never ends the session would spin here on the scripted clock.
        if (++waits > 1000) throw std::runtime_error("the poll went on after the script");
        screen.waitForTickChange(screen.ticks());
      }
      writeAt(screen.page(), 1, column, std::string(1, char(screen.readKey().ascii)), 0x07);
    }
  };
  EXPECT_EQ(runSession(options, onScreen(poller)), 0);
  // Both keys are ready at the first poll and the third poll ends the session, so the loop body is
  // never entered.
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(dumpLine(fileText(file("page.txt")), 1), "ab" + blanks(78));
}

TEST_F(SessionTest, TheProgramsStatusIsTheSessionsAndItsServicesCanBeReplaced) {
  struct NamedRunner : ProgramRunner {
    Result<int> runBatch(const std::string& name) override {
      names.push_back(name);
      return 5;
    }
    std::vector<std::string> names;
  };
  // The test keeps its own share of the runner, so the recorded names can still be read after the
  // session is over.
  auto runner = std::make_shared<NamedRunner>();
  SessionOptions options;
  options.keys = "a";
  options.dump = file("page.txt").string();
  const int status = runSession(
      options,
      [](Screen& screen, Services& services) {
        screen.page().fill({'*', 0x07});
        EXPECT_TRUE(services.clock && services.sleeper);
        EXPECT_EQ(services.files.get(), &hostFiles());
        EXPECT_NE(services.printer(1), nullptr);
        EXPECT_EQ(services.printer(4), nullptr);
        // The runner answers 5 and the program adds 1, so the expected 6 can come only from the
        // program's return value, not from the runner's status passed straight on.
        return services.runner->runBatch("SPARE.BAT").value() + 1;
      },
      [&](Services& services) { services.runner = runner; });
  EXPECT_EQ(status, 6);
  EXPECT_EQ(runner->names, std::vector<std::string>{"SPARE.BAT"});
  EXPECT_EQ(dumpLine(fileText(file("page.txt")), 1), std::string(80, '*'));
}

TEST_F(SessionTest, ReportsADumpThatCannotBeWritten) {
  SessionOptions options;
  options.keys = "a";
  // The parent directory does not exist and the session does not create it, so opening the dump
  // fails.
  options.dump = (dir_ / "no-such-dir" / "page.txt").string();
  options.dumpAttrs = file("attrs.txt").string();
  CaptureStderr();
  EXPECT_NE(runSession(options, echoProgram()), 0);
  // No programName is set here, so the message has no "name: " in front.
  EXPECT_EQ(GetCapturedStderr(), options.dump + ": cannot create (No such file or directory)\n");
  EXPECT_TRUE(fs::exists(file("attrs.txt")));  // the other dumps are still written
}

TEST_F(SessionTest, ReportsAnErrorEscapingTheProgram) {
  // An error's text may carry a path as it came: one line, its control bytes escaped.
  const std::pair<std::string, std::string> cases[] = {
      {"model file damaged", "model file damaged\n"},
      {"cannot open A\x1b[2J\nB.MOD", "cannot open A\\x1B[2J\\x0AB.MOD\n"},
  };
  for (const auto& [thrown, shown] : cases) {
    SessionOptions options;
    options.keys = "";
    options.dump = file("page.txt").string();
    CaptureStderr();
    // The init-capture gives the lambda a real reference; before C++20 a structured binding cannot
    // be captured by its plain name.
    const int status = runSession(
        options, onScreen([&thrown = thrown](Screen&) { throw std::runtime_error(thrown); }));
    EXPECT_NE(status, 0);
    EXPECT_EQ(GetCapturedStderr(), shown);
    // An error escaping the program suppresses the dump, unlike a script that merely runs out.
    EXPECT_FALSE(fs::exists(file("page.txt")));
  }
}

TEST_F(SessionTest, DumpsTheGraphicsScreenWhenOneIsShown) {
  SessionOptions options;
  options.keys = "a";
  options.dumpPng = file("plot.png").string();
  options.dump = file("page.txt").string();
  auto plot = [](Screen& screen) {
    screen.setGraphicsMode(GraphicsMode::kCga);
    screen.graphics().setPixel(10, 10, 1);
    for (;;) screen.readKey();
  };
  EXPECT_EQ(runSession(options, onScreen(plot)), 0);
  const std::string png = fileText(file("plot.png"));
  // An assertion, because the substr from offset 16 below would throw on a shorter string.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Width and height follow as four bytes each, high byte first: 0x0280 is 640 and 0xC8 is 200.
  // The explicit length 8 is needed because the literal holds zero bytes.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\0\xC8", 8));  // 640 x 200

  // Asked for a picture while text is shown: said so, and the status tells the caller.
  fs::remove(file("plot.png"));
  CaptureStderr();
  EXPECT_NE(runSession(options, echoProgram()), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "no graphics screen is shown; " + options.dumpPng + " not written\n");
  EXPECT_FALSE(fs::exists(file("plot.png")));
  EXPECT_TRUE(fs::exists(file("page.txt")));
}

TEST(SessionOptions, CommandLineFillsTheOptions) {
  CLI::App app("demo", "demo");
  SessionOptions options;
  addSessionOptions(app, options);
  const char* argv[] = {"demo",  "--keys",     "ab{Enter}", "--dump",    "p.txt",   "--dump-attrs",
                        "a.txt", "--dump-png", "g.png",     "--adapter", "Hercules"};
  app.parse(static_cast<int>(std::size(argv)), argv);
  EXPECT_EQ(options.programName, "demo");
  ASSERT_TRUE(options.keys.has_value());
  EXPECT_EQ(*options.keys, "ab{Enter}");
  EXPECT_EQ(options.keysFile, "");
  EXPECT_EQ(options.dump, "p.txt");
  EXPECT_EQ(options.dumpAttrs, "a.txt");
  EXPECT_EQ(options.dumpPng, "g.png");
  // The name is stored as typed; the command line accepts the capital but does not change it.
  EXPECT_EQ(options.adapter, "Hercules");

  // Each row is refused during parsing, before any session starts: an unknown adapter, two key
  // sources at once, or an empty path.
  const std::vector<std::vector<const char*>> refused = {
      {"demo", "--adapter", "svga"},
      {"demo", "--keys", "a", "--keys-file", "k.txt"},
      {"demo", "--keys-file", ""},
      {"demo", "--keys", "a", "--dump", ""},
      {"demo", "--keys", "a", "--dump-attrs", ""},
      {"demo", "--keys", "a", "--dump-png", ""},
  };
  for (const auto& args : refused) {
    // A new App and new options for each row keep values parsed earlier from influencing the next
    // result.
    CLI::App other("demo", "demo");
    SessionOptions unused;
    addSessionOptions(other, unused);
    EXPECT_THROW(other.parse(static_cast<int>(args.size()), args.data()), CLI::ParseError)
        << args[1] << " " << args.back();
  }
}

TEST(SessionOptions, WithoutKeysTheSessionRunsOnTheTerminal) {
  CLI::App app("demo", "demo");
  SessionOptions options;
  addSessionOptions(app, options);
  const char* argv[] = {"demo", "--dump", "p.txt"};
  app.parse(3, argv);
  EXPECT_FALSE(options.keys.has_value());
  EXPECT_EQ(options.keysFile, "");
}

TEST(Dumps, TextAndAttributesOfAPageWithBoxesAndColours) {
  CellPage page;
  writeAt(page, 1, 1, "\xDA\xC4\xBF", 0x1F);
  writeAt(page, 2, 1, "\xB3\x01\xB3", 0x9E);  // blinking yellow on blue, smiley inside
  // These two codes fill the very last cells of the page, so a dump that stops early is noticed.
  writeAt(page, 25, 79, "\xFE\xFF", 0xF0);
  page.setCell(CellPage::indexOf(13, 40), {0, 0x00});

  const std::string text = textDump(page);
  std::string lines[25];
  for (int row = 0, at = 0; row < 25; ++row) {
    const size_t end = text.find('\n', at);
    // Characters outside ASCII take several bytes in the text dump, so lines are found by their
    // line ends, not at fixed offsets.
    ASSERT_NE(end, std::string::npos) << "row " << row + 1;
    lines[row] = text.substr(at, end - at);
    at = static_cast<int>(end) + 1;
  }
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(lines[0], "\u250C\u2500\u2510" + blanks(77));
  EXPECT_EQ(lines[1], "\u2502\u263A\u2502" + blanks(77));
  EXPECT_EQ(lines[12], blanks(80));  // code 0 shows as a blank
  EXPECT_EQ(lines[24], blanks(78) + "\u25A0\u00A0");

  const std::string attrs = attributeDump(page);
  // 80 cells of two digits and a line end make 161 bytes a row, so row r starts at (r - 1) * 161.
  ASSERT_EQ(attrs.size(), 25u * 161u);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(attrs[row * 161 + 160], '\n') << "row " << row + 1;
  EXPECT_EQ(attrs.substr(0, 8), "1F1F1F07");
  EXPECT_EQ(attrs.substr(161, 8), "9E9E9E07");
  // Column 40 of row 13 begins 39 * 2 = 78 digits into the line: 00 for the cell set above, then
  // 07 for its untouched neighbour.
  EXPECT_EQ(attrs.substr(12 * 161 + 78, 4), "0007");
  // Offset 154 is column 78, still 07; columns 79 and 80 hold F0, and the line end closes the
  // dump.
  EXPECT_EQ(attrs.substr(24 * 161 + 154, 7), "07F0F0\n");
}

}  // namespace
}  // namespace platform
