// Names with the bytes that do harm when a program echoes them, and the checks on what the
// programs then wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"

namespace test_support {

struct OutsideName {
  std::string what, name;
  bool canBeAFile;  // short enough to create
};

// A line feed (a new line in a header or message), a carriage return (text drawn over), escape
// sequences (screen cleared, window title set), and a name far longer than any message wants.
inline std::vector<OutsideName> outsideNames() {
  return {
      {"line feed", "A\n100 0 0\nB.MOD", true},
      {"carriage return", "A\rFAKE.MOD", true},
      {"escape sequences", "A\x1b[2J\x1b]0;title\x07.MOD", true},
      {"long", std::string(6000, 'x') + "\x1b[2J", false},
  };
}

// The first byte of `text` that would act on a terminal (a control other than the line feed),
// as "\xNN at N"; empty when there is none.
inline std::string rawControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 32 && c != '\n') || c == 127 || (c >= 0x80 && c < 0xA0)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "\\x%02X at %zu", c, i);
      return buf;
    }
  }
  return {};
}

// A failed run's standard error: one line, no raw control byte, a bounded length.
inline void expectOneCleanLine(const ProgramRun& run, const std::string& what) {
  EXPECT_NE(run.status, 0) << what;
  EXPECT_EQ(rawControl(run.err), "") << what << ": " << run.err.substr(0, 200);
  EXPECT_TRUE(!run.err.empty() && run.err.find('\n') == run.err.size() - 1)
      << what << ": " << run.err.substr(0, 200);
  EXPECT_LT(run.err.size(), 2000u) << what;
  EXPECT_EQ(rawControl(run.out), "") << what;
}

}  // namespace test_support
