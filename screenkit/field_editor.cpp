/*
 * Edits a field directly in the cells of the screen page: while keys come in the page holds the
 * current text, and the caller's string is written again only at the end. editField fills or
 * reuses the field record in the kit's state, then Editor::run takes keys until one ends the edit.
 * The editor reads place, width and mode through a reference to that record, so it must be filled
 * before the editor's cells are used.
 */
#include "screenkit/field_editor.h"

#include <algorithm>

#include "platform/core/keys.h"
#include "screenkit/screenkit.h"

namespace screenkit {
namespace {

using platform::CellPage;
using platform::CursorShape;

uint8_t upperCased(uint8_t character, bool upperCase) {
  if (upperCase && character >= 'a' && character <= 'z') return character - 32;
  return character;
}

// Tests single characters, not number syntax: "1-+E" passes, while a space is refused.
bool numericCharacter(uint8_t c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// Insert shows a tall block, overwrite a low bar; their scan lines depend on the character
// height of the display (14 lines on the monochrome adapters, 8 on the others).
CursorShape shapeFor(bool insertMode, int displayClass) {
  const bool tallCells = displayClass == platform::adapter::kMonochrome ||
                         displayClass == platform::adapter::kHercules;
  if (tallCells) return insertMode ? CursorShape{6, 13} : CursorShape{12, 13};
  return insertMode ? CursorShape{3, 7} : CursorShape{6, 7};
}

class Editor {
 public:
  Editor(ScreenKit& kit, FieldEditorResume& field) : kit_(kit), page_(kit.page()), field_(field) {}

  // Runs the key loop from the field's current state; returns the exit code.
  int run(int numericOnly) {
    for (;;) {
      placeCursor();
      const platform::KeyPress key = kit_.screen().readKey();
      if (!key.extended()) {
        const uint8_t code = key.ascii;
        // Backspace is a step left and a delete there: in "ABC" with the cursor on C, B goes and C
        // moves under the cursor.
        if (code == 8) {
          if (position_ == 0) return 8;
          --position_;
          deleteAtCursor();
        } else if (code < 32) {
          return code;
        } else if (numericOnly == 1 && !numericCharacter(code)) {
          continue;
        } else {
          const uint8_t character = upperCased(code, field_.upperCase);
          // Shifts from the right end so that each character is read before its cell is
          // overwritten; the last one drops off. X typed at position 1 of a full "ABCD" gives
          // "AXBC".
          if (field_.insertMode)
            for (int k = last(); k > position_; --k) kit_.putCharacter(cell(k), characterAt(k - 1));
          kit_.putCharacter(cell(position_), character);
          if (position_ == last()) return character;
          ++position_;
        }
        continue;
      }
      switch (key.scan) {
        case platform::scan::kLeft:
          // Scan codes are returned negated to keep them apart from characters: Left is -75, while
          // 75 is a typed K.
          if (position_ == 0) return -platform::scan::kLeft;
          --position_;
          break;
        case platform::scan::kRight:
          if (position_ == last()) return -platform::scan::kRight;
          ++position_;
          break;
        case platform::scan::kDel:
          deleteAtCursor();
          break;
        case platform::scan::kHome:
          position_ = 0;
          break;
        case platform::scan::kEnd: {
          const int used = usedLength();
          // The used length is also the position after the last non-blank: 5 for "AB CD" in width
          // 8. A full field gives 8, hence the limit to 7.
          position_ = std::min(used, last());
          break;
        }
        case platform::scan::kAltC:
          for (int k = 0; k <= last(); ++k) setCell(cell(k), ' ');
          position_ = 0;
          break;
        // Brings back the text passed to this call of editField, which on a resume need not be
        // that of the first edit.
        case platform::scan::kAltR:
          for (int k = 0; k <= last(); ++k)
            setCell(cell(k), upperCased(original(k), field_.upperCase));
          break;
        case platform::scan::kIns:
          field_.insertMode = !field_.insertMode;
          page_.cursorShape = shapeFor(field_.insertMode, kit_.state().displayClass);
          break;
        default:
          return -static_cast<int>(key.scan);
      }
    }
  }

  void setOriginal(const std::string& text) { original_ = text; }
  void setPosition(int position) { position_ = position; }
  int position() const { return position_; }

  // Characters up to the last non-blank one; only code 32 counts as blank.
  int usedLength() const {
    for (int k = last(); k >= 0; --k)
      if (characterAt(k) != ' ') return k + 1;
    return 0;
  }
  uint8_t characterAt(int k) const { return page_.cell(cell(k)).character; }
  int cell(int k) const { return field_.startIndex + k; }
  int last() const { return field_.width - 1; }

  // A field cell in the edit attribute; unlike the text output, 255 is an attribute like others.
  void setCell(int index, uint8_t character) {
    page_.setCell(index, {character, static_cast<uint8_t>(field_.editAttribute)});
  }

  // Cells are numbered across rows, so a field may run on into the next one: with 80 columns,
  // index 85 is row 2, column 6.
  void placeCursor() {
    const int index = cell(position_);
    page_.cursorRow = index / CellPage::kColumns + 1;
    page_.cursorColumn = index % CellPage::kColumns + 1;
  }

 private:
  // The cells after the cursor move one left; the last gets a blank and keeps its attribute.
  void deleteAtCursor() {
    // Left to right, so each character is read before it is overwritten; on the last position only
    // the blank is written.
    for (int k = position_; k < last(); ++k) kit_.putCharacter(cell(k), characterAt(k + 1));
    kit_.putCharacter(cell(last()), ' ');
  }
  uint8_t original(int k) const {
    return k < static_cast<int>(original_.size()) ? static_cast<uint8_t>(original_[k]) : ' ';
  }

  ScreenKit& kit_;
  CellPage& page_;
  FieldEditorResume& field_;
  std::string original_;
  int position_ = 0;
};

}  // namespace

void editField(ScreenKit& kit, std::string& text, int& length, int& exitCode, int numericOnly,
               int upperCase, int exitAttribute, int editAttribute, int row, int column) {
  // Beyond this check the width is at least 1, so last() is a valid position.
  if (text.empty()) return;
  kit.detectDisplay();
  FieldEditorResume& field = kit.state().fieldEditor;
  CellPage& page = kit.page();
  Editor editor(kit, field);

  // A resume continues the last field; with none yet, or a text of another width (which could
  // not be copied back whole), it is a new edit.
  const bool resume = (exitCode == kEditResumeCursor || exitCode == kEditResumeColumn) &&
                      field.valid && field.width == static_cast<int>(text.size());
  if (resume) {
    // A resume edits the characters standing on the screen; `text` serves only for the width check
    // and Alt+R. Attribute, upper case and insert mode come from the record, numericOnly from this
    // call.
    for (int k = 0; k <= editor.last(); ++k) kit.putAttribute(editor.cell(k), field.editAttribute);
    // A column outside the field goes to its nearest end: with first column 10 and width 5, column
    // 12 gives position 2, column 30 position 4.
    if (exitCode == kEditResumeCursor)
      editor.setPosition(field.cursorPosition);
    else
      editor.setPosition(std::clamp(column - field.firstColumn, 0, editor.last()));
  } else {
    field.valid = true;
    field.row = row;
    field.firstColumn = column;
    field.width = static_cast<int>(text.size());
    field.lastColumn = column + field.width - 1;
    field.startIndex = CellPage::indexOf(row, column);
    // Must precede the change of shape below. A resume keeps the saved one, so its exit restores
    // the shape from before the new edit.
    field.savedShape = page.cursorShape;
    // The limit of 4 takes in both insert shapes of shapeFor (13 - 6 = 7, 7 - 3 = 4) and neither
    // overwrite shape (1).
    field.insertMode =
        static_cast<int>(field.savedShape.endLine) - static_cast<int>(field.savedShape.startLine) >=
        4;
    field.editAttribute = editAttribute & 0xFF;
    field.upperCase = upperCase == 1;
    for (int k = 0; k <= editor.last(); ++k)
      editor.setCell(editor.cell(k), upperCased(static_cast<uint8_t>(text[k]), field.upperCase));
    editor.setPosition(0);
  }
  editor.setOriginal(text);
  page.cursorShape = shapeFor(field.insertMode, kit.state().displayClass);

  const int code = editor.run(numericOnly);

  field.cursorPosition = editor.position();
  exitCode = code;
  length = editor.usedLength();
  for (int k = 0; k <= editor.last(); ++k) text[k] = static_cast<char>(editor.characterAt(k));
  for (int k = 0; k <= editor.last(); ++k) kit.putAttribute(editor.cell(k), exitAttribute);
  page.cursorShape = field.savedShape;
}

FieldExit editField(ScreenKit& kit, std::string& text, const FieldLayout& layout, int entryCode) {
  // The long form leaves both values alone for an empty text, so these presets are then the
  // result.
  FieldExit result{entryCode, static_cast<int>(text.size())};
  editField(kit, text, result.length, result.code, layout.numericOnly ? 1 : 0,
            layout.upperCase ? 1 : 0, layout.exitAttribute, layout.editAttribute, layout.row,
            layout.column);
  return result;
}

}  // namespace screenkit
