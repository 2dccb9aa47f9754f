// A designer on a headless screen in its own directory, run on scripted keys as the program
// starts. Caps Lock is on at the menu and in most fields, so a script types letters in the
// opposite case to what the program should receive ("c" arrives as "C").
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "designer/ui/designer.h"
#include "designer/ui/designer_menu.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace designer {

struct DesignerSession {
  DesignerSession() : in_(dir_.path()), screen_(backend_) {
    services_.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                           &platform::hostFiles());
  }

  const test_support::TempDir& dir() const { return dir_; }

  // True when "E" ended the program, false when the script ran out first. `prepare` runs between
  // start-up and the menu, to put a design in.
  bool run(const std::string& keys, const std::function<void(Designer&)>& prepare = {}) {
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    startDesigner(designer);
    if (prepare) prepare(designer);
    try {
      return runDesignerMenu(designer) == 0;
    } catch (const platform::KeysExhausted&) {
      return false;
    }
  }

  const platform::CellPage& page() const { return screen_.page(); }
  int attributeAt(int row, int column) const {
    return page().cells()[(row - 1) * 80 + column - 1].attribute;
  }
  std::string textAt(int row, int column, int width) const {
    std::string text;
    for (int i = 0; i < width; ++i)
      text += static_cast<char>(page().cells()[(row - 1) * 80 + column - 1 + i].character);
    return text;
  }

  test_support::TempDir dir_;
  test_support::InDirectory in_;
  platform::HeadlessBackend backend_;
  platform::Screen screen_;
  platform::Services services_;
  Designer designer{screen_, services_};
};

// The menu right after start: only C, E and the APC family line. Page black on blue, frame light
// cyan (f), key cells and bars black on grey (k), items white (w), the credit yellow (y).
inline const test_support::ScreenGolden kStartMenu = {
    .text = R"(
 VANTOREX                                             Version )" ZENTRA_VERSION R"(  12-20-2026


               T     2 & 3 way APC with C-Bandpass topologies

                    Passive crossovers for two-way and three-way loudspeakers

           ╒══════════════════════════════════════════════════════════╕
           │                                                          │
           │   C   Create a new model, clearing old.                  │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           │   E   Exit program & return to DOS or ZENTRA.            │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           ╘══════════════════════════════════════════════════════════╛


 VANTOREX passive crossover designer                          exports to ZENTRA
)",
    .attributes = R"(
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk


              kkk    wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww

                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww                  f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww            f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff


kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk
)",
    .legend = {{' ', 0x10}, {'k', 0x70}, {'f', 0x1B}, {'y', 0x1E}, {'w', 0x1F}}};

// Keys of a whole driver entry that keeps every description and polarity, for `count` drivers.
inline std::string keepDrivers(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += "{Enter}{Enter}";
  return keys;
}

}  // namespace designer
