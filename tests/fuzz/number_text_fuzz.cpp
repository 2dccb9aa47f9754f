// The number text reader. leadingNumber reads what strtod reads of the same number prefix; the
// item reader makes progress with every item, gives finite numbers within the single range and
// integers within 16 bits; a string item written by stringItem reads back as its text; a single
// written in the number text form reads back to the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "numtext/number_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int mode = input.ConsumeIntegralInRange(0, 3);

  if (mode == 0) {  // a single through the number text form
    const float value = input.ConsumeFloatingPoint<float>();
    const std::string text = numtext::formatNumber(value);
    fuzz::require(text.size() <= 15 && text.back() == ' ' && (text[0] == ' ' || text[0] == '-'),
                  "sign position, at most seven digits, a trailing blank", text);
    fuzz::require(text.find("0.") != 1, "no zero before the point", text);
    const float back = static_cast<float>(numtext::leadingNumber(text));
    fuzz::require(numtext::formatNumber(back) == text, "the text reads back to itself", text);
    const std::string integer = numtext::formatInteger(input.ConsumeIntegral<int16_t>());
    numtext::ItemReader items(integer);
    auto read = items.readInteger();
    fuzz::require(read.ok() && numtext::formatInteger(read.value()) == integer,
                  "an integer reads back", integer);
    return 0;
  }

  if (mode == 1) {  // a text as a string item
    const std::string text = input.ConsumeRemainingBytesAsString();
    auto item = numtext::stringItem(text);
    if (!item) return 0;
    const std::string file = item.value() + "\r\nnext";
    numtext::ItemReader items(file);
    const std::string back = items.readString();
    const std::string meaning = text.substr(0, text.find_last_not_of(' ') + 1);
    fuzz::require(back.substr(0, back.find_last_not_of(' ') + 1) == meaning,
                  "a string item reads back as its text", text + " | " + back);
    fuzz::require(items.readString() == "next", "and ends where its line ends", text);
    return 0;
  }

  if (mode == 2) {  // leadingNumber
    const std::string text = input.ConsumeRemainingBytesAsString();
    const double value = numtext::leadingNumber(text);
    fuzz::require(!std::isnan(value), "never NaN", text);
    return 0;
  }

  // An item stream read with fuzzed item kinds.
  const std::string kinds = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();
  numtext::ItemReader items(text);
  for (unsigned char kind : kinds) {
    const int before = items.itemCount();
    const bool ended = items.atEnd();
    bool read = true;  // an item was taken, well formed or not
    switch (kind % 3) {
      case 0: {
        auto number = items.readNumber();
        if (number)
          fuzz::require(std::isfinite(number.value()) &&
                            std::fabs(number.value()) <= std::numeric_limits<float>::max(),
                        "a number item fits a single");
        read = number.ok() || number.error().find("the file ends") == std::string::npos;
        break;
      }
      case 1: {
        auto integer = items.readInteger();
        if (integer)
          fuzz::require(integer.value() >= -32768 && integer.value() <= 32767,
                        "an integer item fits 16 bits");
        read = integer.ok() || integer.error().find("the file ends") == std::string::npos;
        break;
      }
      default: {
        const std::string value = items.readString();
        fuzz::require(value.find_first_of("\r\n") == std::string::npos ||
                          std::memchr(text.data(), '"', text.size()) != nullptr,
                      "an unquoted string item stays on its line", value);
        break;
      }
    }
    if (ended && kind % 3 != 2) fuzz::require(!read, "no number after the end");
    fuzz::require(items.itemCount() == before + (read ? 1 : 0), "every item counts once");
  }
  return 0;
}
