// The export where the disk refuses it or the process is killed before its rename: the earlier
// PASSIVE.TMP stays whole and the next start finds no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "designer/model/alignment_table.h"
#include "designer/model/export_design.h"
#include "designer/model/two_way.h"
#include "platform/session/session.h"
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

// The text that the tests plant as the old file. An export of these two-way designs begins with "
// 2 \r\n", so comparing the whole file with this tells whether it was replaced.
const std::string kEarlier = "an earlier export, whole\r\n";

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

// The lines of the save's window, read inside its frame and joined again; "" without one.
std::string saveWindowMessage(const DesignerSession& session) {
  std::istringstream dump(platform::textDump(session.page()));
  std::string message;
  bool inWindow = false;
  // The reason ends in a parenthesis, as in "cannot create (Permission denied)", so the first ')'
  // ends the reading and later rows of the page are not joined on.
  for (std::string row; std::getline(dump, row) && message.find(')') == std::string::npos;) {
    inWindow = inWindow || row.find("The design was not saved") != std::string::npos;
    // The frame's vertical bar takes three bytes in UTF-8, which the 3 below steps over. With bars
    // at bytes 0 and 20 the text is bytes 3 to 19, 17 in all. A row with a single bar gives to
    // equal to from and is skipped.
    const std::size_t from = row.find("\u2502"), to = row.rfind("\u2502");
    if (!inWindow || from == std::string::npos || to <= from) continue;
    std::string line = row.substr(from + 3, to - from - 3);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    message += (message.empty() ? "" : " ") + line;
  }
  return message;
}

// Tries two ways out on one folder, exportDesign and then the built program, and looks at the
// folder only after both. If either damages the old file or leaves a temporary one, the case
// fails.
TEST(ExportFaults, AFaultyXfilesKeepsTheEarlierExport) {
  struct Case {
    const char* what;
    FolderFault fault;
    // One of these is enough. A read-only folder refuses root and other users in different words,
    // so that case lists two.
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
    // Made after the earlier export is written, since the fault would refuse that write too.
    // Declared after dir, it is destroyed first, before the folder itself is removed.
    FaultyFolder folder(dir.path() / "XFILES", c.fault);
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << c.what << "): " << folder.unavailable() << "\n";
      continue;
    }
    {
      // exportDesign takes no folder and writes to XFILES in the working directory, so the test
      // moves there. The block ends before the program is run, which is given its directory by
      // itself.
      test_support::InDirectory in(dir.path());
      const platform::Status exported = exportDesign(aDesign(), platform::hostFiles());
      ASSERT_FALSE(exported.ok());
      bool named = false;
      // The system's words must close the message inside parentheses. The verb before them is left
      // open, as a full disk fails the write and a read-only folder the creation.
      for (const std::string& reason : c.reasons)
        named = named || exported.error().ends_with("(" + reason + ")");
      EXPECT_TRUE(named && exported.error().starts_with("XFILES\\PASSIVE.TMP: cannot "))
          << exported.error();
    }
    // The shell's export says so on stderr and in its status.
    const auto run = test_support::runBuilt(
        "vantorex",
        {"design", "--ways", "2", "--order", "2", "--frequency", "2000", "--impedance", "8,8",
         "--export", "XFILES/PASSIVE.TMP", "--tables", ZENTRA_SOURCE_DIR "/share"},
        {.directory = dir.path()});
    // Status 1 is a failed export. The message names the path as typed, with a forward slash,
    // where exportDesign writes XFILES\PASSIVE.TMP.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("vantorex design: XFILES/PASSIVE.TMP: cannot ")) << run.err;
    EXPECT_EQ(dir.read("XFILES/PASSIVE.TMP"), kEarlier);
    EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"), std::vector<std::string>{});
  }
}

TEST(ExportFaults, AnExportKilledBeforeItsRenameIsSweptAtTheNextStart) {
  test_support::TempDir dir;
  fs::create_directory(dir.path() / "XFILES");
  dir.write("XFILES/PASSIVE.TMP", kEarlier);
  {
    test_support::InDirectory in(dir.path());
    // The outcome is asserted because an export that finished, or died elsewhere, would leave a
    // different folder and the checks below would prove nothing.
    ASSERT_EQ(test_support::killBeforeRename(
                  [] { (void)exportDesign(aDesign(), platform::hostFiles()); }),
              KillOutcome::kKilledBeforeRename);
  }
  EXPECT_EQ(dir.read("XFILES/PASSIVE.TMP"), kEarlier);
  // Exactly one leftover must be there before the next run. Without it the empty list at the end
  // would hold even if nothing were swept.
  ASSERT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES").size(), 1u);
  test_support::ageReplaceTemporaries(dir.path() / "XFILES");

  // The next export into the folder (a new process, as the next start is) sweeps first.
  const auto run = test_support::runBuilt(
      "vantorex",
      {"design", "--ways", "2", "--order", "2", "--frequency", "2000", "--impedance", "8,8",
       "--export", "XFILES/PASSIVE.TMP", "--tables", ZENTRA_SOURCE_DIR "/share"},
      {.directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"), std::vector<std::string>{});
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
    // The keys make a design at 3000 Hz and the final s tries to save it. Finding 3000 in the
    // model below shows that the refused save left the design as entered.
    EXPECT_FALSE(session.run("c2" + keepDrivers(2) + "3{Enter}3000{Enter}8{Enter}8{Enter}s"));
    // The verb tells how far the save got: on a full disk a file can still be created and its
    // write fails, in a read-only folder the creation fails. A mode does not hold root back, so
    // root meets a read-only file system and other users the folder's mode.
    EXPECT_EQ(saveWindowMessage(session),
              std::string("The design was not saved: XFILES\\PASSIVE.TMP: cannot ") +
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

// Reads the bytes unchanged, so the "\r\n" of an export can be compared. A file that cannot be
// opened gives an empty string.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The menu window's text from the line that starts it, its lines joined by blanks.
std::string designWindowText(const platform::CellPage& page) {
  std::istringstream dump(platform::textDump(page));
  std::string message;
  bool inWindow = false;
  for (std::string row; std::getline(dump, row);) {
    inWindow = inWindow || row.find("The design was not saved") != std::string::npos;
    const std::size_t from = row.find("\u2502"), to = row.rfind("\u2502");
    if (!inWindow || from == std::string::npos || to <= from) continue;
    std::string line = row.substr(from + 3, to - from - 3);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    // Here the first blank row inside the frame ends the message, not the first ')' as in
    // saveWindowMessage. Without this stop the window's later rows would be joined on.
    if (line.empty()) break;
    message += (message.empty() ? "" : " ") + line;
  }
  return message;
}

// What may stand at XFILES\PASSIVE.TMP other than a file of XFILES, planted in `dir`.
struct Impostor {
  const char* what;
  std::function<void(const fs::path& dir)> plant;
  std::string reason;  // after "XFILES\PASSIVE.TMP: cannot "
};
const std::string kVictim = "someone else's file\n";

// The menu's S never writes where PASSIVE.TMP leads out of XFILES, nor creates through a
// dangling link, nor takes a device or a FIFO for the file; it says so, and keeps the design.
TEST(ExportFaults, TheMenusSaveWritesOnlyAFileOfXfiles) {
  const Impostor cases[] = {
      {"a link to a file outside XFILES",
       [](const fs::path& dir) {
         std::ofstream(dir / "VICTIM", std::ios::binary) << kVictim;
         fs::create_symlink(dir / "VICTIM", dir / "XFILES" / "PASSIVE.TMP");
       },
       "write (a symbolic link to a file outside its folder)"},
      {"a dangling link",
       [](const fs::path& dir) { fs::create_symlink("../MADE", dir / "XFILES" / "PASSIVE.TMP"); },
       "create (a symbolic link to a missing file)"},
      {"a link to /dev/null",
       [](const fs::path& dir) { fs::create_symlink("/dev/null", dir / "XFILES" / "PASSIVE.TMP"); },
       "write (a device, not a file)"},
      {"a FIFO",
       [](const fs::path& dir) { ::mkfifo((dir / "XFILES" / "PASSIVE.TMP").c_str(), 0600); },
       "write (a named pipe, not a file)"},
  };
  for (const Impostor& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole session runs inside the limit and returns its findings as one string: the window's
    // text, whether the design exists, and what happened to the files. No value comes back when
    // the time runs out.
    const auto shown = test_support::answerWithin(20, [&] {
      DesignerSession session;
      fs::create_directory(session.dir().path() / "XFILES");
      c.plant(session.dir().path());
      session.run("c2" + keepDrivers(2) + "3{Enter}3000{Enter}8{Enter}8{Enter}s");
      std::string answer = designWindowText(session.page());
      answer += session.designer.model.modelExists == 1 ? " | kept" : " | lost";
      if (fs::exists(session.dir().path() / "VICTIM"))
        answer += fileText(session.dir().path() / "VICTIM") == kVictim ? "" : ", victim written";
      if (fs::exists(session.dir().path() / "MADE")) answer += ", made through the link";
      return answer;
    });
    if (!shown) {
      ADD_FAILURE() << "the save waited for ever";
      continue;
    }
    EXPECT_EQ(*shown,
              "The design was not saved: XFILES\\PASSIVE.TMP: cannot " + c.reason + " | kept");
  }
}

// --export names an output, written where it leads as a shell would: a device in place, a FIFO
// while a process reads it and at once refused when none does, a link followed.
TEST(ExportFaults, TheShellsExportGoesWhereItsNameLeadsAndNeverWaits) {
  const std::vector<std::string> design = {"design",      "--ways", "2",           "--order", "2",
                                           "--frequency", "2000",   "--impedance", "8,8"};
  struct Case {
    const char* what;
    // Only the case that holds the pipe open for reading sets reader. Elsewhere it stays -1, which
    // later means that there is nothing to read or close.
    std::function<void(const fs::path& dir, int& reader)> plant;
    std::string target;
    std::string answer;  // the status and stderr
    std::string filled;  // the file that holds the export afterwards; "" none
  };
  // An answer of "0 " is status 0, a blank and an empty stderr. The last name is 246 + 4 = 250
  // bytes, five short of the usual limit of 255, so a temporary name made by adding more than five
  // bytes to it would be refused.
  const Case cases[] = {
      {"a FIFO without a reader",
       [](const fs::path& dir, int&) { ::mkfifo((dir / "PIPE").c_str(), 0600); }, "PIPE",
       "1 vantorex design: PIPE: cannot open (no process reads the pipe)\n", ""},
      {"a FIFO with a reader",
       [](const fs::path& dir, int& reader) {
         ::mkfifo((dir / "PIPE").c_str(), 0600);
         // O_NONBLOCK lets this open return although nothing writes yet. A plain open for reading
         // would wait for a writer, and the program would never be started.
         reader = ::open((dir / "PIPE").c_str(), O_RDONLY | O_NONBLOCK);
       },
       "PIPE", "0 ", ""},
      {"/dev/null", [](const fs::path&, int&) {}, "/dev/null", "0 ", ""},
      {"a link to a file in another folder",
       [](const fs::path& dir, int&) {
         fs::create_directory(dir / "elsewhere");
         std::ofstream(dir / "elsewhere" / "OUT.MOD") << "old";
         fs::create_symlink("../elsewhere/OUT.MOD", dir / "XFILES" / "OUT.MOD");
       },
       "XFILES/OUT.MOD", "0 ", "elsewhere/OUT.MOD"},
      {"a name of 250 bytes", [](const fs::path&, int&) {}, std::string(246, 'e') + ".MOD", "0 ",
       std::string(246, 'e') + ".MOD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    fs::create_directory(dir.path() / "XFILES");
    int reader = -1;
    c.plant(dir.path(), reader);
    std::vector<std::string> arguments = design;
    arguments.insert(arguments.end(), {"--export", c.target});
    const auto answer = test_support::answerWithin(20, [&] {
      const auto run = test_support::runBuilt("vantorex", arguments, {.directory = dir.path()});
      return std::to_string(run.status) + " " + run.err;
    });
    std::string got;
    // Read after the run, when the export lies in the pipe's buffer. The descriptor is
    // non-blocking: read gives 0 once no writer is left and -1 if one remains with nothing to
    // give, and either ends the loop. Done before the timeout check, so the descriptor is closed
    // on that path too.
    if (reader >= 0) {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
      ::close(reader);
    }
    if (!answer) {
      ADD_FAILURE() << "the export waited for ever";
      continue;
    }
    EXPECT_EQ(*answer, c.answer);
    if (reader >= 0) {
      EXPECT_TRUE(got.starts_with(" 2 \r\n")) << got;
    }
    if (!c.filled.empty()) {
      EXPECT_TRUE(fileText(dir.path() / c.filled).starts_with(" 2 \r\n")) << c.filled;
    }
    // An export that renamed a new file over its target would, with root's rights, turn /dev/null
    // into a plain file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(test_support::replaceTemporaries(dir.path()), std::vector<std::string>{});
  }
}

// An alignment table is a file: a FIFO or a device in its place is refused at once, by the
// reader and by the shell's three-way design, naming the table.
TEST(ExportFaults, AnAlignmentTableIsNeverAPipeOrADevice) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& at)> plant;
    std::string reason;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); },
       "a named pipe, not a file"},
      {"a link to a FIFO",
       [](const fs::path& at) {
         ::mkfifo((at.string() + ".pipe").c_str(), 0600);
         // The target is a bare name beside the link, so it resolves in the same folder: FSGP.DTA
         // leads to FSGP.DTA.pipe.
         fs::create_symlink(at.filename().string() + ".pipe", at);
       },
       "a named pipe, not a file"},
      {"a link to /dev/null", [](const fs::path& at) { fs::create_symlink("/dev/null", at); },
       "a device, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    // The three tables are replaced alike, so no readable one of them is left in this folder for
    // the design to use.
    for (const char* table : {"TSGPP.DTA", "TSGPN.DTA", "FSGP.DTA"}) c.plant(dir.path() / table);
    const auto answer = test_support::answerWithin(20, [&] {
      test_support::InDirectory in(dir.path());
      auto row = lookUpAlignment(AlignmentTable::kFsgp, 2, ".", platform::hostFiles());
      const auto run =
          test_support::runBuilt("vantorex",
                                 {"design", "--ways", "3", "--order", "4", "--lower", "300",
                                  "--higher", "3000", "--impedance", "8,8,8", "--tables", "."},
                                 {.directory = dir.path()});
      return (row ? std::string("a row") : row.error()) + " | " + std::to_string(run.status) + " " +
             run.err;
    });
    if (!answer) {
      ADD_FAILURE() << "the table was waited for";
      continue;
    }
    EXPECT_EQ(*answer, "FSGP.DTA: cannot read (" + c.reason + ") | 1 vantorex design: " +
                           "FSGP.DTA: cannot read (" + c.reason + ")\n");
  }
}

}  // namespace
}  // namespace designer

namespace designer {
namespace {

// An XFILES that nobody may write (mode 0555) is still XFILES: the export is tried, and what the
// system says is what the user reads. Root writes through the mode; a read-only file system
// refuses root too.
TEST(ExportFaults, AnXfilesOfMode0555IsWrittenOrRefusedInTheSystemsWords) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    bool readOnlyFileSystem;
    std::string reason;  // "" when the export is written
  };
  // For root the first case expects a written export, hence the empty reason, and the second the
  // read-only file system. Another user is refused by the mode in both.
  const Case cases[] = {
      {"mode 0555", false, root ? "" : "cannot create (Permission denied)"},
      {"mode 0555 on a read-only file system", true,
       root ? "cannot create (Read-only file system)" : "cannot create (Permission denied)"},
  };
  const fs::perms mode0555 = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  for (const Case& c : cases) {
    for (bool menu : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (menu ? ", the menu's S" : ", exportDesign"));
      DesignerSession session;
      const fs::path xfiles = session.dir().path() / "XFILES";
      fs::create_directory(xfiles);
      session.dir().write("XFILES/PASSIVE.TMP", kEarlier);
      std::optional<FaultyFolder> folder;
      if (c.readOnlyFileSystem) {
        folder.emplace(xfiles, FolderFault::kReadOnly);
        if (!folder->unavailable().empty()) {
          std::cout << "skipped (" << c.what << "): " << folder->unavailable() << "\n";
          continue;
        }
        // Root's read-only tmpfs is mounted 0755: made 0555 for the while it is writable.
        if (root &&
            (::mount(nullptr, xfiles.c_str(), nullptr, MS_REMOUNT, nullptr) != 0 ||
             ::chmod(xfiles.c_str(), 0555) != 0 ||
             ::mount(nullptr, xfiles.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
          std::cout << "skipped (" << c.what << "): cannot remount the tmpfs\n";
          continue;
        }
      } else {
        fs::permissions(xfiles, mode0555);
      }
      // Checks the set-up before an export is tried. For a user other than root FaultyFolder
      // leaves the folder at mode 0500, so that is expected there; the other combinations have
      // 0555.
      ASSERT_EQ(
          fs::status(xfiles).permissions() & fs::perms::all,
          c.readOnlyFileSystem && !root ? fs::perms::owner_read | fs::perms::owner_exec : mode0555);
      const DesignModel design = aDesign();
      std::string said;
      if (menu) {
        session.run("s", [&design](Designer& designer) { designer.model = design; });
        said = saveWindowMessage(session);
        EXPECT_EQ(said.empty(), c.reason.empty()) << said;
        if (!c.reason.empty()) {
          EXPECT_EQ(said, "The design was not saved: XFILES\\PASSIVE.TMP: " + c.reason);
        }
        EXPECT_EQ(session.designer.model.crossoverFrequencyHz, 2000);
      } else {
        // No InDirectory here: the call relies on the session having made its folder the working
        // directory.
        const platform::Status exported = exportDesign(design, platform::hostFiles());
        EXPECT_EQ(exported.ok(), c.reason.empty());
        if (!exported.ok()) {
          EXPECT_EQ(exported.error(), "XFILES\\PASSIVE.TMP: " + c.reason);
        }
      }
      EXPECT_EQ(session.dir().read("XFILES/PASSIVE.TMP"),
                c.reason.empty() ? exportText(design) : kEarlier);
      EXPECT_EQ(test_support::replaceTemporaries(xfiles), std::vector<std::string>{});
      // The fault has to go first, as permissions cannot be changed on a read-only file system.
      // The owner's rights are then added back so that the file in XFILES can be deleted with the
      // folder.
      folder.reset();
      fs::permissions(xfiles, fs::perms::owner_all, fs::perm_options::add);
    }
  }
}

}  // namespace
}  // namespace designer
