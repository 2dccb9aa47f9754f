// Comparing a whole text screen, characters and attributes, with a golden written as raw
// multi-line literals:
//
//   EXPECT_TRUE(screenMatches(page, {.text = R"(
//   kitdemo
//   ┌──────┐
//   )",
//                                    .attributes = R"(
//   hhhhhhh
//   ffffffff
//   )",
//                                    .legend = {{' ', 0x07}, {'h', 0x70}, {'f', 0x1F}}}));
//
// Text rows are UTF-8 as the program's --dump writes them (code page 437 shown as Unicode); one
// letter of the legend stands for each cell's attribute. A newline right after R"( is dropped;
// cells left out at the end of a row, and rows left out at the end, are blanks in the text and
// ' ' in the attributes (so the legend needs ' ' when any are left out).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "platform/core/cell_page.h"
#include "platform/session/session.h"

namespace test_support {

struct ScreenGolden {
  std::string_view text;
  std::string_view attributes;
  std::map<char, int> legend;
};

// The dumps as platform::textDump and platform::attributeDump write them. The failure message
// shows each differing row, golden above actual, with a mark under each differing column, and the
// attribute bytes of the differing cells in hex.
::testing::AssertionResult dumpMatches(std::string_view textDump, std::string_view attributeDump,
                                       const ScreenGolden& golden);

inline ::testing::AssertionResult screenMatches(const platform::CellPage& page,
                                                const ScreenGolden& golden) {
  return dumpMatches(platform::textDump(page), platform::attributeDump(page), golden);
}

}  // namespace test_support
