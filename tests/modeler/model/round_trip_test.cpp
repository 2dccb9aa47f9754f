// The round trip a user makes: a new two-driver model with its networks typed in, saved, cleared,
// loaded back and saved again, all through the program's own keys in a session run from the shell.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

std::string repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// Typed as a user types them: Caps Lock is on except in the descriptions, so the menu letters
// are lower case; a one-character field ends on its character, hence no Enter after the count.
const std::string kNewModel =
    "m2"
    "Woofer 8{Enter}40{Enter}0.5{Enter}3000{Enter}0.7{Enter}2{Enter}N{Enter}90{Enter}"
    "{Enter}{Enter}5{Enter}8{Enter}10{Enter}1.2{Enter}"
    "Tweeter 1{Enter}1500{Enter}0.5{Enter}{Enter}Y{Enter}92{Enter}1.5{Enter}{Enter}"
    "6{Enter}6{Enter}0.5{Enter}8{Enter}";
// The name typed over FILENAME.XXX, the rest deleted; the description over the offered text.
const std::string kSave =
    "srt.mod" + repeat("{Del}", 6) + "{Enter}Round trip" + repeat("{Del}", 23) + "{Enter}";

// What was typed, in the file's own form (written by hand from the keys above); the driver
// descriptions keep their field's 52 characters.
constexpr const char* kFileText =
    " 2 \r\n"
    " 40 \r\n .5 \r\n 3000 \r\n .7            2 \r\nN\r\n 90            0             0 \r\n"
    " 5 \r\n 8 \r\n 1E-05 \r\n 1.2E-03 \r\n-1 \r\n"
    " 1500 \r\n .5 \r\n 0 \r\nY\r\n 92            1.5           0 \r\n"
    " 6 \r\n 6 \r\n 5E-04 \r\n 8E-06 \r\n-1 \r\n"
    "Woofer 8                                            \r\n"
    "Tweeter 1                                           \r\n"
    "Round trip\r\n";

// The page after `keys` in a session in `dir`, which must end well; the session starts without
// RT.MOD, so that its save asks nothing.
std::string pageAfter(const test_support::TempDir& dir, const std::string& keys) {
  std::filesystem::remove(dir.path() / "XFILES/RT.MOD");
  auto run = test_support::runBuilt("zentra", {"--keys", keys, "--dump", "page.txt"},
                                    {.directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  return dir.read("page.txt");
}

TEST(RoundTrip, ATypedModelIsSavedClearedAndLoadedBack) {
  test_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "XFILES");
  pageAfter(dir, kNewModel + kSave + "e");
  EXPECT_EQ(dir.read("XFILES/RT.MOD"), kFileText);

  auto show =
      test_support::runBuilt("zentra", {"show", "XFILES/RT.MOD"}, {.directory = dir.path()});
  ASSERT_EQ(show.status, 0) << show.err;
  for (const char* line : {"Model: Round trip",
                           "Drivers: 2",
                           "Driver 1: Woofer 8",
                           "Low frequency corner      40 Hz, DR 0.5",
                           "High frequency corner     3000 Hz, DR 0.7",
                           "roll-off order 2",
                           "Sensitivity               90 dB",
                           "2nd Order LOWPASS (choice 5)",
                           "k0 load                 8 ohm",
                           "k1 shunt C              10 µF",
                           "k2 series L             1.2 mH",
                           "Driver 2: Tweeter 1",
                           "Low frequency corner      1500 Hz, DR 0.5",
                           "High frequency corner     none",
                           "Polarity inverted         Y",
                           "Sensitivity               92 dB",
                           "Depth displacement        1.5 in",
                           "2nd Order HIGHPASS (choice 6)",
                           "k0 load                 6 ohm",
                           "k1 shunt L              0.5 mH",
                           "k2 series C             8 µF"})
    EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;

  // Typed, saved, cleared and loaded in one run: the menu names the file, and the editor opened
  // on the loaded model shows each driver as typed (Enter keeps the count, Tab passes driver 1).
  const std::string loaded = kNewModel + kSave + "!l{Enter}";
  EXPECT_NE(pageAfter(dir, loaded).find("Model loaded: RT.MOD"), std::string::npos);
  const std::string first = pageAfter(dir, loaded + "m{Enter}");
  for (const char* text :
       {"Driver #  1", "Woofer 8", "corner (hz)   40 ", "corner (hz)  3000 ", "DR/Q         0.500",
        "DR/Q        0.700", "Sensitivity (db)           90"})
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
  const std::string second = pageAfter(dir, loaded + "m{Enter}{Tab}");
  for (const char* text : {"Driver #  2", "Tweeter 1", "corner (hz)   1500 ", "(Y/N)         Y",
                           "(inches)    1.5", "Sensitivity (db)           92"})
    EXPECT_NE(second.find(text), std::string::npos) << text << "\n" << second;
}

}  // namespace
}  // namespace modeler
