// Where the programs work when started from the shell: the folder named, the current one when it
// holds XFILES, else the user's own, made from the installed share on first use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {
namespace fs = std::filesystem;

const fs::path kShare = fs::path(ZENTRA_SOURCE_DIR) / "share";

std::string repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// A folder for each place a workspace can be: cwd (XFILES with OWN.MOD when asked), ws (XFILES
// with WS.MOD), an empty home, and a plain file where a home cannot be made.
struct Places {
  test_support::TempDir root;
  fs::path cwd = root.path() / "cwd";
  fs::path ws = root.path() / "ws";
  fs::path home = root.path() / "home";
  explicit Places(bool cwdHoldsXfiles) {
    fs::create_directories(cwd);
    fs::create_directories(home);
    fs::create_directories(ws / "XFILES");
    root.write("ws/XFILES/WS.MOD", " 0 \r\n");
    root.write("file", "");
    if (cwdHoldsXfiles) {
      fs::create_directories(cwd / "XFILES");
      root.write("cwd/XFILES/OWN.MOD", " 0 \r\n");
    }
  }
};

TEST(Workspace, TheProgramsWorkInTheWorkspaceAUserExpects) {
  struct Case {
    const char* name;
    const char* program;
    bool cwdHoldsXfiles;
    bool option;           // --workspace ws
    std::string variable;  // ZENTRA_WORKSPACE: "ws" for the folder
    std::string xdg;       // "xdg": XDG_DATA_HOME=<root>/xdg; "": unset
    bool homeIsAFile;      // HOME cannot hold a workspace
    int status;
    std::string listed;     // a name the L list shows; empty: not a zentra case
    std::string workspace;  // the workspace named on stderr, under the root; empty: none
    bool created;           // the stderr line says it was made from the share
  };
  const Case cases[] = {
      {"current directory with XFILES", "zentra", true, false, "", "", false, 0, "OWN.MOD", "",
       false},
      {"--workspace over XFILES here", "zentra", true, true, "", "", false, 0, "WS.MOD", "ws",
       false},
      {"ZENTRA_WORKSPACE over XFILES here", "zentra", true, false, "ws", "", false, 0, "WS.MOD",
       "ws", false},
      {"--workspace over ZENTRA_WORKSPACE", "zentra", false, true, "home", "", false, 0, "WS.MOD",
       "ws", false},
      {"ZENTRA_WORKSPACE without XFILES", "zentra", false, false, "home", "", false, 0, "", "home",
       false},
      {"XDG_DATA_HOME", "zentra", false, false, "", "xdg", false, 0, "FULLRNG.MOD", "xdg/zentra",
       true},
      {"HOME without XDG_DATA_HOME", "zentra", false, false, "", "", false, 0, "THREEWAY.MOD",
       "home/.local/share/zentra", true},
      {"a home that cannot hold it", "zentra", false, false, "", "", true, 1, "", "", false},
      {"vantorex alone", "vantorex", false, false, "", "", false, 0, "", "home/.local/share/zentra",
       true},
  };
  for (const Case& c : cases) {
    Places places(c.cwdHoldsXfiles);
    const fs::path& root = places.root.path();
    const fs::path home = c.homeIsAFile ? root / "file" : places.home;
    std::vector<std::pair<std::string, std::string>> environment = {
        {"HOME", home.string()},
        {"XDG_DATA_HOME", c.xdg.empty() ? "" : (root / c.xdg).string()},
        {"ZENTRA_WORKSPACE", c.variable.empty() ? "" : (root / c.variable).string()}};
    std::vector<std::string> arguments = {"--keys", c.listed.empty() ? "x" : "l", "--dump",
                                          "page.txt"};
    if (c.option) arguments.insert(arguments.end(), {"--workspace", places.ws.string()});
    const auto run = test_support::runBuilt(c.program, arguments,
                                            {.directory = places.cwd, .environment = environment});
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    const std::string name = c.program;
    if (c.status != 0) {
      const std::string expected =
          name + ": cannot create the workspace " + (home / ".local/share/zentra").string() + ": ";
      EXPECT_EQ(run.err.rfind(expected, 0), 0u) << c.name << ": " << run.err;
      EXPECT_FALSE(fs::exists(places.cwd / "page.txt")) << c.name;
      continue;
    }
    std::string line;
    if (!c.workspace.empty())
      line = name + ": using the workspace " + (root / c.workspace).string() +
             (c.created ? " (created from " + kShare.string() + ")" : "") + "\n";
    EXPECT_EQ(run.err, line) << c.name;
    // The dump goes where the shell named it, not into the workspace.
    ASSERT_TRUE(fs::exists(places.cwd / "page.txt")) << c.name;
    if (!c.listed.empty())
      EXPECT_NE(places.root.read("cwd/page.txt").find(c.listed), std::string::npos) << c.name;
    if (!c.workspace.empty())
      EXPECT_TRUE(fs::is_directory(root / c.workspace / "XFILES")) << c.name;
    if (c.created)
      for (const char* file : {"PASNET.BAT", "TSGPP.DTA", "XFILES/TWOWAY.MOD"})
        EXPECT_TRUE(fs::exists(root / c.workspace / file)) << c.name << " " << file;
    // Nothing is made in a home the choice did not go to.
    if (c.workspace.rfind("home", 0) != 0) EXPECT_TRUE(fs::is_empty(places.home)) << c.name;
  }
}

TEST(Workspace, ASaveGoesIntoTheUsersOwnAndTheNextStartKeepsItAsItIs) {
  Places places(false);
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"HOME", places.home.string()}, {"XDG_DATA_HOME", ""}, {"ZENTRA_WORKSPACE", ""}};
  const fs::path workspace = places.home / ".local/share/zentra";
  const std::string newModel =
      "m2Woofer{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}N{Enter}"
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Tweeter{Enter}{Enter}"
      "{Enter}{Enter}Y{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
      "{Enter}{Enter}";
  const std::string save =
      "smine.mod" + repeat("{Del}", 6) + "{Enter}Mine" + repeat("{Del}", 23) + "{Enter}";
  const auto first = test_support::runBuilt("zentra", {"--keys", newModel + save},
                                            {.directory = places.cwd, .environment = environment});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(fs::exists(workspace / "XFILES/MINE.MOD")) << first.err;

  // The user changes a sample and removes another: a second start copies nothing back.
  places.root.write("home/.local/share/zentra/XFILES/FULLRNG.MOD", " 0 \r\n");
  fs::remove(workspace / "XFILES/TWOWAY.MOD");
  const auto second = test_support::runBuilt("zentra", {"--keys", "l", "--dump", "page.txt"},
                                             {.directory = places.cwd, .environment = environment});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "zentra: using the workspace " + workspace.string() + "\n");
  EXPECT_EQ(places.root.read("home/.local/share/zentra/XFILES/FULLRNG.MOD"), " 0 \r\n");
  EXPECT_FALSE(fs::exists(workspace / "XFILES/TWOWAY.MOD"));
  const std::string page = places.root.read("cwd/page.txt");
  EXPECT_NE(page.find("MINE.MOD"), std::string::npos) << page;
  EXPECT_EQ(page.find("TWOWAY.MOD"), std::string::npos) << page;
}

// The shell's commands take their paths as given: they enter no workspace and make none.
TEST(Workspace, TheHeadlessCommandsStayWhereTheShellIs) {
  Places places(false);
  const std::string model = (kShare / "XFILES" / "TWOWAY.MOD").string();
  const struct {
    const char* program;
    std::vector<std::string> arguments;
  } cases[] = {
      {"zentra", {"show", model}},
      {"zentra", {"response", model, "--format", "csv"}},
      {"vantorex",
       {"design", "--ways", "3", "--order", "3", "--lower", "300", "--higher", "3060",
        "--impedance", "8,8,8", "--export", "OUT.MOD"}},
  };
  for (const auto& c : cases) {
    const auto run = test_support::runBuilt(
        c.program, c.arguments,
        {.directory = places.cwd,
         .environment = {
             {"HOME", places.home.string()}, {"XDG_DATA_HOME", ""}, {"ZENTRA_WORKSPACE", ""}}});
    EXPECT_EQ(run.status, 0) << c.arguments[0] << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.arguments[0];
    EXPECT_TRUE(fs::is_empty(places.home)) << c.arguments[0];
  }
  EXPECT_TRUE(fs::exists(places.cwd / "OUT.MOD"));
}

// VANTOREX reads the alignment tables of its workspace, else those of the installation.
TEST(Workspace, VantorexFindsTheTablesInTheWorkspaceElseInTheInstallation) {
  // Order 3, 300 and 3060 Hz; the V screen shows the higher frequency the table gave.
  const std::string keys =
      "c3" + repeat("{Enter}", 6) + "3{Enter}300{Enter}3060{Enter}8{Enter}8{Enter}8{Enter}v";
  std::ifstream rows(kShare / "TSGPP.DTA");
  std::string own, row;
  while (std::getline(rows, row))
    if (std::strtod(row.c_str(), nullptr) >= 15) own += row + "\n";
  const struct {
    const char* name;
    std::string table;  // TSGPP.DTA in the workspace; empty: none
    const char* higher;
  } cases[] = {
      {"the installation's", "", "  3150 Hz"},
      {"the workspace's own, its first row 15", own, "  4500 Hz"},
  };
  for (const auto& c : cases) {
    Places places(false);
    if (!c.table.empty()) places.root.write("ws/TSGPP.DTA", c.table);
    const auto run = test_support::runBuilt(
        "vantorex", {"--workspace", places.ws.string(), "--keys", keys, "--dump", "page.txt"},
        {.directory = places.cwd});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    const std::string page = places.root.read("cwd/page.txt");
    EXPECT_NE(page.find(c.higher), std::string::npos) << c.name << "\n" << page;
  }
}

}  // namespace
}  // namespace modeler
