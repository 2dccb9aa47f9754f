// Both programs' command lines, run as built: output that cannot be written, empty file names
// and key files that are no scripts are refused with one line and a failure status; "-" is
// standard input or output; every command's exit status tells what happened.
#include "platform/session/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::builtProgram;
using test_support::ProgramRun;
using test_support::RunOptions;

// One command line and what it must say. The tables below fill it by position, so a new field
// belongs at the end with a default value, or the rows shift. `what` only labels a failed check,
// and `arguments` leaves out the program's own name.
struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> arguments;
  std::string error;  // standard error, whole or (ending in "...") its start
};

// A whole two-way design that succeeds as it stands, which the last test of this file checks with
// design({}). So where a case built on it is refused, the words added to it are the reason.
const std::vector<std::string> kDesign = {"design",      "--ways", "2",           "--order", "2",
                                          "--frequency", "3000",   "--impedance", "8,8"};

// Copies the base command before appending, so one case's options cannot leak into another's.
// design({"--export", "-"}) is the nine words of kDesign followed by the two given.
std::vector<std::string> design(std::vector<std::string> more) {
  std::vector<std::string> arguments = kDesign;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The program with its standard output on a full disk: /bin/sh only redirects, then becomes it.
ProgramRun runToFullDisk(const std::string& program, const std::vector<std::string>& arguments,
                         const RunOptions& options) {
  // `sh -c` takes the first word after the script as $0 and the others as "$@", so the program's
  // path must come right after the script. The quotes keep blanks and empty arguments as they are.
  // exec leaves no shell in between: the exit status is the program's own. Writing to /dev/full
  // gives ENOSPC, whose text "No space left on device" the expected messages quote.
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full",
                                    builtProgram(program).string()};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return test_support::runProgram("/bin/sh", shell, options);
}

// Checks the message and that the status is not 0. Which failure status it must be differs between
// tests, so the callers check that themselves where it matters.
void expectError(const Case& c, const ProgramRun& run) {
  EXPECT_NE(run.status, 0) << c.what;
  if (c.error.ends_with("...")) {
    // Without its three dots, "zentra: cannot write standard output..." is a start of 36
    // characters, and what follows it in the real message is left open.
    const std::string start = c.error.substr(0, c.error.size() - 3);
    // substr stops at the end of a shorter text, so an empty or cut-off stderr fails the
    // comparison here instead of throwing.
    EXPECT_EQ(run.err.substr(0, start.size()), start) << c.what << ": " << run.err;
  } else {
    // Compared whole, final newline included, so a second line on stderr fails too.
    EXPECT_EQ(run.err, c.error) << c.what;
  }
}

// gtest makes a new fixture for each test, so each has its own copy of the share folder. The tests
// write models, key files and outputs into it without changing the source tree or meeting each
// other's files.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    // Copying a folder onto an existing one copies what it holds, so XFILES ends up directly in
    // the temporary folder and not under a further "share".
    fs::copy(fs::path(ZENTRA_SOURCE_DIR) / "share", dir_.path(), fs::copy_options::recursive);
    // The programs run in the copy, which is why the cases can use short relative names and expect
    // them unchanged in the messages, as in "NONE.MOD: cannot open".
    options_.directory = dir_.path();
  }
  test_support::TempDir dir_;
  // Shared by all runs of a test. A case that needs standard input or environment variables sets
  // them on a copy, so that the next case does not inherit them.
  RunOptions options_;
};

// The program writing into a pipe whose reader has already gone: every write fails (EPIPE), or,
// where the program lets it, SIGPIPE ends it. The FIFO is opened for reading and writing, so
// that opening it to write does not wait, and then only the write end is kept.
ProgramRun runToGoneReader(const std::string& program, const std::vector<std::string>& arguments,
                           const RunOptions& options) {
  // The redirections work from left to right. Descriptor 4 can be opened only while 3 still counts
  // as a reader, and 3 must be closed before the program starts, or the pipe would keep a reader
  // and writes would succeed. Removing the name lets the next case run mkfifo in the same folder.
  // 4>&- closes the spare copy once standard output has taken it over.
  std::vector<std::string> shell = {
      "-c", "mkfifo gone && exec 3<>gone 4>gone 3<&- && rm gone && exec \"$0\" \"$@\" >&4 4>&-",
      builtProgram(program).string()};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return test_support::runProgram("/bin/sh", shell, options);
}

// Covers plain text, pictures, printer bytes and screen dumps. Those expected to name "No space
// left on device" are compared whole, the others by the start of their message.
TEST_F(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
  const Case cases[] = {
      {"show", "zentra", {"show", "XFILES/TWOWAY.MOD"}, "zentra: cannot write standard output..."},
      {"show as file",
       "zentra",
       {"show", "--as-file", "XFILES/TWOWAY.MOD"},
       "zentra: cannot write standard output..."},
      {"help", "zentra", {"--help"}, "zentra: cannot write standard output..."},
      {"version", "vantorex", {"--version"}, "vantorex: cannot write standard output..."},
      {"parts list", "vantorex", design({"--parts"}), "vantorex: cannot write standard output..."},
      {"export", "vantorex", design({"--export", "-"}),
       "vantorex: cannot write standard output..."},
      {"plot",
       "zentra",
       {"plot", "XFILES/TWOWAY.MOD", "-o", "-"},
       "zentra: standard output: cannot write (No space left on device)\n"},
      {"printer bytes",
       "zentra",
       {"print", "XFILES/TWOWAY.MOD", "--printer", "dot", "-o", "-"},
       "zentra: standard output: cannot write (No space left on device)\n"},
      {"design picture", "vantorex", design({"--plot", "-"}),
       "vantorex design: --plot: standard output: cannot write (No space left on device)\n"},
      {"screen dump",
       "zentra",
       {"--keys", "e", "--dump", "-"},
       "zentra: standard output: cannot write (No space left on device)\n"},
      {"zma",
       "zentra",
       {"zma", "--re", "6", "--le", "0.9", "--fs", "35", "--qms", "3", "--qes", "0.5"},
       "zentra: cannot write standard output..."},
      {"netlist",
       "zentra",
       {"netlist", "XFILES/TWOWAY.MOD"},
       "zentra: cannot write standard output..."},
      {"design netlist", "vantorex", design({"--netlist", "-"}),
       "vantorex: cannot write standard output..."},
      {"zobel",
       "vantorex",
       {"zobel", "--re", "6", "--le", "0.9"},
       "vantorex: cannot write standard output..."},
      {"notch",
       "vantorex",
       {"notch", "--fs", "35", "--qms", "3", "--qes", "0.5", "--re", "6"},
       "vantorex: cannot write standard output..."},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runToFullDisk(c.program, c.arguments, options_);
    expectError(c, run);
    // Stricter than expectError, which takes any status but 0: a full disk must end as a failed
    // job, not as a usage mistake.
    EXPECT_EQ(run.status, platform::kFailedStatus) << c.what;
  }
}

// A reader that stops early (`| head`) makes the output a failed job with its message: the
// program is not ended by SIGPIPE.
TEST_F(CommandLine, AReaderThatHasGoneIsAFailureNotASignal) {
  // "Broken pipe" is the text of EPIPE. It can be reported only if the write came back with an
  // error, so these messages themselves show that the program outlived the write.
  const Case cases[] = {
      {"plot",
       "zentra",
       {"plot", "XFILES/TWOWAY.MOD", "-o", "-"},
       "zentra: standard output: cannot write (Broken pipe)\n"},
      {"response",
       "zentra",
       {"response", "XFILES/TWOWAY.MOD"},
       "zentra: cannot write standard output..."},
      {"show", "zentra", {"show", "XFILES/TWOWAY.MOD"}, "zentra: cannot write standard output..."},
      {"help", "zentra", {"--help"}, "zentra: cannot write standard output..."},
      {"parts list", "vantorex", design({}), "vantorex: cannot write standard output..."},
      {"design picture", "vantorex", design({"--plot", "-"}),
       "vantorex design: --plot: standard output: cannot write (Broken pipe)\n"},
  };
  for (const Case& c : cases) {
    // A program ended by SIGPIPE would leave no message, so both the text and the status below
    // would fail.
    const ProgramRun run = runToGoneReader(c.program, c.arguments, options_);
    expectError(c, run);
    EXPECT_EQ(run.status, platform::kFailedStatus) << c.what;
  }
}

// `zentra plot M -o - | head -c 8`: the picture goes to standard output as bytes, untouched.
TEST_F(CommandLine, APlotToStandardOutputStartsWithThePngSignature) {
  // A pipeline's status is that of its last command, here head. Status 0 therefore says nothing
  // about zentra, which may find its reader gone after eight bytes; the bytes compared below are
  // what counts.
  const ProgramRun run = test_support::runProgram(
      "/bin/sh",
      {"-c", "\"$0\" plot XFILES/TWOWAY.MOD -o - | head -c 8", builtProgram("zentra").string()},
      options_);
  EXPECT_EQ(run.status, 0) << run.err;
  // The signature is 1 + 3 + 2 + 1 + 1 = 8 bytes. It holds both a CR LF pair and a lone LF, so a
  // translation of line ends in either direction would show.
  EXPECT_EQ(run.out, std::string("\x89PNG\r\n\x1a\n", 8));
}

// "-" names standard output for every output and standard input for a model or a key script: the
// bytes are those the same command writes to a file, or reads from one.
TEST_F(CommandLine, TheDashIsStandardInputOrOutput) {
  fs::copy_file(dir_.path() / "XFILES/TWOWAY.MOD", dir_.path() / "XFILES/-");
  const std::string twoWay = dir_.read("XFILES/TWOWAY.MOD");
  const std::string fullRange = dir_.read("XFILES/FULLRNG.MOD");
  // The same two keys that the key script case sends through standard input, so both runs play the
  // same script.
  dir_.write("keys.txt", "xe");
  // Two command lines that must give the same bytes. They may differ in nothing but "-" against a
  // file name, because the output of the first is the expected output of the second.
  struct Stream {
    std::string what;
    std::string program;
    std::vector<std::string> toFile;  // writes out.bin
    std::vector<std::string> toStream;
    std::string input = "";  // standard input of the second run
  };
  const std::string plotted = "XFILES/TWOWAY.MOD";
  // The plot cases give both runs the same --date, so a date in the picture cannot make the bytes
  // differ.
  const Stream cases[] = {
      {"plot to standard output",
       "zentra",
       {"plot", plotted, "--date", "01-01-1980", "-o", "out.bin"},
       {"plot", plotted, "--date", "01-01-1980", "-o", "-"}},
      // A file named "-" in a folder is a file; its plot is headed as the standard input's is.
      {"plot from standard input",
       "zentra",
       {"plot", "XFILES/-", "--date", "01-01-1980", "-o", "out.bin"},
       {"plot", "-", "--date", "01-01-1980", "-o", "-"},
       twoWay},
      {"overlay from standard input",
       "zentra",
       {"plot", plotted, "--overlay", "XFILES/FULLRNG.MOD", "--date", "01-01-1980", "-o",
        "out.bin"},
       {"plot", plotted, "--overlay", "-", "--date", "01-01-1980", "-o", "-"},
       fullRange},
      {"printer bytes",
       "zentra",
       {"print", "XFILES/-", "--printer", "150", "-o", "out.bin"},
       {"print", "-", "--printer", "150", "-o", "-"},
       twoWay},
      {"response from standard input",
       "zentra",
       {"response", plotted, "--format", "csv", "--resolution", "med"},
       {"response", "-", "--format", "csv", "--resolution", "med"},
       twoWay},
      {"model file from standard input",
       "zentra",
       {"show", "--as-file", plotted},
       {"show", "--as-file", "-"},
       twoWay},
      {"screen dump",
       "zentra",
       {"--keys", "xe", "--dump", "out.bin"},
       {"--keys", "xe", "--dump", "-"}},
      {"key script from standard input",
       "zentra",
       {"--keys-file", "keys.txt", "--dump", "out.bin"},
       {"--keys-file", "-", "--dump", "-"},
       "xe"},
      {"attribute dump",
       "vantorex",
       {"--keys", "c", "--dump-attrs", "out.bin"},
       {"--keys", "c", "--dump-attrs", "-"}},
      {"design picture", "vantorex", design({"--plot", "out.bin"}), design({"--plot", "-"})},
      {"design export", "vantorex", design({"--export", "out.bin"}), design({"--export", "-"})},
  };
  for (const Stream& c : cases) {
    // Whether out.bin exists decides below where the expected bytes come from, so one left by the
    // previous case must go. Removing a file that is not there is no error, which the first case
    // relies on.
    fs::remove(dir_.path() / "out.bin");
    const ProgramRun toFile = test_support::runBuilt(c.program, c.toFile, options_);
    // Fatal, because without a good first run there is nothing to compare the second with.
    ASSERT_EQ(toFile.status, 0) << c.what << ": " << toFile.err;
    // Commands that print anyway print the same; the others leave their bytes in the file.
    const std::string expected =
        fs::exists(dir_.path() / "out.bin") ? dir_.read("out.bin") : toFile.out;
    // Two empty outputs would be equal, so an empty reference must not count as agreement.
    ASSERT_FALSE(expected.empty()) << c.what;
    RunOptions options = options_;
    options.input = c.input;
    const ProgramRun toStream = test_support::runBuilt(c.program, c.toStream, options);
    EXPECT_EQ(toStream.status, 0) << c.what << ": " << toStream.err;
    EXPECT_EQ(toStream.err, "") << c.what;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the pictures' raw
    // bytes.
    EXPECT_TRUE(toStream.out == expected)
        << c.what << ": " << toStream.out.size() << " bytes, " << expected.size() << " expected";
  }
}

// Each program's commands end with 0 when done, 1 when the job failed (a file, a device, a
// printer) and 2 on a usage mistake, every message on stderr starting with the program's name.
TEST_F(CommandLine, EveryCommandEndsWithTheStatusOfWhatHappened) {
  // The second line is no number where the model needs one. The same text is sent through standard
  // input in a later row, where the message must say "standard input" in place of the file name.
  dir_.write("BAD.MOD", "2\nabc\n");
  // Stays empty, so a design pointed at it with --tables fails when it opens its table.
  fs::create_directory(dir_.path() / "notables");
  // A three-way design of order 3 with the lower frequency fixed at 300 Hz. With 3000 the ratio is
  // 10 and the run gets as far as the missing table, status 1; with 400 it is 1.33 and the
  // frequencies themselves are refused, status 2.
  auto threeWay = [](const std::string& higher, std::vector<std::string> more) {
    std::vector<std::string> arguments = {"design", "--ways",      "3",    "--order",
                                          "3",      "--lower",     "300",  "--higher",
                                          higher,   "--impedance", "8,8,8"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // The last two fields have defaults, so most rows stop after `error`. A row that sets only
  // `input` must still give `{}` for the environment before it.
  struct Status {
    std::string program;
    std::vector<std::string> arguments;
    int status;
    std::string error;  // the start of stderr; empty: stderr is empty
    std::vector<std::pair<std::string, std::string>> environment = {};
    std::string input = "";
  };
  const std::string model = "XFILES/TWOWAY.MOD";
  // The statuses are plain numbers and not the platform's constants, so a change to those
  // constants shows here. The folder "no" is never made, so any output named under it fails.
  // ZENTRA_LPT1 names the file that stands for port 1: one row can write it, the other cannot.
  const Status cases[] = {
      {"zentra", {"show", model}, 0, ""},
      {"zentra", {"show", "NONE.MOD"}, 1, "zentra: NONE.MOD: cannot open"},
      {"zentra", {"show", "BAD.MOD"}, 1, "zentra: BAD.MOD: item"},
      {"zentra", {"show", "-"}, 1, "zentra: standard input: item", {}, "2\nabc\n"},
      {"zentra", {"show"}, 2, "zentra: MODEL is required"},
      {"zentra", {"show", model, "--as-html"}, 2, "zentra: "},
      {"zentra", {"response", model}, 0, ""},
      {"zentra", {"response", "NONE.MOD"}, 1, "zentra: NONE.MOD: cannot open"},
      {"zentra", {"response", model, "--range", "5", "100"}, 2, "zentra: --range: "},
      {"zentra", {"response", model, "--format", "xml"}, 2, "zentra: --format: "},
      {"zentra", {"plot", model, "-o", "out.png"}, 0, ""},
      {"zentra", {"plot", model, "-o", "no/out.png"}, 1, "zentra: no/out.png: cannot "},
      {"zentra",
       {"plot", model, "--overlay", "NONE.MOD", "-o", "out.png"},
       1,
       "zentra: NONE.MOD: cannot open"},
      {"zentra", {"plot", model}, 2, "zentra: --output is required"},
      {"zentra", {"plot", model, "-o", "out.png", "--date", "13-01-1990"}, 2, "zentra: --date: "},
      {"zentra",
       {"plot", "-", "--overlay", "-", "-o", "out.png"},
       2,
       "zentra: MODEL and --overlay: only one of them can be read from standard input (-)\n"},
      {"zentra", {"print", model, "--printer", "dot", "-o", "out.prn"}, 0, ""},
      {"zentra",
       {"print", model, "--printer", "dot", "--port", "1"},
       0,
       "",
       {{"ZENTRA_LPT1", "lpt1.prn"}}},
      {"zentra",
       {"print", model, "--printer", "dot", "--port", "1"},
       1,
       "zentra: the plot was not printed: ",
       {{"ZENTRA_LPT1", "no/lpt1"}}},
      {"zentra",
       {"print", model, "--printer", "dot", "-o", "no/out.prn"},
       1,
       "zentra: no/out.prn: cannot "},
      {"zentra", {"print", model, "-o", "out.prn"}, 2, "zentra: --printer is required"},
      {"zentra",
       {"print", model, "--printer", "dot", "-o", "out.prn", "--port", "1"},
       2,
       "zentra: "},
      {"zentra", {"netlist", model, "-o", "out.cir"}, 0, ""},
      {"zentra", {"netlist", "NONE.MOD"}, 1, "zentra: NONE.MOD: cannot open"},
      {"zentra", {"netlist", model, "-o", "no/out.cir"}, 1, "zentra netlist: no/out.cir: cannot "},
      {"zentra", {"netlist", model, "--ts", "3=6,0.4,40,3,0.4"}, 2, "zentra netlist: --ts 3: "},
      {"zentra", {"netlist", model, "--ts", "1=6,0.4"}, 2, "zentra: --ts: "},
      {"zentra", {"--keys", "xe"}, 0, ""},
      {"zentra", {"--keys-file", "none.txt"}, 1, "zentra: none.txt: cannot open"},
      {"zentra", {"--keys", "{Foo}"}, 2, "zentra: key script, position 1: unknown key name"},
      {"zentra",
       {"--keys", "e", "--dump", "-", "--dump-attrs", "-"},
       2,
       "zentra: --dump, --dump-attrs, --dump-png: only one can go to standard output (-)\n"},
      {"zentra", {"--adapter", "tandy", "--keys", "e"}, 2, "zentra: --adapter: "},
      {"zentra", {"draw", model}, 2, "zentra: "},
      {"vantorex", design({}), 0, ""},
      {"vantorex", design({"--family", "lr", "--export", "out.mod"}), 0, ""},
      {"vantorex", threeWay("3000", {"--tables", "notables"}), 1,
       "vantorex design: notables/TSGPP.DTA: cannot open"},
      {"vantorex", design({"--export", "no/out.mod"}), 1, "vantorex design: no/out.mod: cannot "},
      {"vantorex", design({"--plot", "no/out.png"}), 1, "vantorex design: --plot: no/out.png: "},
      {"vantorex", design({"--netlist", "out.cir"}), 0, ""},
      {"vantorex", design({"--netlist", "no/out.cir"}), 1,
       "vantorex design: --netlist: no/out.cir: "},
      {"vantorex", design({"--netlist", "-", "--export", "-"}), 2,
       "vantorex design: --netlist -: "},
      {"vantorex",
       {"design", "--ways", "2", "--order", "2", "--frequency", "19", "--impedance", "8,8"},
       2,
       "vantorex design: --frequency: "},
      {"vantorex", threeWay("400", {}), 2, "vantorex design: --lower, --higher: "},
      {"vantorex", design({"--family", "bpc"}), 2, "vantorex design: --family: "},
      {"vantorex", design({"--adapter", "cga"}), 2, "vantorex design: --adapter: only with --plot"},
      {"vantorex", design({"--plot", "-", "--export", "-"}), 2, "vantorex design: --plot -: "},
      {"vantorex", design({"--plot", "-", "--parts"}), 2, "vantorex design: --plot -: "},
      {"vantorex", {"design", "--ways", "2"}, 2, "vantorex: --order is required"},
      {"vantorex", {"--keys", "x"}, 0, ""},
      {"vantorex", {"--keys-file", "none.txt"}, 1, "vantorex: none.txt: cannot open"},
      {"vantorex", {"--keys", "{Foo}"}, 2, "vantorex: key script, position 1: "},
      {"vantorex", {"--bogus"}, 2, "vantorex: "},
  };
  for (const Status& c : cases) {
    // The rows have no label of their own, so the command line is the label. The quotes make empty
    // arguments and blanks visible.
    std::string shown = c.program;
    for (const std::string& a : c.arguments) shown += " '" + a + "'";
    RunOptions options = options_;
    options.environment = c.environment;
    options.input = c.input;
    const ProgramRun run = test_support::runBuilt(c.program, c.arguments, options);
    EXPECT_EQ(run.status, c.status) << shown << ": " << run.err;
    // The empty text is a start of any text, so a row that expects silence needs a check of its
    // own.
    if (c.error.empty()) {
      EXPECT_EQ(run.err, "") << shown;
    } else {
      // Also covers a silent failure: on an empty stderr the next check would pass, since find
      // gives npos and size() - 1 wraps round to the same value.
      EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << shown;
      // One line, and nothing else on stderr.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
    }
  }
}

TEST_F(CommandLine, EmptyFileNamesAndKeyFilesThatAreNoScriptsAreRefused) {
  // The length is given so that the NUL is part of the file. From the bare literal the string
  // would end after "ab", and there would be nothing at position 3 to refuse.
  dir_.write("nul.txt", std::string("ab\0", 3));
  // The byte 0xFF occurs nowhere in UTF-8, so the script goes wrong at its second position, after
  // the E.
  dir_.write("latin1.txt", "E\xff");
  // The shared end of the messages, which also picks out below the rows that must end with the
  // usage status. For the key files that exist but cannot be used, any failure status will do.
  const std::string empty = ": an empty file name names no file\n";
  const Case cases[] = {
      {"export", "vantorex", design({"--export", ""}), "vantorex: --export" + empty},
      {"model", "zentra", {"show", ""}, "zentra: MODEL" + empty},
      {"dump", "zentra", {"--keys", "e", "--dump", ""}, "zentra: --dump" + empty},
      {"attribute dump",
       "vantorex",
       {"--keys", "E", "--dump-attrs", ""},
       "vantorex: --dump-attrs" + empty},
      {"picture dump", "zentra", {"--keys", "e", "--dump-png", ""}, "zentra: --dump-png" + empty},
      {"keys file", "vantorex", {"--keys-file", ""}, "vantorex: --keys-file" + empty},
      {"keys file is a folder",
       "zentra",
       {"--keys-file", "XFILES"},
       "zentra: XFILES: cannot read (Is a directory)\n"},
      {"keys file with a NUL",
       "vantorex",
       {"--keys-file", "nul.txt"},
       "vantorex: nul.txt: key script, position 3: a NUL character is not a key\n"},
      {"keys file not UTF-8",
       "zentra",
       {"--keys-file", "latin1.txt"},
       "zentra: latin1.txt: key script, position 2: the bytes are not UTF-8 text\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = test_support::runBuilt(c.program, c.arguments, options_);
    expectError(c, run);
    // Refused while the command line is read: the status of every usage mistake.
    if (c.error.ends_with(empty)) {
      EXPECT_EQ(run.status, platform::kUsageStatus) << c.what;
    }
  }
}

// The counterpart of the refusals: show and the plain design, which fail above when their output
// cannot be written, end with 0 and a silent stderr when it can. The `error` field is empty here
// and not looked at.
TEST_F(CommandLine, WrittenOutputAndHeadlessRunsSucceed) {
  const Case cases[] = {
      {"show", "zentra", {"show", "XFILES/TWOWAY.MOD"}, ""},
      {"design", "vantorex", design({}), ""},
      {"zentra headless", "zentra", {"--keys", "e", "--dump", "page.txt"}, ""},
      {"vantorex headless", "vantorex", {"--keys", "x"}, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = test_support::runBuilt(c.program, c.arguments, options_);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
}

}  // namespace
