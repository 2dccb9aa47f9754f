// The installed programs as a new user meets them: started from an empty directory with an
// empty home and a bare environment, with nothing of the source or build tree in reach. The
// installed tree is the one tests/install/install_test.sh puts into a DESTDIR; it names it in
// ZENTRA_INSTALLED_ROOT (the folder that holds usr/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

fs::path installedRoot() {
  const char* root = std::getenv("ZENTRA_INSTALLED_ROOT");
  return root == nullptr ? fs::path() : fs::path(root);
}
fs::path installedProgram(const std::string& name) {
  return installedRoot() / "usr/bin" / name;
}
fs::path installedShare() {
  return installedRoot() / "usr/share/zentra";
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeWhole(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(installedRoot().empty())
        << "ZENTRA_INSTALLED_ROOT is not set: tests/install/install_test.sh runs this program";
    ASSERT_TRUE(fs::exists(installedProgram("zentra"))) << installedRoot();
  }
};

// A fresh place for each case: an empty current directory, an empty home, and room beside them
// for a workspace named by the case.
struct Place {
  test_support::TempDir root;
  fs::path cwd = root.path() / "cwd";
  fs::path home = root.path() / "home";
  Place() {
    fs::create_directories(cwd);
    fs::create_directories(home);
  }
  // "<root>" in a case's text stands for this place's folder.
  std::string expand(std::string text) const {
    for (std::size_t at; (at = text.find("<root>")) != std::string::npos;)
      text.replace(at, 6, root.path().string());
    for (std::size_t at; (at = text.find("<share>")) != std::string::npos;)
      text.replace(at, 7, installedShare().string());
    return text;
  }
};

// Runs an installed program with only HOME, PATH, LANG and the case's own variables set.
test_support::ProgramRun runInstalled(const Place& place, const fs::path& directory,
                                      const std::string& program,
                                      const std::vector<std::string>& variables,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"-i", "HOME=" + place.home.string(), "PATH=/usr/bin:/bin",
                                      "LANG=C.UTF-8"};
  for (const std::string& variable : variables) command.push_back(place.expand(variable));
  command.push_back(installedProgram(program).string());
  for (const std::string& argument : arguments) command.push_back(place.expand(argument));
  return test_support::runProgram("/usr/bin/env", command, {.directory = directory});
}

// Every file below `folder`, as paths relative to it, sorted.
std::vector<std::string> filesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

// The three samples' browser over the dimmed menu (dark grey, ' '): the red frame (r), the shaded
// box (s) with its labels (l), the blue inside (b), the entries light grey on blue (n) with the
// first one highlighted (l). Nothing is loaded, so the menu has six rows and no "Model currently
// loaded" line.
const test_support::ScreenGolden kSampleBrowser = {
    .text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                                                                              │
│                                                                              │
│                        A Loudspeaker Modeling Program                        │
│                                                                              │
│                    Drivers, crossovers and their response                    │
│                                                                              │
│  ┌────────────────────────────────────────────────────────────────────────┐  │
│  │▒▒▒▌ Highlight the file to be loaded ▐▒▒▒▒▒▒▒▌  3 Models SORTED    ▐▒▒▒▒│  │
│  │▒                                                                      ▒│  │
│  │▒ FULLRNG.MOD                                                          ▒│  │
│  │▒ THREEWAY.MOD                                                         ▒│  │
│  │▒ TWOWAY.MOD                                                           ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒▒▒▌ Keys: ←↑↓→    <ENTER> to load highlit file    <ESC> to abort ▐▒▒▒▒▒│  │
│  └────────────────────────────────────────────────────────────────────────┘  │
│                                                                              │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
    .attributes = R"(







   rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
   rssslllllllllllllllllllllllllllllllllllssssssslllllllllllllllllllllllssssr
   rsbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsr
   rsbllllllllllllbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsr
   rsssllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllsssssr
   rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
)",
    .legend = {{' ', 0x08}, {'r', 0x04}, {'s', 0x71}, {'l', 0x70}, {'b', 0x11}, {'n', 0x17}}};

// The same browser over a workspace of the user's that holds one model, OWN.MOD.
const test_support::ScreenGolden kOwnBrowser = {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                                                                              │
│                                                                              │
│                        A Loudspeaker Modeling Program                        │
│                                                                              │
│                    Drivers, crossovers and their response                    │
│                                                                              │
│  ┌────────────────────────────────────────────────────────────────────────┐  │
│  │▒▒▒▌ Highlight the file to be loaded ▐▒▒▒▒▒▒▒▌  1 Models SORTED    ▐▒▒▒▒│  │
│  │▒                                                                      ▒│  │
│  │▒ OWN.MOD                                                              ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒                                                                      ▒│  │
│  │▒▒▒▌ Keys: ←↑↓→    <ENTER> to load highlit file    <ESC> to abort ▐▒▒▒▒▒│  │
│  └────────────────────────────────────────────────────────────────────────┘  │
│                                                                              │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
                                                .attributes = kSampleBrowser.attributes,
                                                .legend = kSampleBrowser.legend};

// The menu after a first save of a one-driver model as MINE.MOD: the response row with the
// loaded file in light red on black (r), the description typed at the foot (c). Blue (' '), yellow
// frame (y), white on red bars (t), white inner box (w), light cyan texts (c), key marks black on
// light grey (k), the hidden status area (h).
const test_support::ScreenGolden kSavedMenu = {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                                                                              │
│                                                                              │
│                        A Loudspeaker Modeling Program                        │
│                                                                              │
│                    Drivers, crossovers and their response                    │
│                                                                              │
│          ╒══════════════════════════════════════════════════════════╕        │
│          │   !  Clear everything           DR/ LOW / 11 - 40000     │        │
│          │                                                          │        │
│          │   L  Load model                 C  Crossover program     │        │
│          │                                                          │        │
│          │   S  Save model                 B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │   E  Exit to system             *  Delete file           │        │
│          │                                                          │        │
│          │   P  Printer setup              O  Options               │        │
│          │                                                          │        │
│          │   R  Response curve for    Model loaded: MINE.MOD        │        │
│          ╘══════════════════════════════════════════════════════════╛        │
│           A one-driver model saved by the installed ZENTRA in its workspace  │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
                                               .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
y                                                                              y
y                                                                              y
y                       yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                       y
y                                                                              y
y                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                    y
y                                                                              y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y          w ckkkccccccccccccccccccc       hhccchyyyyyccccccccccchhhh w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrcc w        y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y           ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc  y
y                                                                              y
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
                                               .legend = {{' ', 0x10},
                                                          {'y', 0x1E},
                                                          {'t', 0x4F},
                                                          {'w', 0x1F},
                                                          {'c', 0x1B},
                                                          {'k', 0x70},
                                                          {'h', 0x11},
                                                          {'r', 0x0C}}};

std::string repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// One driver (the count typed over the blank), Tab past its fields, then S: MINE.MOD typed over
// FILENAME.XXX with the rest deleted, and a description typed over the whole field (its last
// character ends one edit, Enter the next).
const std::string kDescription =
    "A one-driver model saved by the installed ZENTRA in its workspace";
const std::string kNewModelSaved =
    "m1{Tab}smine.mod" + repeat("{Del}", 4) + "{Enter}" + kDescription + "{Enter}";

// ZENTRA on a key script from the shell's folder: where it works, what it says on stderr, and
// the screen when the keys ran out.
TEST_F(Installed, ZentraWorksInTheWorkspaceAUserExpects) {
  enum class Folder { kEmpty, kHoldsXfiles };
  struct Case {
    const char* name;
    Folder cwd;
    std::vector<std::string> variables;  // beside HOME, PATH and LANG
    std::vector<std::string> options;    // before the key script
    std::string keys;
    const test_support::ScreenGolden* screen;
    std::string stderrText;  // "<root>" for the place, "<share>" for the installed share
    std::string workspace;   // where the models are, under the place's folder
    std::string saved;       // a model file the keys save in it; empty: none
  };
  const std::string seeded = " (created from <share>)";
  const Case cases[] = {
      {"the XDG default, made and seeded",
       Folder::kEmpty,
       {},
       {},
       "l",
       &kSampleBrowser,
       "zentra: using the workspace <root>/home/.local/share/zentra" + seeded + "\n",
       "home/.local/share/zentra",
       ""},
      {"XDG_DATA_HOME",
       Folder::kEmpty,
       {"XDG_DATA_HOME=<root>/data"},
       {},
       "l",
       &kSampleBrowser,
       "zentra: using the workspace <root>/data/zentra" + seeded + "\n",
       "data/zentra",
       ""},
      {"ZENTRA_WORKSPACE",
       Folder::kEmpty,
       {"ZENTRA_WORKSPACE=<root>/own"},
       {},
       "l",
       &kOwnBrowser,
       "zentra: using the workspace <root>/own\n",
       "own",
       ""},
      {"--workspace over ZENTRA_WORKSPACE",
       Folder::kEmpty,
       {"ZENTRA_WORKSPACE=<root>/home"},
       {"--workspace", "<root>/own"},
       "l",
       &kOwnBrowser,
       "zentra: using the workspace <root>/own\n",
       "own",
       ""},
      {"a current directory holding XFILES",
       Folder::kHoldsXfiles,
       {},
       {},
       "l",
       &kOwnBrowser,
       "",
       "cwd",
       ""},
      {"S saves into the seeded workspace",
       Folder::kEmpty,
       {},
       {},
       kNewModelSaved,
       &kSavedMenu,
       "zentra: using the workspace <root>/home/.local/share/zentra" + seeded + "\n",
       "home/.local/share/zentra",
       "MINE.MOD"},
  };
  // What a workspace is seeded with: the share but its examples, which are read where they are.
  std::vector<std::string> shareFiles = filesBelow(installedShare());
  std::erase_if(shareFiles, [](const std::string& file) { return file.starts_with("examples/"); });
  for (const Case& c : cases) {
    Place place;
    const fs::path root = place.root.path();
    // A workspace of the user's own (and the current directory in its case) holds OWN.MOD.
    writeWhole(root / "own/XFILES/OWN.MOD", " 0 \r\n");
    if (c.cwd == Folder::kHoldsXfiles) writeWhole(place.cwd / "XFILES/OWN.MOD", " 0 \r\n");
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(),
                     {"--keys", c.keys, "--dump", "page.txt", "--dump-attrs", "attributes.txt"});
    const auto run = runInstalled(place, place.cwd, "zentra", c.variables, arguments);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, place.expand(c.stderrText)) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    // The dumps go where the shell named them, whichever folder the program worked in.
    EXPECT_TRUE(test_support::dumpMatches(readWhole(place.cwd / "page.txt"),
                                          readWhole(place.cwd / "attributes.txt"), *c.screen))
        << c.name;

    const fs::path workspace = root / c.workspace;
    if (c.stderrText.find(seeded) != std::string::npos) {
      // Seeded: every file of the share, as the share has it.
      std::vector<std::string> files = filesBelow(workspace);
      if (!c.saved.empty()) std::erase(files, "XFILES/" + c.saved);
      EXPECT_EQ(files, shareFiles) << c.name;
      for (const std::string& file : shareFiles)
        EXPECT_EQ(readWhole(workspace / file), readWhole(installedShare() / file))
            << c.name << ": " << file;
    }
    if (!c.saved.empty()) {
      // The model went into the workspace's XFILES: the driver count first, the description last.
      const std::string text = readWhole(workspace / "XFILES" / c.saved);
      EXPECT_TRUE(text.starts_with(" 1 \r\n") && text.ends_with("\n" + kDescription + "\r\n"))
          << c.name << ": " << text;
    }
    // Nothing appeared in the home unless the home held the workspace, and nothing in the
    // current directory but the dumps.
    if (c.workspace.rfind("home/", 0) != 0) {
      EXPECT_TRUE(fs::is_empty(place.home)) << c.name;
    }
    std::vector<std::string> expected = {"attributes.txt", "page.txt"};
    if (c.cwd == Folder::kHoldsXfiles) expected.push_back("XFILES/OWN.MOD");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(place.cwd), expected) << c.name;
  }
}

// "C" from an empty directory: the command processor runs the workspace's PASNET.BAT there,
// with the installed programs' folder first on PATH, so that its "vantorex" is the installed
// one. A stand-in command processor writes down what it was given and what it would start.
TEST_F(Installed, ZentraRunsTheWorkspacesBatchFileWithTheInstalledProgramsOnPath) {
  Place place;
  const fs::path record = place.root.path() / "record";
  writeWhole(place.root.path() / "comspec",
             "#!/bin/sh\n{ echo \"$1 $2\"; pwd; cat \"$2\"; command -v vantorex; } >" +
                 record.string() + "\n");
  fs::permissions(place.root.path() / "comspec", fs::perms::owner_all);
  const auto run =
      runInstalled(place, place.cwd, "zentra", {"COMSPEC=<root>/comspec"}, {"--keys", "ce"});
  EXPECT_EQ(run.status, 0) << run.err;
  const fs::path workspace = place.home / ".local/share/zentra";
  EXPECT_EQ(readWhole(record), "/C PASNET.BAT\n" + workspace.string() + "\n" +
                                   readWhole(installedShare() / "PASNET.BAT") +
                                   installedProgram("vantorex").string() + "\n");
}

// The alignment table's row that a design at this ratio takes: the first whose ratio is not
// below it, and the 59th when none is.
float tableRatio(const std::string& table, int valuesPerRow, float ratio) {
  std::istringstream numbers(table);
  std::vector<float> values;
  for (float value; numbers >> value;) values.push_back(value);
  float found = 0;
  for (std::size_t row = 0; row < 59 && (row + 1) * valuesPerRow <= values.size(); ++row) {
    found = values[row * valuesPerRow];
    if (found >= ratio) break;
  }
  return found;
}

// TSGPP.DTA of the share without its rows below 15, so that a design that reads it tells it apart.
std::string ownThirdOrderTable() {
  std::istringstream rows(readWhole(installedShare() / "TSGPP.DTA"));
  std::string own;
  for (std::string row; std::getline(rows, row);)
    if (std::strtod(row.c_str(), nullptr) >= 15) own += row + "\n";
  return own;
}

// The frequency picture "#####" of a whole number of Hz, right-aligned in five cells.
std::string frequencyPicture(float hz) {
  std::string digits = std::to_string(static_cast<int>(std::lround(hz)));
  return std::string(5 - digits.size(), ' ') + digits;
}

// VANTOREX on its own, designing a three-way of order 3 at 300 and 3060 Hz in APC: the parts
// view shows the higher frequency that the alignment table gave, so it tells which table was
// read.
TEST_F(Installed, VantorexReadsTheWorkspacesTablesElseTheInstalledOnes) {
  const std::string keys =
      "c3" + repeat("{Enter}", 6) + "3{Enter}300{Enter}3060{Enter}8{Enter}8{Enter}8{Enter}v";
  const std::string shared = readWhole(installedShare() / "TSGPP.DTA");
  const std::string own = ownThirdOrderTable();
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string ownTable;  // TSGPP.DTA written into <root>/own; empty: none there
    std::string table;     // the table the design must read
    std::string stderrText;
  };
  const Case cases[] = {
      {"the seeded XDG default, its copied tables",
       {},
       "",
       shared,
       "vantorex: using the workspace <root>/home/.local/share/zentra (created from <share>)\n"},
      {"a workspace without tables: the installed share's",
       {"--workspace", "<root>/own"},
       "",
       shared,
       "vantorex: using the workspace <root>/own\n"},
      {"a workspace with its own table",
       {"--workspace", "<root>/own"},
       own,
       own,
       "vantorex: using the workspace <root>/own\n"},
  };
  for (const Case& c : cases) {
    Place place;
    fs::create_directories(place.root.path() / "own");
    if (!c.ownTable.empty()) writeWhole(place.root.path() / "own/TSGPP.DTA", c.ownTable);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--keys", keys, "--dump", "page.txt"});
    const auto run = runInstalled(place, place.cwd, "vantorex", {}, arguments);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, place.expand(c.stderrText)) << c.name;
    // Rows 9 and 15 from column 3: the lower and the higher frequency as "##### Hz".
    const float ratio = 3060.0f / 300.0f;
    const std::string higher = frequencyPicture(300.0f * tableRatio(c.table, 4, ratio)) + " Hz";
    std::vector<std::string> rows;
    std::istringstream page(readWhole(place.cwd / "page.txt"));
    for (std::string row; std::getline(page, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 25u) << c.name;
    // The frame's "│" is three bytes of UTF-8; the rest of these cells are plain ASCII.
    EXPECT_EQ(rows[8].substr(3 + 1, 8), "  300 Hz") << c.name << "\n" << rows[8];
    EXPECT_EQ(rows[14].substr(3 + 1, 8), higher) << c.name << "\n" << rows[14];
  }
}

// The shell's commands take their paths as the shell gives them and need no workspace: from an
// empty directory they write only what they were asked to, and leave the home empty.
TEST_F(Installed, TheShellsCommandsWorkFromAnEmptyDirectory) {
  const std::string sample = (installedShare() / "XFILES/TWOWAY.MOD").string();
  const std::string examples = (installedShare() / "examples").string() + "/";
  // The model file ends with the drivers' descriptions and then the model's, a line each.
  std::vector<std::string> sampleLines;
  {
    std::istringstream text(readWhole(sample));
    for (std::string line; std::getline(text, line);)
      sampleLines.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
  }
  ASSERT_GE(sampleLines.size(), 3u);
  const std::vector<std::string> descriptions(sampleLines.end() - 3, sampleLines.end());
  const float ratio = 3060.0f / 300.0f;
  const auto higherLine = [&](const char* table, int valuesPerRow) {
    const float hz = 300.0f * tableRatio(readWhole(installedShare() / table), valuesPerRow, ratio);
    return "Higher frequency: " + std::to_string(std::lround(hz)) + " Hz";
  };

  // What a command wrote, beyond the texts it prints: the current directory and the output.
  using Check = std::function<void(const fs::path&, const std::string&)>;
  const Check startUpGrid = [](const fs::path&, const std::string& out) {
    // 24 points, from 11.52001 Hz times the step 2^(1/2) to the first at or above 40000 Hz, each
    // phase within -180..180 degrees; a header line first.
    std::istringstream table(out);
    std::string line;
    std::getline(table, line);
    int points = 0;
    double frequency = 11.52001;
    while (std::getline(table, line)) {
      ++points;
      frequency *= std::sqrt(2.0);
      int index = 0;
      double hz = 0, level = 0, phase = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf", &index, &hz, &level, &phase), 4)
          << line;
      EXPECT_EQ(index, points) << line;
      EXPECT_NEAR(hz, frequency, frequency * 1e-5) << line;
      EXPECT_TRUE(std::isfinite(level) && phase >= -180 && phase <= 180) << line;
    }
    EXPECT_EQ(points, 24);
    EXPECT_GE(frequency, 40000);
  };
  const Check vgaPng = [](const fs::path& cwd, const std::string&) {
    // The 640 x 350 screen that R draws on a VGA display.
    const std::string png = readWhole(cwd / "two.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\x02\x80\0\0\x01\x5E", 12));
  };
  const Check pclRaster = [](const fs::path& cwd, const std::string&) {
    // The 350 lines of the 16-colour plot, 80 bytes each, between the raster start at 150 dpi
    // and the raster end, and nothing else.
    const std::string pcl = readWhole(cwd / "two.pcl");
    ASSERT_EQ(pcl.size(), 12u + 350 * (6 + 80) + 4);
    EXPECT_EQ(pcl.substr(0, 12), "\x1B*t150R\x1B*r1A");
    int rows = 0;
    for (int line = 0; line < 350; ++line) rows += pcl.substr(12 + line * 86, 6) == "\x1B*b80W";
    EXPECT_EQ(rows, 350);
    EXPECT_EQ(pcl.substr(pcl.size() - 4), "\x1B*rB");
  };

  struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    std::string ownTable;             // TSGPP.DTA in the current directory; empty: none
    std::vector<std::string> output;  // texts standard output holds
    std::string file;                 // the file the command writes in the current directory
    Check check = {};
  };
  const std::vector<std::string> threeWay = {"design", "--ways",   "3",      "--lower",
                                             "300",    "--higher", "3060",   "--impedance",
                                             "8,8,8",  "--parts",  "--order"};
  const auto design = [&](const char* order) {
    std::vector<std::string> arguments = threeWay;
    arguments.push_back(order);
    return arguments;
  };
  const std::string own = ownThirdOrderTable();
  const Case cases[] = {
      {"zentra --version", "zentra", {"--version"}, "", {"zentra " ZENTRA_VERSION}, ""},
      {"zentra show", "zentra", {"show", sample}, "", descriptions, ""},
      {"zentra response",
       "zentra",
       {"response", sample, "--format", "csv"},
       "",
       {},
       "",
       startUpGrid},
      {"zentra plot", "zentra", {"plot", sample, "-o", "two.png"}, "", {}, "two.png", vgaPng},
      // The worked example, from the installed examples: the summed response with the woofer's
      // files, then the impedance the amplifier sees.
      {"zentra response with the examples",
       "zentra",
       {"response", sample, "--range", "20", "20000", "--frd", "1=" + examples + "woofer.frd",
        "--zma", "1=" + examples + "woofer.zma"},
       "",
       {"    1         28.28", "   20      20480.01"},
       ""},
      {"zentra impedance with the examples",
       "zentra",
       {"impedance", sample, "--range", "20", "20000", "--zma", "1=" + examples + "woofer.zma",
        "--zma", "2=" + examples + "tweeter.zma", "--plot", "two-z.svg"},
       "",
       {"system (all networks in parallel): minimum "},
       "two-z.svg"},
      {"zentra print -o",
       "zentra",
       {"print", sample, "--printer", "150", "-o", "two.pcl"},
       "",
       {},
       "two.pcl",
       pclRaster},
      {"vantorex order 3 from the installed share",
       "vantorex",
       design("3"),
       "",
       {higherLine("TSGPP.DTA", 4), " mH", " µF"},
       ""},
      {"vantorex order 4 from the installed share",
       "vantorex",
       design("4"),
       "",
       {higherLine("FSGP.DTA", 5), " mH", " µF"},
       ""},
      {"vantorex order 3 from the current directory's table",
       "vantorex",
       design("3"),
       own,
       {"Higher frequency: " + std::to_string(std::lround(300.0f * tableRatio(own, 4, ratio))) +
        " Hz"},
       ""},
  };
  for (const Case& c : cases) {
    Place place;
    if (!c.ownTable.empty()) writeWhole(place.cwd / "TSGPP.DTA", c.ownTable);
    const auto run = runInstalled(place, place.cwd, c.program, {}, c.arguments);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    for (const std::string& text : c.output)
      EXPECT_NE(run.out.find(text), std::string::npos) << c.name << ": no \"" << text << "\" in:\n"
                                                       << run.out;
    EXPECT_TRUE(fs::is_empty(place.home)) << c.name;
    std::vector<std::string> expected;
    if (!c.ownTable.empty()) expected.push_back("TSGPP.DTA");
    if (!c.file.empty()) expected.push_back(c.file);
    EXPECT_EQ(filesBelow(place.cwd), expected) << c.name;

    if (c.check) c.check(place.cwd, run.out);
  }
}

}  // namespace
