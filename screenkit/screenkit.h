// The screen toolkit both programs draw their text screens with. One ScreenKit per program wraps
// the platform Screen and holds the toolkit's single ScreenState; every screen receives it as
// `ScreenKit&`. Including this header brings in every toolkit operation:
//   - text output, boxes, rectangles, read-back and keyboard/timer helpers (members below),
//   - the file, directory and array helpers (file_helpers.h),
//   - the field editor `editField` (field_editor.h),
//   - the list picker `pickFromList` (list_picker.h),
//   - the formatted number output `writeNumber` (number_output.h).
//
// Conventions shared by all operations:
//   - texts are code page 437 byte strings;
//   - rows 1..25 and columns 1..80; output is a run of consecutive cells, so text past column 80
//     continues at column 1 of the next row; nothing clips, scrolls or moves the cursor, and cells
//     beyond the page take no writes;
//   - attributes are background * 16 + foreground (+128 blinking), only the low byte counts, and
//     kKeepAttribute (255) writes the characters alone and leaves the attributes on the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/display/screen.h"
#include "screenkit/field_editor.h"
#include "screenkit/file_helpers.h"
#include "screenkit/list_picker.h"
#include "screenkit/number_output.h"

namespace screenkit {

constexpr int kKeepAttribute = 255;

// The six characters of a frame, in the order horizontal, vertical, then the corners.
struct BoxPieces {
  uint8_t horizontal = 0;
  uint8_t vertical = 0;
  uint8_t topLeft = 0;
  uint8_t topRight = 0;
  uint8_t bottomLeft = 0;
  uint8_t bottomRight = 0;
  bool operator==(const BoxPieces&) const = default;
};

// Pieces of box style 1-4; any other style draws every piece with the character of that code.
BoxPieces boxPiecesOf(int style);

// What the toolkit keeps for the whole run.
struct ScreenState {
  int displayClass = 0;            // platform::AdapterClass 1..11; 0 until detectDisplay ran
  uint16_t videoSegment = 0xB800;  // B000h for displays on the monochrome port
  bool retraceWait = false;        // CGA only; cell accesses here need no wait
  BoxPieces boxPieces;             // those of the last drawBox
  uint8_t padCharacter = ' ';      // pads the elements of writeTextLines
  FieldEditorResume fieldEditor;   // the last edit, for resuming it
  PickerState picker;              // the last pick, for resuming it
};

class ScreenKit {
 public:
  explicit ScreenKit(platform::Screen& screen) : screen_(screen) {}
  // One toolkit state per program: a copy would edit and pick with a stale one.
  ScreenKit(const ScreenKit&) = delete;
  ScreenKit& operator=(const ScreenKit&) = delete;

  platform::Screen& screen() { return screen_; }
  platform::CellPage& page() { return screen_.page(); }
  ScreenState& state() { return state_; }
  const ScreenState& state() const { return state_; }

  // The display class: asked once from the screen, then the stored value.
  platform::AdapterClass detectDisplay();

  // Writes the text from (row, column).
  void writeText(std::string_view text, int row, int column, int attribute);
  // Writes the text from the cursor position.
  void writeTextAtCursor(std::string_view text, int attribute);
  // Writes `count` elements (1..255, no more than the array holds), one per row from the cursor
  // position down: of each, `width` characters from its character `firstCharacter` (counted from
  // 1), padded with the pad character where the element ends.
  void writeTextLines(std::span<const std::string> elements, int count, int firstCharacter,
                      int width, int attribute);
  // Frame only, the interior untouched; needs at least 3 x 3 cells. Stores the pieces used.
  void drawBox(int top, int left, int bottom, int right, int style, int attribute);
  // Fills the rectangle with blanks.
  void clearRect(int top, int left, int bottom, int right, int attribute);
  // Sets the attribute of every cell of the rectangle, 255 included; characters stay.
  void paintRect(int top, int left, int bottom, int right, int attribute);
  // Copies destination.size() characters from (row, column) into destination.
  void readScreenText(int row, int column, std::string& destination);

  void capsLockOff() { screen_.setCapsLock(false); }
  void capsLockOn() { screen_.setCapsLock(true); }
  // Drops every typed-ahead key.
  void flushKeyboard() { screen_.flushKeyboard(); }
  // Waits n timer ticks (between n - 1 and n ticks in all); n <= 0 returns at once.
  void waitTicks(int n);

  // Single-cell writes: character and attribute (255 keeps), character alone, attribute alone
  // (255 written like any other attribute).
  void putCell(int index, uint8_t character, int attribute);
  void putCharacter(int index, uint8_t character);
  void putAttribute(int index, int attribute);

 private:
  void ensureDetected() {
    if (state_.displayClass == 0) detectDisplay();
  }

  platform::Screen& screen_;
  ScreenState state_;
};

// Line and block characters to plain ASCII for printing, in place: shades, │, ║ and blocks become
// "|", ─ "-", ═ and ≡ "=", every other code 128-255 "+"; 0-127 stay.
void toPrintableAscii(std::string& text);

}  // namespace screenkit
