// The one-line field editor of both programs: the caller's text is edited in place on the screen
// and the key that ended the edit is reported; the caller decides what it means.
#pragma once

#include <string>

#include "platform/core/cell_page.h"

namespace screenkit {

class ScreenKit;

// Exit code on entry.
constexpr int kEditNew = 0;           // a new edit (what both programs pass)
constexpr int kEditResumeCursor = 1;  // resume the last field, cursor where that edit ended
constexpr int kEditResumeColumn = 2;  // resume the last field, cursor on the given column

// The last new edit, kept for resuming it.
struct FieldEditorResume {
  bool valid = false;  // a field has been edited
  int row = 0;
  int firstColumn = 0;
  int lastColumn = 0;
  int width = 0;
  int startIndex = 0;      // cell number of the field's first character
  int cursorPosition = 0;  // 0-based position in the field at the last exit
  bool insertMode = false;
  int editAttribute = 0;
  bool upperCase = false;
  platform::CursorShape savedShape;  // in effect before the edit, restored at every exit
};

// Edits `text` (its length is the field width) at (row, column).
//   length:   out, characters up to the last non-blank one at exit (0 when all blank);
//   exitCode: in kEditNew / kEditResumeCursor / kEditResumeColumn; out the key that ended it:
//             13 Enter, 27 Esc, 9 Tab, 8 Backspace on the first position, any other code 1-31,
//             32-255 a character typed into the last position (it is in the field),
//             -75 Left on the first position, -77 Right on the last, -(scan code) any other
//             extended key the editor does not handle (-72 Up, -59 F1, -15 Shift+Tab ...);
//   numericOnly 1: only 0-9 + - . E e can be typed; upperCase 1: a-z shown and kept as A-Z;
//   the field gets editAttribute while edited and exitAttribute when the edit ends (both as
//   given: 255 is not "keep" here).
// The text comes back as edited on every exit, Esc included; the cursor shape is restored and
// the cursor stays where it was during the last key. An empty text returns at once with length
// and exit code untouched.
void editField(ScreenKit& kit, std::string& text, int& length, int& exitCode, int numericOnly,
               int upperCase, int exitAttribute, int editAttribute, int row, int column);

// Where a field sits and how it is edited, by name, so that a call site cannot swap two of the
// integers of the long form above.
struct FieldLayout {
  int row;
  int column;
  int editAttribute;
  int exitAttribute;
  bool numericOnly = false;
  bool upperCase = false;
};

// How an edit ended: the exit code and the length, as the long form reports them.
struct FieldExit {
  int code;
  int length;
  bool operator==(const FieldExit&) const = default;
};

// The long form with the values of `layout`; `entryCode` is kEditNew or one of the resumes. An
// empty text returns at once as {entryCode, 0}.
FieldExit editField(ScreenKit& kit, std::string& text, const FieldLayout& layout,
                    int entryCode = kEditNew);

}  // namespace screenkit
