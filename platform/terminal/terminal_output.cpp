#include "platform/terminal/terminal_output.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "numtext/number_text.h"
#include "platform/core/cp437.h"

namespace platform {
namespace {

constexpr int kRows = CellPage::kRows, kColumns = CellPage::kColumns;

// The largest side ncurses is told: it keeps three windows of that many cells at tens of bytes
// each, and holds its sizes in shorts (32768 rows wrap and crash it). The page needs 80 x 25;
// a larger terminal shows it at the top left, and what lies beyond is never drawn.
constexpr int kMaxCursesSide = 512;

int cursesSide(int side) {
  return std::clamp(side, 1, kMaxCursesSide);
}

// LINES and COLUMNS set to the capped size while it lives, then as they were.
class SizeForCurses {
 public:
  SizeForCurses(int height, int width) {
    set("LINES", cursesSide(height), lines_);
    set("COLUMNS", cursesSide(width), columns_);
  }
  ~SizeForCurses() {
    restore("LINES", lines_);
    restore("COLUMNS", columns_);
  }
  SizeForCurses(const SizeForCurses&) = delete;
  SizeForCurses& operator=(const SizeForCurses&) = delete;

 private:
  static void set(const char* name, int value, std::optional<std::string>& old) {
    if (const char* was = std::getenv(name)) old = was;
    setenv(name, std::to_string(value).c_str(), 1);
  }
  static void restore(const char* name, const std::optional<std::string>& old) {
    if (old)
      setenv(name, old->c_str(), 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> lines_, columns_;
};

// PC colours come in the order black, blue, green, cyan, red, magenta, brown, grey; the
// terminal's in the order black, red, green, yellow, blue, magenta, cyan, white.
constexpr short kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA palette of the 16 text colours, 0-255 per channel.
constexpr unsigned char kVgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

short terminalColour(int pc) {
  return static_cast<short>(kPcToAnsi[pc & 7] + (pc & 8));
}

const char* stringCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A terminal string as sent by hand: without the delays ($<n>) that only tputs understands.
std::string withoutPadding(const char* value) {
  std::string out;
  for (const char* c = value; *c; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = std::strchr(c, '>');
      if (end) {
        c = end;
        continue;
      }
    }
    out += *c;
  }
  return out;
}

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<size_t>(count);
  }
}

// The cursor shape by DECSCUSR: a tall cursor (the insert shape) as a block, else an underline,
// both blinking as on a PC.
int cursorStyleOf(const CursorShape& shape) {
  return shape.endLine - shape.startLine >= 3 ? 1 : 3;
}

// Looked up apart from newterm, which keeps some memory when it fails. A type without cursor
// addressing (dumb, a printing terminal) would have the program run blind: refused as well.
Status usableTerminalType(const char* term, int fd) {
  if (!term || !*term) return failure("the terminal type is not set (TERM)");
  const std::string name =
      "the terminal type " + numtext::quotedItem(term, numtext::kQuotedNameLimit);
  TERMINAL* current = cur_term;
  int status = 0;
  if (setupterm(term, fd, &status) != OK) return failure("cannot use " + name + ": it is unknown");
  const bool addressable = stringCapability("cup") != nullptr &&
                           tigetflag(const_cast<char*>("hc")) <= 0 &&
                           tigetflag(const_cast<char*>("gn")) <= 0;
  del_curterm(cur_term);
  set_curterm(current);
  if (!addressable)
    return failure("cannot use " + name +
                   ": it cannot place the cursor; run in a terminal such as xterm");
  return success();
}

}  // namespace

Result<std::unique_ptr<TerminalOutput>> TerminalOutput::open(FILE* out, FILE* in, const char* term,
                                                             bool monochrome) {
  std::unique_ptr<TerminalOutput> output(new TerminalOutput);
  output->fd_ = fileno(out);
  output->hasOriginalModes_ = tcgetattr(output->fd_, &output->originalModes_) == 0;
  // ncurses reads the size itself here and after endwin, and would take a huge one whole: while
  // it reads, LINES and COLUMNS (which it prefers to the terminal's answer) hold the capped
  // size. Only then: values left in the environment go stale as soon as the window is resized.
  use_env(TRUE);
  use_tioctl(FALSE);
  winsize size{};
  const bool sized =
      ioctl(output->fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  std::optional<SizeForCurses> told;
  if (sized) told.emplace(size.ws_row, size.ws_col);
  const char* termName = term ? term : getenv("TERM");
  if (Status usable = usableTerminalType(termName, output->fd_); !usable)
    return failure(usable.error());
  output->screen_ = newterm(term, out, in);
  if (!output->screen_)
    return failure("cannot use the terminal type " +
                   numtext::quotedItem(termName, numtext::kQuotedNameLimit));
  set_term(output->screen_);

  // Keys unbuffered and unechoed; Ctrl+C still interrupts, while Ctrl+Z, Ctrl+\, Ctrl+S and
  // Ctrl+Q reach the program as the control codes a PC delivers for them.
  if (output->hasOriginalModes_) {
    termios modes = output->originalModes_;
    modes.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
    modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    tcsetattr(output->fd_, TCSANOW, &modes);
  }
  nonl();
  def_prog_mode();  // ncurses comes back to these modes after suspend

  if (!monochrome) output->setUpColours();
  output->buildRestoreSequence();
  if (const char* shape = stringCapability("Ss")) output->cursorShapeFormat_ = shape;
  told.reset();
  if (sized)
    output->takeSize(size.ws_row, size.ws_col);
  else
    output->takeSize(LINES, COLS);
  erase();
  return output;
}

TerminalOutput::~TerminalOutput() {
  if (!screen_) return;
  set_term(screen_);
  resetCursorStyle();
  curs_set(1);
  endwin();  // also gives the palette back
  delscreen(screen_);
  if (hasOriginalModes_) tcsetattr(fd_, TCSANOW, &originalModes_);
}

void TerminalOutput::setUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > 16 * 8) {
    colourMode_ = ColourMode::kSixteen;
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < 16; ++foreground)
        init_pair(static_cast<short>(1 + background * 16 + foreground), terminalColour(foreground),
                  terminalColour(background));
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // 64 pairs leave no spare for pair 0, so pair 0 is made light grey on black (the PC's
    // normal colours) and the numbering is turned so that this colour falls on it.
    colourMode_ = ColourMode::kEight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < 8; ++foreground) {
        const short pair = static_cast<short>((background * 8 + foreground) ^ 7);
        if (pair != 0) init_pair(pair, terminalColour(foreground), terminalColour(background));
      }
  } else {
    return;
  }
  // The exact VGA colours where the terminal lets us set its palette and can set it back.
  if (can_change_color() && stringCapability("oc")) {
    setsPalette_ = true;
    for (int pc = 0; pc < 16; ++pc) {
      const short index = terminalColour(pc);
      if (index >= COLORS) continue;
      // Rounded up, so that the terminal's conversion back to 0-255 gives the VGA value.
      auto scale = [](int channel) { return static_cast<short>((channel * 1000 + 254) / 255); };
      init_color(index, scale(kVgaRgb[pc][0]), scale(kVgaRgb[pc][1]), scale(kVgaRgb[pc][2]));
    }
  }
}

void TerminalOutput::buildRestoreSequence() {
  restoreSequence_.clear();
  if (const char* value = stringCapability("sgr0")) restoreSequence_ += withoutPadding(value);
  if (setsPalette_) restoreSequence_ += withoutPadding(stringCapability("oc"));
  if (stringCapability("Ss")) restoreSequence_ += cursorStyleReset();
  for (const char* name : {"cnorm", "rmkx", "rmcup"})
    if (const char* value = stringCapability(name)) restoreSequence_ += withoutPadding(value);
}

std::string TerminalOutput::cursorStyleReset() {
  const char* reset = stringCapability("Se");
  return reset ? withoutPadding(reset) : std::string("\x1b[0 q");
}

void TerminalOutput::resetCursorStyle() {
  if (cursorShapeFormat_.empty() || cursorStyle_ < 0) return;
  writeAll(fd_, cursorStyleReset());
  cursorStyle_ = -1;
}

void TerminalOutput::drawCell(int index, Cell cell) {
  const int foreground = cell.attribute & 15, background = (cell.attribute >> 4) & 7;
  attr_t attributes = (cell.attribute & 128) ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (colourMode_) {
    case ColourMode::kSixteen:
      pair = static_cast<short>(1 + background * 16 + foreground);
      break;
    case ColourMode::kEight:
      pair = static_cast<short>((background * 8 + (foreground & 7)) ^ 7);
      if (foreground & 8) attributes |= A_BOLD;
      break;
    case ColourMode::kNone:
      // As a monochrome adapter shows the attributes: a light background is reverse video,
      // foreground 1 underlined, a bright foreground bold.
      if (background != 0) attributes |= A_REVERSE;
      if (background == 0 && (foreground & 7) == 1) attributes |= A_UNDERLINE;
      if (foreground & 8) attributes |= A_BOLD;
      break;
  }
  wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.character)), 0};
  cchar_t character;
  setcchar(&character, text, attributes, pair, nullptr);
  mvadd_wch(index / kColumns, index % kColumns, &character);
}

void TerminalOutput::showNotice() {
  erase();
  noticeShown_ = true;
  const std::string notice = "Please enlarge the terminal to 80 x 25 (it is " +
                             std::to_string(columns_) + " x " + std::to_string(rows_) + ").";
  mvaddnstr(0, 0, notice.c_str(), COLS);
  if (cursorVisibility_ != 0) curs_set(0);
  cursorVisibility_ = 0;
  refresh();
}

void TerminalOutput::placeCursor(const CellPage& page) {
  const bool visible = page.cursorShape.visible() && page.cursorRow >= 1 &&
                       page.cursorRow <= kRows && page.cursorColumn >= 1 &&
                       page.cursorColumn <= kColumns;
  if (visible) move(page.cursorRow - 1, page.cursorColumn - 1);
  const int visibility = visible ? 1 : 0;
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
}

void TerminalOutput::setCursorStyle(const CellPage& page) {
  if (cursorShapeFormat_.empty() || !page.cursorShape.visible()) return;
  const int style = cursorStyleOf(page.cursorShape);
  if (style == cursorStyle_) return;
  // After ncurses has written its part, straight to the terminal: ncurses has no call for it.
  writeAll(fd_, withoutPadding(tparm(const_cast<char*>(cursorShapeFormat_.c_str()), style)));
  cursorStyle_ = style;
}

void TerminalOutput::present(const CellPage& page) {
  set_term(screen_);
  last_ = page;
  // The page comes back whole: writing the picture left curses told to repaint everything.
  if (image_) {
    writeAll(fd_, image_->removal);
    image_.reset();
  }
  if (!fits_) {
    if (!noticeShown_) showNotice();
    return;
  }
  for (int index = 0; index < CellPage::kCells; ++index) {
    const Cell cell = page.cell(index);
    if (shownValid_ && shown_.cell(index) == cell) continue;
    drawCell(index, cell);
    shown_.setCell(index, cell);
  }
  shownValid_ = true;
  placeCursor(page);
  refresh();
  setCursorStyle(page);
}

void TerminalOutput::presentImage(std::vector<std::string> rows, std::string removal) {
  set_term(screen_);
  if (image_) writeAll(fd_, image_->removal);
  image_ = Image{std::move(rows), std::move(removal)};
  if (!fits_) {
    if (!noticeShown_) showNotice();
    return;
  }
  // The picture covers the page; clearing the screen first would only flicker.
  clearok(curscr, FALSE);
  writeImage();
}

void TerminalOutput::writeImage() {
  if (cursorVisibility_ != 0) curs_set(0);
  cursorVisibility_ = 0;
  // What curses still holds goes out first; it ends with the attributes reset, as the picture
  // leaves them.
  refresh();
  std::string bytes;
  const char* address = stringCapability("cup");
  for (size_t row = 0; row < image_->rows.size() && static_cast<int>(row) < LINES; ++row) {
    bytes += withoutPadding(tparm(const_cast<char*>(address), static_cast<int>(row), 0));
    bytes += image_->rows[row];
  }
  if (const char* reset = stringCapability("sgr0")) bytes += withoutPadding(reset);
  writeAll(fd_, bytes);
  // Whatever curses sends next must not count on the cells it believes are there.
  clearok(curscr, TRUE);
  shownValid_ = false;
}

void TerminalOutput::takeSize(int height, int width) {
  rows_ = height;
  columns_ = width;
  // A resize ncurses refuses (no memory) leaves it at the old size: the notice stands in then.
  const bool taken = resize_term(cursesSide(height), cursesSide(width)) == OK;
  fits_ = taken && height >= kRows && width >= kColumns;
}

void TerminalOutput::resize(int height, int width) {
  set_term(screen_);
  takeSize(height, width);
  noticeShown_ = false;
  clearok(curscr, TRUE);
  erase();
  shownValid_ = false;
  if (!fits_) {
    showNotice();
  } else if (image_) {
    writeImage();  // on a cleared screen
  } else if (last_) {
    present(*last_);
  } else {
    refresh();
  }
}

void TerminalOutput::suspend() {
  set_term(screen_);
  resetCursorStyle();
  endwin();
}

void TerminalOutput::resume() {
  set_term(screen_);
  reset_prog_mode();
  cursorVisibility_ = -1;
  winsize size{};
  const bool sized = ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  // The first update after endwin reads the size again: made now, on a cleared screen.
  {
    std::optional<SizeForCurses> told;
    if (sized) told.emplace(size.ws_row, size.ws_col);
    erase();
    refresh();
  }
  if (sized)
    resize(size.ws_row, size.ws_col);
  else
    resize(rows_, columns_);
}

}  // namespace platform
