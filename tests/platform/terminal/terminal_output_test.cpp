#include "platform/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "tests/support/terminal_pty.h"

namespace platform {
namespace {

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += c == 27 ? std::string("\\e") : std::string(1, char(c));
  return out;
}

// The parameter lists of the SGR sequences (ESC [ ... m) in `bytes`.
std::vector<std::vector<int>> sgrSequences(const std::string& bytes) {
  std::vector<std::vector<int>> sequences;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
      ++end;
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    std::vector<int> params{0};
    for (size_t k = at + 2; k < end; ++k) {
      if (bytes[k] == ';')
        params.push_back(0);
      else
        params.back() = params.back() * 10 + (bytes[k] - '0');
    }
    sequences.push_back(params);
  }
  return sequences;
}

bool hasSgr(const std::string& bytes, int param) {
  for (const auto& params : sgrSequences(bytes))
    for (int p : params)
      if (p == param) return true;
  return false;
}

std::string utf8(uint8_t code) {
  std::string out;
  appendUtf8(out, cp437ToUnicode(code));
  return out;
}

struct Terminal {
  std::unique_ptr<PseudoTerminal> pty;
  std::unique_ptr<TerminalOutput> output;
};

Terminal openTerminal(const char* term, int rows = 25, int columns = 80, bool monochrome = false) {
  setlocale(LC_CTYPE, "C.UTF-8");
  Terminal t;
  auto pty = PseudoTerminal::open(rows, columns);
  EXPECT_TRUE(pty.ok()) << (pty.ok() ? "" : pty.error());
  if (!pty.ok()) return t;
  t.pty = std::move(pty).value();
  auto output = TerminalOutput::open(t.pty->terminal(), t.pty->terminal(), term, monochrome);
  EXPECT_TRUE(output.ok()) << term << ": " << (output.ok() ? "" : output.error());
  if (output.ok()) t.output = std::move(output).value();
  return t;
}

// A busy page: frames, colours and text all over.
CellPage busyPage() {
  CellPage page;
  for (int index = 0; index < CellPage::kCells; ++index)
    page.setCell(index,
                 {static_cast<uint8_t>(32 + index % 200), static_cast<uint8_t>((index / 7) % 128)});
  page.cursorRow = 14;
  page.cursorColumn = 12;
  return page;
}

TEST(TerminalOutput, OneChangedCellSendsAFewDozenBytes) {
  for (const char* term : {"xterm-256color", "tmux-256color", "xterm", "linux", "vt100"}) {
    Terminal t = openTerminal(term);
    ASSERT_TRUE(t.output) << term;
    CellPage page = busyPage();
    t.output->present(page);
    const size_t fullScreen = t.pty->take().size();
    page.setCell(CellPage::indexOf(12, 40), {205, 0x4E});
    page.cursorColumn = 13;
    t.output->present(page);
    const std::string oneCell = t.pty->take();
    EXPECT_LT(oneCell.size(), 64u) << term << ": " << escaped(oneCell);
    EXPECT_NE(oneCell.find(utf8(205)), std::string::npos) << term;
    EXPECT_GT(fullScreen, 2000u) << term;
    t.output->present(page);
    EXPECT_EQ(t.pty->take(), "") << term << ": an unchanged page sends nothing";
  }
}

TEST(TerminalOutput, EveryCodeIsShownAsItsGlyph) {
  Terminal t = openTerminal("xterm-256color");
  ASSERT_TRUE(t.output);
  CellPage page;
  for (int code = 0; code < 256; ++code)
    page.setCell(CellPage::indexOf(2, 1) + code, {static_cast<uint8_t>(code), 0x07});
  t.output->present(page);
  const std::string bytes = t.pty->take();
  for (int code = 0; code < 256; ++code)
    EXPECT_NE(bytes.find(utf8(static_cast<uint8_t>(code))), std::string::npos) << code;
  // A few glyphs written out, independent of the code page table.
  for (const char* glyph : {"\u263A", "\u2191", "\u2190", "\u2302", "\u2591", "\u2550", "\u2588",
                            "\u25A0", "\u00C7", "\u03C0"})
    EXPECT_NE(bytes.find(glyph), std::string::npos) << glyph;
}

struct ColourCase {
  const char* term;
  uint8_t attribute;
  std::vector<int> sgr;  // parameters that must appear
};

TEST(TerminalOutput, PcColoursInTheTerminalsOrder) {
  const std::vector<ColourCase> cases = {
      {"xterm-256color", 0x41, {34, 41}},     // blue on red: PC 1 is the terminal's 4, PC 4 its 1
      {"xterm-256color", 0x1E, {93, 44}},     // yellow on blue: bright brown is bright colour 3
      {"xterm-256color", 0x36, {33, 46}},     // brown on cyan
      {"xterm-256color", 0x09, {94, 40}},     // light blue on black
      {"xterm-256color", 0xCF, {97, 41, 5}},  // blinking white on red
      {"tmux-256color", 0x5A, {92, 45}},      // light green on magenta
      {"xterm", 0x1E, {1, 33, 44}},           // eight colours: bright as bold
      {"linux", 0x2C, {1, 31, 42}},
      {"vt100", 0x70, {7}},  // no colours: a light background is reverse video
      {"vt100", 0x8F, {1, 5}},
  };
  for (const ColourCase& c : cases) {
    Terminal t = openTerminal(c.term);
    ASSERT_TRUE(t.output) << c.term;
    t.pty->take();
    CellPage page;
    page.setCell(CellPage::indexOf(5, 5), {'X', c.attribute});
    t.output->present(page);
    const std::string bytes = t.pty->take();
    for (int param : c.sgr)
      EXPECT_TRUE(hasSgr(bytes, param)) << c.term << " attribute " << int(c.attribute)
                                        << ": no SGR " << param << " in " << escaped(bytes);
  }
}

TEST(TerminalOutput, ExactVgaColoursWhereThePaletteCanBeSet) {
  Terminal t = openTerminal("xterm-256color");
  ASSERT_TRUE(t.output);
  EXPECT_TRUE(t.output->setsPalette());
  t.output->present(CellPage());
  const std::string bytes = t.pty->take();
  for (const char* entry :
       {"\x1b]4;3;rgb:AA/55/00", "\x1b]4;4;rgb:00/00/AA", "\x1b]4;12;rgb:55/55/FF",
        "\x1b]4;8;rgb:55/55/55", "\x1b]4;11;rgb:FF/FF/55"})
    EXPECT_NE(bytes.find(entry), std::string::npos) << escaped(entry);
  // The palette goes back at exit, also when a signal ends the program.
  EXPECT_NE(t.output->restoreSequence().find("\x1b]104"), std::string::npos);
  // No palette without a way to set it back.
  Terminal tmux = openTerminal("tmux-256color");
  EXPECT_FALSE(tmux.output->setsPalette());
}

TEST(TerminalOutput, CursorShapeAndVisibility) {
  Terminal t = openTerminal("xterm-256color");
  ASSERT_TRUE(t.output);
  CellPage page;
  t.output->present(page);
  EXPECT_NE(t.pty->take().find("\x1b[3 q"), std::string::npos) << "normal shape: underline";
  page.cursorShape = {3, 7};
  t.output->present(page);
  EXPECT_NE(t.pty->take().find("\x1b[1 q"), std::string::npos) << "insert shape: block";
  page.cursorShape = {32, 0};
  t.output->present(page);
  EXPECT_NE(t.pty->take().find("\x1b[?25l"), std::string::npos) << "hidden";
  page.cursorShape = {6, 7};
  page.cursorRow = 10;
  page.cursorColumn = 20;
  t.output->present(page);
  const std::string shown = t.pty->take();
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos) << escaped(shown);
  EXPECT_NE(shown.find("\x1b[10;20H"), std::string::npos) << escaped(shown);
  // Restored at exit: the terminal's own cursor style, the normal screen.
  const std::string& restore = t.output->restoreSequence();
  EXPECT_NE(restore.find("\x1b[2 q"), std::string::npos) << escaped(restore);
  EXPECT_NE(restore.find("\x1b[?1049l"), std::string::npos) << escaped(restore);
  t.output.reset();
  const std::string atExit = t.pty->take();
  EXPECT_NE(atExit.find("\x1b[2 q"), std::string::npos) << escaped(atExit);
  EXPECT_NE(atExit.find("\x1b[?1049l"), std::string::npos) << escaped(atExit);
}

TEST(TerminalOutput, SmallTerminalShowsANoticeUntilResized) {
  Terminal t = openTerminal("xterm-256color", 20, 60);
  ASSERT_TRUE(t.output);
  EXPECT_FALSE(t.output->fits());
  CellPage page;
  page.setCell(CellPage::indexOf(25, 80), {'Z', 0x07});
  t.output->present(page);
  std::string bytes = t.pty->take();
  EXPECT_NE(bytes.find("Please enlarge the terminal to 80 x 25 (it is 60 x 20)."),
            std::string::npos)
      << escaped(bytes);
  EXPECT_EQ(bytes.find('Z'), std::string::npos);
  t.pty->setSize(30, 100);
  t.output->resize(30, 100);
  EXPECT_TRUE(t.output->fits());
  bytes = t.pty->take();
  // Row 25, column 80, then (after any colours) the character.
  const size_t at = bytes.find("\x1b[25;80H");
  ASSERT_NE(at, std::string::npos) << escaped(bytes);
  EXPECT_EQ(bytes.find_first_not_of("\x1b[0123456789;m", at + 8), bytes.find('Z', at))
      << escaped(bytes);
}

// What the process holds in memory now, in KiB.
long residentKiB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Whatever size the terminal reports (a window manager, `stty rows` in a batch file), the
// output takes it: no crash, memory that does not follow the size, the notice where the page
// does not fit, and the page whole again once the terminal is 80 x 25.
TEST(TerminalOutput, EverySizeIsTakenWithBoundedMemory) {
  Terminal t = openTerminal("xterm-256color");
  ASSERT_TRUE(t.output);
  CellPage page;
  page.setCell(CellPage::indexOf(3, 3), {'Q', 0x1F});
  t.output->present(page);
  t.pty->take();
  struct Case {
    int rows, columns;
    bool fits;
  };
  const Case cases[] = {
      {0, 0, false},        {0, 80, false},       {1, 1, false},        {25, 79, false},
      {24, 80, false},      {32767, 80, true},    {25, 32767, true},    {32768, 80, true},
      {25, 32768, true},    {32768, 32768, true}, {65535, 65535, true}, {65535, 79, false},
      {10000, 10000, true}, {1, 65535, false},    {25, 80, true},
  };
  // Told by a resize, or found on taking the terminal back from a batch file (`stty rows`).
  for (const bool afterBatch : {false, true})
    for (const Case& c : cases) {
      const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                               (afterBatch ? " after a batch file" : "");
      // Measured case by case: a sanitizer keeps freed memory for a while.
      const long before = residentKiB();
      if (afterBatch) {
        t.output->suspend();
        t.pty->setSize(c.rows, c.columns);
        t.output->resume();
      } else {
        t.pty->setSize(c.rows, c.columns);
        t.output->resize(c.rows, c.columns);
      }
      t.output->present(page);
      const std::string bytes = t.pty->take();
      // A terminal that reports no size when taken back keeps the size it had (80 x 25).
      const bool fits = c.fits || (afterBatch && (c.rows == 0 || c.columns == 0));
      EXPECT_EQ(t.output->fits(), fits) << size;
      if (fits) {
        EXPECT_NE(bytes.find('Q'), std::string::npos) << size << ": the page " << escaped(bytes);
      } else {
        // As much of the notice as the terminal's width takes.
        const std::string notice = "Please enlarge the terminal to 80 x 25 (it is " +
                                   std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                                   ").";
        EXPECT_NE(bytes.find(notice.substr(0, std::max(c.columns, 1))), std::string::npos)
            << size << ": " << escaped(bytes);
        EXPECT_EQ(bytes.find('Q'), std::string::npos) << size;
      }
      EXPECT_LT(bytes.size(), 64u * 1024) << size;
      EXPECT_LT(residentKiB() - before, 64 * 1024) << size << ": memory grows with the size";
    }
}

// The same sizes met at the start, as a terminal already that large hands them over.
TEST(TerminalOutput, EverySizeIsTakenAtTheStart) {
  struct Case {
    int rows, columns;
    bool fits;
  };
  const Case cases[] = {{32767, 80, true},    {32768, 80, true},    {25, 32768, true},
                        {65535, 65535, true}, {10000, 10000, true}, {65535, 79, false},
                        {1, 1, false}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    const long before = residentKiB();
    Terminal t = openTerminal("xterm-256color", c.rows, c.columns);
    ASSERT_TRUE(t.output) << size;
    EXPECT_EQ(t.output->fits(), c.fits) << size;
    CellPage page;
    page.setCell(CellPage::indexOf(3, 3), {'Q', 0x1F});
    t.output->present(page);
    const std::string bytes = t.pty->take();
    const std::string notice = "Please enlarge the terminal to 80 x 25 (it is " + size + ").";
    EXPECT_NE(bytes.find(c.fits ? std::string("Q") : notice.substr(0, c.columns)),
              std::string::npos)
        << size << ": " << escaped(bytes);
    EXPECT_LT(residentKiB() - before, 64 * 1024) << size << ": memory grows with the size";
  }
}

TEST(TerminalOutput, SuspendGivesTheTerminalBackAndResumeRedrawsAll) {
  Terminal t = openTerminal("xterm-256color");
  ASSERT_TRUE(t.output);
  CellPage page;
  page.setCell(CellPage::indexOf(3, 3), {'Q', 0x1F});
  t.output->present(page);
  t.pty->take();
  termios modes{};
  t.output->suspend();
  const std::string suspended = t.pty->take();
  EXPECT_NE(suspended.find("\x1b[?1049l"), std::string::npos) << escaped(suspended);
  ASSERT_EQ(tcgetattr(fileno(t.pty->terminal()), &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON) << "a child program gets the terminal's normal modes";
  EXPECT_TRUE(modes.c_lflag & ECHO);
  t.output->resume();
  const std::string resumed = t.pty->take();
  EXPECT_NE(resumed.find("\x1b[?1049h"), std::string::npos) << escaped(resumed);
  EXPECT_NE(resumed.find('Q'), std::string::npos) << "the whole page again: " << escaped(resumed);
  ASSERT_EQ(tcgetattr(fileno(t.pty->terminal()), &modes), 0);
  EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO));
}

TEST(TerminalOutput, APictureStandsInForThePageUntilThePageIsPresentedAgain) {
  Terminal t = openTerminal("xterm-256color");
  ASSERT_TRUE(t.output);
  CellPage page;
  page.setCell(CellPage::indexOf(3, 3), {'Q', 0x1F});
  page.cursorRow = 3;
  t.output->present(page);
  t.pty->take();

  t.output->presentImage({"<row one>", "<row two>"}, "<removal>");
  const std::string picture = t.pty->take();
  EXPECT_TRUE(t.output->showsImage());
  EXPECT_NE(picture.find("\x1b[?25l"), std::string::npos) << "no cursor over the picture";
  EXPECT_NE(picture.find("\x1b[1;1H<row one>\x1b[2;1H<row two>"), std::string::npos)
      << escaped(picture);
  EXPECT_EQ(picture.find("<removal>"), std::string::npos) << "nothing to remove yet";

  // A new picture first takes the old one away.
  t.output->presentImage({"<second>"}, "<removal>");
  const std::string second = t.pty->take();
  EXPECT_LT(second.find("<removal>"), second.find("<second>")) << escaped(second);

  // A resize clears the screen and brings the picture back, not the page.
  t.pty->setSize(30, 100);
  t.output->resize(30, 100);
  const std::string resized = t.pty->take();
  EXPECT_NE(resized.find("\x1b[1;1H<second>"), std::string::npos) << escaped(resized);
  EXPECT_EQ(resized.find('Q'), std::string::npos) << escaped(resized);

  // The same page as before the picture: all of it is sent again, after the removal.
  t.output->present(page);
  const std::string text = t.pty->take();
  EXPECT_FALSE(t.output->showsImage());
  EXPECT_EQ(text.find("<removal>"), 0u) << escaped(text);
  EXPECT_NE(text.find("\x1b[H\x1b[2J"), std::string::npos) << "cleared: " << escaped(text);
  EXPECT_NE(text.find('Q'), std::string::npos) << escaped(text);
  EXPECT_NE(text.find("\x1b[?25h"), std::string::npos) << "the cursor is back";
}

TEST(TerminalOutput, MonochromeTerminalHasNoColours) {
  Terminal mono = openTerminal("vt100");
  ASSERT_TRUE(mono.output);
  EXPECT_FALSE(mono.output->hasColours());
  Terminal colour = openTerminal("linux");
  ASSERT_TRUE(colour.output);
  EXPECT_TRUE(colour.output->hasColours());
}

// Asked for no colours (NO_COLOR), a colour terminal shows the attributes as a monochrome
// adapter does: no colour is ever set, a light background is reverse video, a bright
// foreground bold.
TEST(TerminalOutput, AskedForNoColoursAColourTerminalShowsMonochrome) {
  for (const char* term : {"xterm-256color", "linux", "tmux-256color"}) {
    Terminal t = openTerminal(term, 25, 80, true);
    ASSERT_TRUE(t.output) << term;
    EXPECT_FALSE(t.output->hasColours()) << term;
    t.pty->take();
    CellPage page;
    page.setCell(CellPage::indexOf(1, 1), {'A', 0x1E});
    page.setCell(CellPage::indexOf(1, 2), {'B', 0x0F});
    t.output->present(page);
    const std::string sent = t.pty->take();
    for (const char* colour : {"\x1b[3", "\x1b[4", "\x1b[9", "\x1b[10", ";3", ";4"})
      EXPECT_EQ(sent.find(std::string(colour) + "1m"), std::string::npos)
          << term << ": " << escaped(sent);
    EXPECT_EQ(sent.find("38;5"), std::string::npos) << term << ": " << escaped(sent);
    EXPECT_EQ(sent.find("48;5"), std::string::npos) << term << ": " << escaped(sent);
    // A's reverse and bold, B's bold alone.
    bool reverseBold = false, boldOnly = false;
    for (const std::vector<int>& sgr : sgrSequences(sent)) {
      const bool reverse = std::count(sgr.begin(), sgr.end(), 7) > 0;
      const bool bold = std::count(sgr.begin(), sgr.end(), 1) > 0;
      reverseBold = reverseBold || (reverse && bold);
      boldOnly = boldOnly || (!reverse && bold);
    }
    EXPECT_TRUE(reverseBold && boldOnly) << term << ": " << escaped(sent);
  }
}

TEST(TerminalOutput, TerminalTypesThatCannotShowTheScreenAreRefused) {
  // Refused before the terminal is touched: nothing at all is sent.
  const std::string longTerm(5000, 't');
  const std::pair<const char*, std::string> cases[] = {
      {"no-such-terminal", "cannot use the terminal type \"no-such-terminal\": it is unknown"},
      {"dumb",
       "cannot use the terminal type \"dumb\": it cannot place the cursor; run in a terminal "
       "such as xterm"},
      // TERM comes from outside: quoted, its control bytes escaped, cut short.
      {"x\x1b[2J\r\n", "cannot use the terminal type \"x\\x1B[2J\\x0D\\x0A\": it is unknown"},
      {longTerm.c_str(),
       "cannot use the terminal type \"" + std::string(255, 't') + "...\": it is unknown"},
  };
  for (const auto& [term, message] : cases) {
    auto pty = PseudoTerminal::open(25, 80);
    ASSERT_TRUE(pty.ok());
    auto output =
        TerminalOutput::open(pty.value()->terminal(), pty.value()->terminal(), term, false);
    EXPECT_FALSE(output.ok()) << term;
    if (!output.ok()) {
      EXPECT_EQ(output.error(), message) << term;
    }
    EXPECT_EQ(pty.value()->take(), "") << term;
  }
}

}  // namespace
}  // namespace platform
