/*
 * Writes a number into the cells of a picture in two passes: first the literal text around the
 * field, then the number, aligned to the field's right end. The order matters, because a number
 * wider than its field has to overwrite literal characters already written.
 */
#include "screenkit/number_output.h"

#include "numtext/number_picture.h"
#include "screenkit/screenkit.h"

namespace screenkit {

using numtext::NumberPicture;
using platform::CellPage;

void writeNumber(ScreenKit& kit, std::string_view value, std::string_view picture,
                 int textAttribute, int numberAttribute, int /*page*/, int row, int column) {
  kit.detectDisplay();
  const NumberPicture field = numtext::parseNumberPicture(picture);
  if (!field.hasField) return;
  const int start = CellPage::indexOf(row, column);
  for (int k = 0; k < static_cast<int>(picture.size()); ++k) {
    // Field cells are skipped here and written only by the number, so a shorter text would leave
    // the cells before it as they were.
    if (k >= field.fieldStart && k < field.fieldStart + field.fieldWidth) continue;
    kit.putCell(start + k, static_cast<uint8_t>(picture[static_cast<std::size_t>(k)]),
                textAttribute);
  }
  const std::string text = numtext::numberFieldText(value, field);
  // Right-aligned on the field's last cell; a wider number runs on over the cells before it.
  const int end = start + field.fieldStart + field.fieldWidth;
  // With a field 6 wide at offset 5, the end is start + 11; a text of 8 characters then begins at
  // start + 3, two cells before the field.
  const int first = end - static_cast<int>(text.size());
  for (int k = 0; k < static_cast<int>(text.size()); ++k)
    kit.putCell(first + k, static_cast<uint8_t>(text[static_cast<std::size_t>(k)]),
                numberAttribute);
}

}  // namespace screenkit
