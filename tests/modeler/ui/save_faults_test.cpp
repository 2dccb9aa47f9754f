// Saving the model and keeping the printer settings where the disk refuses, or where the process
// is killed before its rename: the old file stays whole, the model and the settings stay in
// memory, the window says why, and the next start sweeps what a kill left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/model/model_file.h"
#include "modeler/ui/main_menu.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "platform/session/session.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using test_support::FaultyFolder;
using test_support::FolderFault;
using test_support::KillOutcome;

struct FaultCase {
  const char* what;
  FolderFault fault;
};
constexpr FaultCase kFaults[] = {{"read-only", FolderFault::kReadOnly},
                                 {"full", FolderFault::kFull}};

// The reason the system gives for each fault, by who runs the test.
bool namesTheFault(const std::string& message, FolderFault fault) {
  if (fault == FolderFault::kFull) return message.ends_with("(No space left on device)");
  return message.ends_with("(Permission denied)") || message.ends_with("(Read-only file system)");
}

std::string sampleModel() {
  std::ifstream in(fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / "TWOWAY.MOD",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A workspace with XFILES\TWOWAY.MOD, and that model loaded and changed in memory.
struct ChangedModel {
  ChangedModel() {
    fs::create_directory(dir.path() / "XFILES");
    dir.write("XFILES/TWOWAY.MOD", original);
    test_support::InDirectory in(dir.path());
    EXPECT_TRUE(loadModel(model, "XFILES\\TWOWAY.MOD", platform::hostFiles()));
    model.description = "Changed in memory";
    model.modified = true;
  }
  test_support::TempDir dir;
  const std::string original = sampleModel();
  SpeakerModel model;
};

TEST(SaveFaults, AFaultyXfilesKeepsTheOldFileAndTheModel) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    ChangedModel changed;
    FaultyFolder folder(changed.dir.path() / "XFILES", c.fault);
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << c.what << "): " << folder.unavailable() << "\n";
      continue;
    }
    test_support::InDirectory in(changed.dir.path());
    for (const char* name : {"XFILES\\TWOWAY.MOD", "XFILES\\NEW.MOD"}) {
      const platform::Status saved = saveModel(changed.model, name, platform::hostFiles());
      ASSERT_FALSE(saved.ok()) << name;
      EXPECT_TRUE(saved.error().starts_with(std::string(name) + ": cannot ") &&
                  namesTheFault(saved.error(), c.fault))
          << saved.error();
    }
    EXPECT_EQ(changed.dir.read("XFILES/TWOWAY.MOD"), changed.original);
    EXPECT_FALSE(fs::exists(changed.dir.path() / "XFILES" / "NEW.MOD"));
    EXPECT_EQ(test_support::replaceTemporaries(changed.dir.path() / "XFILES"),
              std::vector<std::string>{});
    EXPECT_EQ(changed.model.description, "Changed in memory");
    EXPECT_EQ(changed.model.filePath, "XFILES\\TWOWAY.MOD");
    EXPECT_TRUE(changed.model.modified);
  }
}

TEST(SaveFaults, ASaveKilledBeforeItsRenameIsSweptWhenZentraStarts) {
  ChangedModel changed;
  {
    test_support::InDirectory in(changed.dir.path());
    ASSERT_EQ(test_support::killBeforeRename([&] {
                (void)saveModel(changed.model, "XFILES\\TWOWAY.MOD", platform::hostFiles());
              }),
              KillOutcome::kKilledBeforeRename);
  }
  EXPECT_EQ(changed.dir.read("XFILES/TWOWAY.MOD"), changed.original);
  EXPECT_EQ(test_support::replaceTemporaries(changed.dir.path() / "XFILES").size(), 1u);
  test_support::ageReplaceTemporaries(changed.dir.path() / "XFILES");

  const auto next =
      test_support::runBuilt("zentra", {"--keys", "e"}, {.directory = changed.dir.path()});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(test_support::replaceTemporaries(changed.dir.path() / "XFILES"),
            std::vector<std::string>{});
  EXPECT_EQ(changed.dir.read("XFILES/TWOWAY.MOD"), changed.original);
}

// A modeler started in `dir` on scripted keys, run until it exits or the script is used up.
struct Session {
  explicit Session(const fs::path& dir) : in_(dir), screen_(backend_) {
    services_.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                           &platform::hostFiles());
  }
  void run(const std::string& keys, const std::function<void(Modeler&)>& prepare = {}) {
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    startModeler(modeler);
    if (prepare) prepare(modeler);
    try {
      runMainMenu(modeler);
    } catch (const platform::KeysExhausted&) {
    }
  }
  // Rows `first`..`last` of the text page.
  std::vector<std::string> rows(int first, int last) const {
    std::istringstream dump(platform::textDump(screen_.page()));
    std::vector<std::string> all, wanted;
    for (std::string line; std::getline(dump, line);) all.push_back(line);
    for (int row = first; row <= last; ++row) wanted.push_back(all.at(row - 1));
    return wanted;
  }

  test_support::InDirectory in_;
  platform::HeadlessBackend backend_;
  platform::Screen screen_;
  platform::Services services_;
  Modeler modeler{screen_, services_};
};

const std::string kKeptSettings = " 1            100\r\n";

// The workspace itself is the faulty folder: ZENTRAPR.INI lives beside XFILES.
TEST(PrinterSetupFaults, AFaultyWorkspaceShowsTheWindowAndKeepsTheSettingsForTheRun) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    fs::create_directory(dir.path() / "ws");
    dir.write("ws/ZENTRAPR.INI", kKeptSettings);
    FaultyFolder folder(dir.path() / "ws", c.fault);
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << c.what << "): " << folder.unavailable() << "\n";
      continue;
    }
    const std::string reason = c.fault == FolderFault::kFull ? "write (No space left on device)"
                               : ::geteuid() == 0            ? "create (Read-only file system)"
                                                             : "create (Permission denied)";
    const std::string second = "ZENTRAPR.INI: cannot " + reason;
    {
      Session shown(dir.path() / "ws");
      shown.run("p35");
      // The framed window over the menu, the menu's own frame at both ends of its rows.
      auto row = [](const std::string& text) {
        std::string padded = text;
        padded.resize(60, ' ');
        return "\u2502       \u2551 " + padded + " \u2551       \u2502";
      };
      std::string top = "\u2502       \u2554", bottom = "\u2502       \u255A";
      for (int i = 0; i < 62; ++i) top += "\u2550", bottom += "\u2550";
      top += "\u2557       \u2502";
      bottom += "\u255D       \u2502";
      std::vector<std::string> window = shown.rows(10, 15);
      EXPECT_EQ(window, (std::vector<std::string>{
                            top,
                            row("The printer settings are set for this run but were not kept:"),
                            row(second),
                            row(""),
                            row("Press any key to return."),
                            bottom,
                        }));
      EXPECT_EQ(shown.modeler.settings.printerPort, 3);
      EXPECT_EQ(shown.modeler.settings.printerKind, PrinterKind::kPcl150);
    }
    {
      // A key gives the menu back, with the settings of this run.
      Session after(dir.path() / "ws");
      after.run("p35x");
      EXPECT_EQ(after.rows(19, 19)[0].find("Printer is setup"), 22u) << after.rows(19, 19)[0];
      EXPECT_EQ(after.rows(11, 11)[0].find("were not kept"), std::string::npos);
    }
    EXPECT_EQ(dir.read("ws/ZENTRAPR.INI"), kKeptSettings);
    EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "ws"), std::vector<std::string>{});
  }
}

// ZENTRA itself, killed while it keeps the settings: the old file is read at the next start,
// which also sweeps the killed run's temporary file.
TEST(PrinterSetupFaults, ZentraKilledBeforeItsRenameKeepsTheOldSettings) {
  test_support::TempDir dir;
  dir.write("ZENTRAPR.INI", kKeptSettings);
  std::filesystem::create_directory(dir.path() / "XFILES");
  const std::string zentra = test_support::builtProgram("zentra").string();
  {
    test_support::InDirectory in(dir.path());
    ASSERT_EQ(test_support::killBeforeRename(
                  [&] { ::execl(zentra.c_str(), zentra.c_str(), "--keys", "p35", nullptr); }),
              KillOutcome::kKilledBeforeRename);
  }
  EXPECT_EQ(dir.read("ZENTRAPR.INI"), kKeptSettings);
  EXPECT_EQ(test_support::replaceTemporaries(dir.path()).size(), 1u);
  test_support::ageReplaceTemporaries(dir.path());

  const std::string dump = (dir.path() / "page.txt").string();
  const auto next =
      test_support::runBuilt("zentra", {"--keys", "", "--dump", dump}, {.directory = dir.path()});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(test_support::replaceTemporaries(dir.path()), std::vector<std::string>{});
  EXPECT_NE(dir.read("page.txt").find("Printer is setup"), std::string::npos);
  EXPECT_EQ(dir.read("ZENTRAPR.INI"), kKeptSettings);
}

// The menu's S on the real disk: the window says why, a key gives the menu back, and the model
// stays in memory as it was, still to be saved.
void loadChanged(Modeler& modeler) {
  EXPECT_TRUE(loadModel(modeler.model, "XFILES\\TWOWAY.MOD", platform::hostFiles()));
  modeler.model.description = "Changed in memory";
  modeler.model.modified = true;
  scanModelFiles(modeler);
}

TEST(SaveFaults, TheMenusSaveOnAFaultyXfilesShowsWhyAndKeepsTheModel) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    ChangedModel changed;
    FaultyFolder folder(changed.dir.path() / "XFILES", c.fault);
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << c.what << "): " << folder.unavailable() << "\n";
      continue;
    }
    const std::string reason = c.fault == FolderFault::kFull ? "write (No space left on device)"
                               : ::geteuid() == 0            ? "create (Read-only file system)"
                                                             : "create (Permission denied)";
    {
      Session shown(changed.dir.path());
      shown.run("s{Enter}y{Enter}", loadChanged);
      // The window's lines, read inside its frame and joined again.
      std::string message;
      for (const std::string& row : shown.rows(11, 12)) {
        const std::string bar = "\u2551";
        const std::size_t from = row.find(bar), to = row.rfind(bar);
        ASSERT_TRUE(from != std::string::npos && to > from) << row;
        std::string line = row.substr(from + bar.size(), to - from - bar.size());
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        message += (message.empty() ? "" : " ") + line;
      }
      EXPECT_EQ(message, "XFILES\\TWOWAY.MOD: cannot " + reason + ". The model is not saved.");
    }
    Session after(changed.dir.path());
    after.run("s{Enter}y{Enter}x", loadChanged);
    EXPECT_NE(after.rows(13, 13)[0].find("Save model"), std::string::npos) << "the menu again";
    EXPECT_EQ(after.rows(11, 11)[0].find("cannot"), std::string::npos);
    EXPECT_EQ(after.modeler.model.description, "Changed in memory");
    EXPECT_EQ(after.modeler.model.filePath, "XFILES\\TWOWAY.MOD");
    EXPECT_TRUE(after.modeler.model.modified);
    EXPECT_EQ(changed.dir.read("XFILES/TWOWAY.MOD"), changed.original);
    EXPECT_EQ(test_support::replaceTemporaries(changed.dir.path() / "XFILES"),
              std::vector<std::string>{});
  }
}

// The menu's delete in a read-only XFILES: the system's reason in the window, and after a key
// the model, its unsaved mark, its file and the file list all as they were.
TEST(DeleteFaults, ADeleteInAReadOnlyXfilesShowsWhyAndKeepsTheModel) {
  ChangedModel changed;
  FaultyFolder folder(changed.dir.path() / "XFILES", FolderFault::kReadOnly);
  if (!folder.unavailable().empty()) GTEST_SKIP() << folder.unavailable();
  const std::string reason = ::geteuid() == 0 ? "(Read-only file system)" : "(Permission denied)";
  {
    Session shown(changed.dir.path());
    shown.run("*y", loadChanged);
    std::string message;
    for (const std::string& row : shown.rows(11, 12)) {
      const std::string bar = "\u2551";
      const std::size_t from = row.find(bar), to = row.rfind(bar);
      ASSERT_TRUE(from != std::string::npos && to > from) << row;
      std::string line = row.substr(from + bar.size(), to - from - bar.size());
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      message += (message.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(message, "XFILES\\TWOWAY.MOD: cannot remove " + reason +
                           ". The model in memory is unchanged.");
  }
  Session after(changed.dir.path());
  after.run("*yx", loadChanged);
  EXPECT_NE(after.rows(17, 17)[0].find("Delete file"), std::string::npos) << "the menu again";
  EXPECT_EQ(after.modeler.model.description, "Changed in memory");
  EXPECT_EQ(after.modeler.model.filePath, "XFILES\\TWOWAY.MOD");
  EXPECT_TRUE(after.modeler.model.modified);
  EXPECT_EQ(after.modeler.files.count, 1);
  EXPECT_EQ(changed.dir.read("XFILES/TWOWAY.MOD"), changed.original);
}

TEST(SaveFaults, TheMenusSaveKilledBeforeItsRenameLeavesTheOldFile) {
  ChangedModel changed;
  ASSERT_EQ(test_support::killBeforeRename([&] {
              Session session(changed.dir.path());
              session.run("s{Enter}y{Enter}", loadChanged);
            }),
            KillOutcome::kKilledBeforeRename);
  EXPECT_EQ(changed.dir.read("XFILES/TWOWAY.MOD"), changed.original);
  const auto left = test_support::replaceTemporaries(changed.dir.path() / "XFILES");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(changed.dir.read("XFILES/" + left[0]).find("Changed in memory\r\n"), std::string::npos)
      << "the new text, whole";
  test_support::ageReplaceTemporaries(changed.dir.path() / "XFILES");

  // The next start's file list holds the model and nothing else; the temporary file is gone.
  const std::string dump = (changed.dir.path() / "page.txt").string();
  const auto next = test_support::runBuilt("zentra", {"--keys", "l", "--dump", dump},
                                           {.directory = changed.dir.path()});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(test_support::replaceTemporaries(changed.dir.path() / "XFILES"),
            std::vector<std::string>{});
  EXPECT_NE(changed.dir.read("page.txt").find("TWOWAY.MOD"), std::string::npos);
  EXPECT_EQ(changed.dir.read("page.txt").find(".tmp"), std::string::npos);
}

// The framed window's text, its lines read inside its double frame and joined by blanks.
std::string windowText(const std::vector<std::string>& rows) {
  const std::string bar = "\u2551";
  std::string text;
  for (const std::string& row : rows) {
    const std::size_t from = row.find(bar), to = row.rfind(bar);
    if (from == std::string::npos || to <= from) continue;
    std::string line = row.substr(from + bar.size(), to - from - bar.size());
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

// What may stand at a name where a model or the settings are kept, other than a file of its
// folder; each is planted at `at`, with `dir` to put a victim in.
struct Impostor {
  const char* what;
  std::function<void(const fs::path& dir, const fs::path& at)> plant;
  std::string reason;  // after "NAME: cannot "
};
const std::string kVictim = "someone else's file\n";
const std::vector<Impostor>& impostors() {
  static const std::vector<Impostor> all = {
      {"a link to a file outside its folder",
       [](const fs::path& dir, const fs::path& at) {
         std::ofstream(dir / "VICTIM", std::ios::binary) << kVictim;
         fs::create_symlink(dir / "VICTIM", at);
       },
       "write (a symbolic link to a file outside its folder)"},
      {"a dangling link",
       [](const fs::path& dir, const fs::path& at) { fs::create_symlink(dir / "MADE", at); },
       "create (a symbolic link to a missing file)"},
      {"a link to /dev/null",
       [](const fs::path&, const fs::path& at) { fs::create_symlink("/dev/null", at); },
       "write (a device, not a file)"},
      {"a FIFO", [](const fs::path&, const fs::path& at) { ::mkfifo(at.c_str(), 0600); },
       "write (a named pipe, not a file)"},
  };
  return all;
}

// Neither the victim outside nor a file where a dangling link points was touched.
void expectNothingWrittenOutside(const fs::path& dir) {
  std::ifstream in(dir / "VICTIM", std::ios::binary);
  if (in) {
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kVictim);
  }
  EXPECT_FALSE(fs::exists(dir / "MADE"));
}

// S over the loaded model's own name, where the file has become something else since it was
// listed: the window says why, and the model is still unsaved, so that E asks. Each session runs
// with a watchdog: a save that would wait for a FIFO's reader fails here instead of hanging.
TEST(SaveFaults, TheMenusSaveWritesOnlyAFileOfXfiles) {
  for (const Impostor& c : impostors()) {
    SCOPED_TRACE(c.what);
    ChangedModel changed;
    const fs::path dir = changed.dir.path();
    auto plantAfterTheScan = [&](Modeler& modeler) {
      fs::remove(dir / "XFILES" / "TWOWAY.MOD");
      changed.dir.write("XFILES/TWOWAY.MOD", changed.original);
      loadChanged(modeler);
      fs::remove(dir / "XFILES" / "TWOWAY.MOD");
      c.plant(dir, dir / "XFILES" / "TWOWAY.MOD");
    };
    const auto shown = test_support::answerWithin(20, [&] {
      std::string answer;
      {
        Session session(dir);
        session.run("s{Enter}y{Enter}", plantAfterTheScan);
        answer = windowText(session.rows(1, 25));
      }
      Session exiting(dir);
      exiting.run("s{Enter}y{Enter}xe", plantAfterTheScan);
      const std::string asked =
          windowText(exiting.rows(1, 25)).find("Exit without saving?") != std::string::npos
              ? "E asks"
              : "E does not ask";
      return answer + " | " + asked + (exiting.modeler.model.modified ? ", modified" : "");
    });
    if (!shown) {
      ADD_FAILURE() << "the save waited for ever";
      continue;
    }
    EXPECT_EQ(*shown, "XFILES\\TWOWAY.MOD: cannot " + c.reason +
                          ". The model is not saved. Press any key to return. | E asks, modified");
    expectNothingWrittenOutside(dir);
    EXPECT_EQ(test_support::replaceTemporaries(dir / "XFILES"), std::vector<std::string>{});
  }
}

// ZENTRAPR.INI as something else: the start reads no settings from it at once, and Printer
// setup keeps the settings for the run and says why they were not kept.
TEST(PrinterSetupFaults, ZentrapriniIsReadAndWrittenOnlyAsAFileOfTheWorkspace) {
  for (const Impostor& c : impostors()) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    fs::create_directory(dir.path() / "ws");
    c.plant(dir.path(), dir.path() / "ws" / "ZENTRAPR.INI");
    const auto shown = test_support::answerWithin(20, [&] {
      Session session(dir.path() / "ws");
      session.run("p35");
      return windowText(session.rows(1, 25)) + " | port " +
             std::to_string(session.modeler.settings.printerPort) + ", kind " +
             (session.modeler.settings.printerKind == PrinterKind::kPcl150 ? "150" : "other");
    });
    if (!shown) {
      ADD_FAILURE() << "the start or the setup waited for ever";
      continue;
    }
    EXPECT_EQ(*shown,
              "The printer settings are set for this run but were not kept: "
              "ZENTRAPR.INI: cannot " +
                  c.reason + " Press any key to return. | port 3, kind 150");
    expectNothingWrittenOutside(dir.path());
    EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "ws"), std::vector<std::string>{});
  }
}

// A listed model that has become a FIFO is refused at once by L, the model in memory kept.
TEST(SaveFaults, LoadingAListedModelThatBecameAFifoRefusesAtOnce) {
  for (const bool withWriter : {false, true}) {
    SCOPED_TRACE(withWriter ? "a writer holds it open" : "no writer");
    ChangedModel changed;
    const fs::path dir = changed.dir.path();
    fs::remove(dir / "XFILES" / "TWOWAY.MOD");
    std::ofstream(dir / "XFILES" / "A.MOD", std::ios::binary) << changed.original;
    int writer = -1;
    const auto shown = test_support::answerWithin(20, [&] {
      Session session(dir);
      session.run("ly{Enter}", [&](Modeler& modeler) {
        EXPECT_TRUE(loadModel(modeler.model, "XFILES\\A.MOD", platform::hostFiles()));
        modeler.model.modified = true;
        scanModelFiles(modeler);
        fs::remove(dir / "XFILES" / "A.MOD");
        ::mkfifo((dir / "XFILES" / "A.MOD").c_str(), 0600);
        if (withWriter) writer = ::open((dir / "XFILES" / "A.MOD").c_str(), O_RDWR);
      });
      return windowText(session.rows(1, 25)) + " | " +
             (session.modeler.model.modified ? "modified" : "not modified");
    });
    if (writer >= 0) ::close(writer);
    if (!shown) {
      ADD_FAILURE() << "the load waited for ever";
      continue;
    }
    EXPECT_EQ(*shown,
              "XFILES\\A.MOD: cannot read (a named pipe, not a file). The model in memory is "
              "unchanged. Press any key to return. | modified");
  }
}

// The headless commands: a model named on the command line is a file, never a pipe or a
// device; an output (-o) is written where it leads, to a device in place, to a FIFO only while
// a process reads it.
TEST(SaveFaults, TheCommandsReadModelsAsFilesAndWriteOutputsWhereTheyLead) {
  test_support::TempDir dir;
  fs::create_directory(dir.path() / "XFILES");
  dir.write("XFILES/TWOWAY.MOD", sampleModel());
  ::mkfifo((dir.path() / "PIPE").c_str(), 0600);
  fs::create_symlink("PIPE", dir.path() / "LINK.MOD");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string answer;  // the status and the first line on stderr
  };
  const Case cases[] = {
      {"show a FIFO", {"show", "PIPE"}, "1 zentra: PIPE: cannot read (a named pipe, not a file)"},
      {"show a link to a FIFO",
       {"show", "LINK.MOD"},
       "1 zentra: LINK.MOD: cannot read (a named pipe, not a file)"},
      {"show /dev/null",
       {"show", "/dev/null"},
       "1 zentra: /dev/null: cannot read (a device, not a file)"},
      {"the response of a FIFO",
       {"response", "PIPE"},
       "1 zentra: PIPE: cannot read (a named pipe, not a file)"},
      {"a plot to a FIFO without a reader",
       {"plot", "XFILES/TWOWAY.MOD", "-o", "PIPE"},
       "1 zentra: PIPE: cannot open (no process reads the pipe)"},
      {"a plot to /dev/null", {"plot", "XFILES/TWOWAY.MOD", "-o", "/dev/null"}, "0 "},
      {"a print to a FIFO without a reader",
       {"print", "XFILES/TWOWAY.MOD", "--printer", "dot", "-o", "PIPE"},
       "1 zentra: PIPE: cannot open (no process reads the pipe)"},
      {"a print to /dev/null",
       {"print", "XFILES/TWOWAY.MOD", "--printer", "dot", "-o", "/dev/null"},
       "0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = test_support::answerWithin(20, [&] {
      const auto run = test_support::runBuilt("zentra", c.arguments, {.directory = dir.path()});
      return std::to_string(run.status) + " " + run.err.substr(0, run.err.find('\n'));
    });
    if (!answer) {
      ADD_FAILURE() << "zentra waited for ever";
      continue;
    }
    EXPECT_EQ(*answer, c.answer);
    EXPECT_TRUE(fs::is_fifo(dir.path() / "PIPE"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

}  // namespace
}  // namespace modeler
