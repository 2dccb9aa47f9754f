// The export where the disk refuses it or the process is killed before its rename: the earlier
// PASSIVE.TMP stays whole and the next start finds no temporary file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "designer/export_design.h"
#include "designer/two_way.h"
#include "platform/session.h"
#include "tests/designer/designer_session.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

namespace fs = std::filesystem;
using test_support::FaultyFolder;
using test_support::FolderFault;
using test_support::KillOutcome;

// Text that no real export would produce, so a comparison tells at once whether the file was
// replaced.
const std::string kEarlier = "an earlier export, whole\r\n";

// A solved two-way design, ready to export. The order matters: startNewDesign resets the driver
// count and the slots, so it comes before the entries, and designTwoWay comes last because it
// works from them. Slots 1 and 2 get a blank description of 52 spaces.
DesignModel aDesign() {
  DesignModel design;
  startNewDesign(design);
  design.driverCount = 2;
  design.order = 2;
  design.crossoverFrequencyHz = 2000;
  design.lpImpedance = design.hpImpedance = 8;
  for (int i = 1; i <= 2; ++i) {
    design.drivers[i].description = std::string(52, ' ');
    design.drivers[i].polarity = "N";
  }
  designTwoWay(design);
  return design;
}

TEST(ExportFaults, AFaultyXfilesKeepsTheEarlierExport) {
  struct Case {
    const char* what;
    FolderFault fault;
    // Any one of these may end the message, since a read-only folder is refused with a different
    // reason depending on how it was made so and who runs the test.
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"read-only", FolderFault::kReadOnly, {"Permission denied", "Read-only file system"}},
      {"full", FolderFault::kFull, {"No space left on device"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    fs::create_directory(dir.path() / "XFILES");
    dir.write("XFILES/PASSIVE.TMP", kEarlier);
    // The earlier export has to be written before the fault is set, as the folder takes no writes
    // afterwards. Being declared after dir, the fault is also lifted before the temporary
    // directory is removed.
    FaultyFolder folder(dir.path() / "XFILES", c.fault);
    // Where the machine cannot produce this fault, the case is skipped with a note and does not
    // fail.
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << c.what << "): " << folder.unavailable() << "\n";
      continue;
    }
    {
      // exportDesign takes no path and writes to XFILES under the current directory, so the test
      // moves there for this block only.
      test_support::InDirectory in(dir.path());
      const platform::Status exported = exportDesign(aDesign());
      ASSERT_FALSE(exported.ok());
      bool named = false;
      for (const std::string& reason : c.reasons)
        named = named || exported.error().ends_with("(" + reason + ")");
      // The start and the end of the message are fixed, but the verb after "cannot" is left open:
      // a read-only folder fails on create, a full one on write.
      EXPECT_TRUE(named && exported.error().starts_with("XFILES\\PASSIVE.TMP: cannot "))
          << exported.error();
    }
    // The shell's export says so on stderr and in its status.
    const auto run = test_support::runBuilt(
        "vantorex",
        {"design", "--ways", "2", "--order", "2", "--frequency", "2000", "--impedance", "8,8",
         "--export", "XFILES/PASSIVE.TMP", "--tables", ZENTRA_SOURCE_DIR "/share"},
        {.directory = dir.path()});
    // Status 1 is a failure while working; a refused option gives 2. The path appears with the
    // slash typed on the command line, whereas the in-process export names it with a backslash.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("vantorex design: XFILES/PASSIVE.TMP: cannot ")) << run.err;
    EXPECT_EQ(dir.read("XFILES/PASSIVE.TMP"), kEarlier);
    // A failed export must also clear away its own temporary file.
    EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"), std::vector<std::string>{});
  }
}

TEST(ExportFaults, AnExportKilledBeforeItsRenameIsSweptAtTheNextStart) {
  test_support::TempDir dir;
  fs::create_directory(dir.path() / "XFILES");
  dir.write("XFILES/PASSIVE.TMP", kEarlier);
  {
    test_support::InDirectory in(dir.path());
    // Any other outcome would mean that the export finished or failed by itself, and the checks
    // below would prove nothing about a kill.
    ASSERT_EQ(test_support::killBeforeRename([] { (void)exportDesign(aDesign()); }),
              KillOutcome::kKilledBeforeRename);
  }
  EXPECT_EQ(dir.read("XFILES/PASSIVE.TMP"), kEarlier);
  // The killed export must leave exactly one temporary file, or the sweep tested next would have
  // nothing to remove.
  ASSERT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES").size(), 1u);
  // The leftover is made to look old before the next run, so this test says nothing about how a
  // fresh one is treated.
  test_support::ageReplaceTemporaries(dir.path() / "XFILES");

  // The next export into the folder (a new process, as the next start is) sweeps first.
  const auto run = test_support::runBuilt(
      "vantorex",
      {"design", "--ways", "2", "--order", "2", "--frequency", "2000", "--impedance", "8,8",
       "--export", "XFILES/PASSIVE.TMP", "--tables", ZENTRA_SOURCE_DIR "/share"},
      {.directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"), std::vector<std::string>{});
  // The new export has gone through as well, so sweeping does not get in the way of the
  // replacement.
  EXPECT_NE(dir.read("XFILES/PASSIVE.TMP"), kEarlier);
}

// The menu's S on the real disk: the window says why, and the design is kept.
TEST(ExportFaults, TheMenusSaveOnAFaultyXfilesSaysWhyAndKeepsTheDesign) {
  for (FolderFault fault : {FolderFault::kReadOnly, FolderFault::kFull}) {
    const char* what = fault == FolderFault::kFull ? "full" : "read-only";
    SCOPED_TRACE(what);
    DesignerSession session;
    fs::create_directory(session.dir().path() / "XFILES");
    session.dir().write("XFILES/PASSIVE.TMP", kEarlier);
    FaultyFolder folder(session.dir().path() / "XFILES", fault);
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << what << "): " << folder.unavailable() << "\n";
      continue;
    }
    // The keys create a two-way design, keep both drivers' entries, give 3, 3000 and two
    // impedances of 8, and then save. No E follows, so run returns false with the error window
    // still on the page.
    EXPECT_FALSE(session.run("c2" + keepDrivers(2) + "3{Enter}3000{Enter}8{Enter}8{Enter}s"));
    // The window's two lines, read inside its frame and joined again.
    std::istringstream dump(platform::textDump(session.page()));
    std::string message;
    bool inWindow = false;
    // Reading stops once the message holds a closing parenthesis, which ends the system's reason.
    for (std::string row; std::getline(dump, row) && message.find(')') == std::string::npos;) {
      inWindow = inWindow || row.find("The design was not saved") != std::string::npos;
      // The frame's vertical bar takes three bytes in UTF-8, hence the 3 added after the left bar
      // and taken off the length. A row with no bar, or with just one, is passed over.
      const std::size_t from = row.find("\u2502"), to = row.rfind("\u2502");
      if (!inWindow || from == std::string::npos || to <= from) continue;
      std::string line = row.substr(from + 3, to - from - 3);
      // On a blank row the search finds nothing and the erase empties the line; the next one then
      // starts at npos + 1, which is 0, and stays in range.
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      message += (message.empty() ? "" : " ") + line;
    }
    // On a full disk the file can still be created and the write fails; in a read-only folder
    // creation itself fails. Permission bits do not stop root, so for root the refusal comes from
    // a read-only file system.
    EXPECT_EQ(message, std::string("The design was not saved: XFILES\\PASSIVE.TMP: cannot ") +
                           (fault == FolderFault::kFull ? "write (No space left on device)"
                            : ::geteuid() == 0          ? "create (Read-only file system)"
                                                        : "create (Permission denied)"));
    EXPECT_EQ(session.designer.model.modelExists, 1);
    EXPECT_EQ(session.designer.model.crossoverFrequencyHz, 3000);
    EXPECT_EQ(session.dir().read("XFILES/PASSIVE.TMP"), kEarlier);
    EXPECT_EQ(test_support::replaceTemporaries(session.dir().path() / "XFILES"),
              std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace designer
