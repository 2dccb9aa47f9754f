// writeNumber and the number picture on any picture and value text: the cells written are the
// picture's own, plus, for a number wider than its field, the run of cells just before the field
// that the number needs; the literal text stands where it belongs; the field shows a number.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/number_picture.h"
#include "platform/core/cell_page.h"
#include "platform/display/headless_backend.h"
#include "platform/display/screen.h"
#include "screenkit/number_output.h"
#include "screenkit/screenkit.h"
#include "tests/fuzz/fuzz_support.h"

using platform::CellPage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int row = input.ConsumeIntegralInRange(-30, 60);
  const int column = input.ConsumeIntegralInRange(-100, 200);
  const int textAttribute = input.ConsumeIntegralInRange(0, 255);
  const int numberAttribute = input.ConsumeIntegralInRange(0, 255);
  const std::string value = input.ConsumeRandomLengthString(40);
  const std::string picture = input.ConsumeRemainingBytesAsString();

  const numtext::NumberPicture field = numtext::parseNumberPicture(picture);
  std::string text;
  if (field.hasField) {
    fuzz::require(field.fieldStart >= 0 && field.fieldWidth > 0 &&
                      field.fieldStart + field.fieldWidth <= static_cast<int>(picture.size()),
                  "the field lies inside the picture", picture);
    text = numtext::numberFieldText(value, field);
    fuzz::require(static_cast<int>(text.size()) >= field.fieldWidth, "the field is filled");
    // At most the value's digits and the zeros of a three-digit exponent, a separator for each
    // three, the sign, "$", the point and the decimals; or the field's own width.
    const std::size_t digits = value.size() + 1000;
    const std::size_t longest =
        std::max<std::size_t>(field.fieldWidth, 3 + digits * 4 / 3 + field.decimals);
    fuzz::require(text.size() <= longest, "the text stays near its field", value);
    fuzz::require(text.find_first_not_of("0123456789.,$+-* ") == std::string::npos,
                  "the field shows a number", value + " -> " + text);
  }

  // One screen for the whole run: every input starts from the same filled page.
  static platform::HeadlessBackend backend;
  static platform::Screen screen(backend);
  static screenkit::ScreenKit kit(screen);
  const platform::Cell mark{0xB1, 0x5A};
  kit.page().fill(mark);
  screenkit::writeNumber(kit, value, picture, textAttribute, numberAttribute, -1, row, column);

  const long start = static_cast<long>(CellPage::indexOf(row, column));
  long first = start;  // the first cell that may change
  if (field.hasField)
    first = std::min(start,
                     start + field.fieldStart + field.fieldWidth - static_cast<long>(text.size()));
  const long end = field.hasField ? start + static_cast<long>(picture.size()) : start;
  const auto where = [&](int index) {
    return picture + " | " + value + " | " + text + " at " + std::to_string(index);
  };
  for (int index = 0; index < CellPage::kCells; ++index) {
    const platform::Cell cell = kit.page().cell(index);
    if (index < first || index >= end) {
      if (cell != mark)
        fuzz::require(false, "no cell outside the picture and number changes", where(index));
      continue;
    }
    const long k = index - start;  // position in the picture
    const long inText =
        index - (start + field.fieldStart + field.fieldWidth - static_cast<long>(text.size()));
    platform::Cell expected;
    if (inText >= 0 && inText < static_cast<long>(text.size())) {
      // 255 keeps what the cell had: the mark, or the literal text written just before.
      const int under =
          k >= 0 && k < field.fieldStart && textAttribute != 255 ? textAttribute : mark.attribute;
      expected = {static_cast<uint8_t>(text[inText]),
                  static_cast<uint8_t>(numberAttribute == 255 ? under : numberAttribute)};
    } else {
      expected = {static_cast<uint8_t>(picture[k]),
                  static_cast<uint8_t>(textAttribute == 255 ? mark.attribute : textAttribute)};
    }
    if (cell != expected) fuzz::require(false, "the picture's cells", where(index));
  }
  return 0;
}
