// The cell page on a real terminal through ncursesw: only the cells that changed since the last
// present are sent. Takes the terminal's modes too (input unbuffered, no echo), since ncurses
// keeps the shell's and the program's modes and switches between them.
#pragma once

#include <termios.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/cell_page.h"
#include "platform/core/result.h"

struct screen;  // ncurses' SCREEN

namespace platform {

class TerminalOutput {
 public:
  // Takes over the terminal on `out` (`in` is the same terminal's input side; it is never read
  // here) as terminal type `term`, or $TERM when null. With `monochrome` the terminal's colours
  // stay unused and the attributes are shown as a monochrome adapter shows them.
  static Result<std::unique_ptr<TerminalOutput>> open(FILE* out, FILE* in, const char* term,
                                                      bool monochrome);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  void present(const CellPage& page);
  // Shows a picture instead of the page: `rows` are written from the top left, each from the
  // first column of the next line. It stays (and comes back after a resize) until the next
  // `present`, which sends `removal` and has the page drawn again whole.
  void presentImage(std::vector<std::string> rows, std::string removal);
  bool showsImage() const { return image_.has_value(); }
  // The terminal is now rows x columns (any size it may report): everything is drawn again, or
  // the notice shown.
  void resize(int rows, int columns);
  // True when the page fits; otherwise a short notice stands in for it.
  bool fits() const { return fits_; }
  bool hasColours() const { return colourMode_ != ColourMode::kNone; }
  bool setsPalette() const { return setsPalette_; }

  // Gives the terminal back (as at exit) and takes it again with everything redrawn.
  void suspend();
  void resume();

  // What puts the terminal back to its normal state: written by the signal handlers, which
  // cannot call into ncurses, together with restoring `originalModes()`.
  const std::string& restoreSequence() const { return restoreSequence_; }
  const termios& originalModes() const { return originalModes_; }
  bool hasOriginalModes() const { return hasOriginalModes_; }

 private:
  enum class ColourMode { kNone, kEight, kSixteen };
  TerminalOutput() = default;
  void takeSize(int rows, int columns);
  void setUpColours();
  void buildRestoreSequence();
  void drawCell(int index, Cell cell);
  void showNotice();
  void writeImage();
  void placeCursor(const CellPage& page);
  void setCursorStyle(const CellPage& page);
  static std::string cursorStyleReset();
  void resetCursorStyle();

  screen* screen_ = nullptr;
  int fd_ = -1;
  ColourMode colourMode_ = ColourMode::kNone;
  bool setsPalette_ = false;
  bool fits_ = true;
  int rows_ = 0, columns_ = 0;  // the terminal's size as it reports it
  bool noticeShown_ = false;
  termios originalModes_{};
  bool hasOriginalModes_ = false;
  std::string restoreSequence_;
  std::string cursorShapeFormat_;  // DECSCUSR, when the terminal takes it

  CellPage shown_;  // what the terminal shows now (when `shownValid_`)
  bool shownValid_ = false;
  std::optional<CellPage> last_;  // the last page presented, for redraws
  int cursorVisibility_ = -1;     // as last set; -1 unknown
  int cursorStyle_ = -1;          // DECSCUSR style as last set

  struct Image {
    std::vector<std::string> rows;
    std::string removal;
  };
  std::optional<Image> image_;  // the picture shown instead of the page
};

}  // namespace platform
