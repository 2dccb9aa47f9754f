// The terminal key decoder: whatever bytes a terminal of any of the known types sends, in any
// bursts, decode to PC key codes only.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/pc_keys.h"

// Picks one terminal name, cuts the rest of the input into bursts and decodes them all in one
// call. The result is then held to two rules: the key count is bounded by the bytes sent, and each
// key passes isPcKey.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const char* const kTerms[] = {"xterm",        "xterm-256color", "linux",
                                       "rxvt-unicode", "screen",         "tmux-256color",
                                       "vt100",        "dumb",           "unknown-term"};
  FuzzedDataProvider input(data, size);
  // The range is inclusive, so its upper end 8 must follow the nine entries of kTerms.
  const std::string term = kTerms[input.ConsumeIntegralInRange<std::size_t>(0, 8)];
  std::vector<std::string> bursts;
  // A burst may come out empty; the cap of 64 bounds the work for one input.
  while (input.remaining_bytes() > 0 && bursts.size() < 64)
    bursts.push_back(input.ConsumeRandomLengthString(64));
  std::size_t bytes = 0;
  for (const auto& burst : bursts) bytes += burst.size();

  const std::vector<platform::KeyPress> keys = platform::decodeKeyBursts(term, bursts);
  // A three-byte sequence may decode to one key or to three, but not to four.
  fuzz::require(keys.size() <= bytes, "no more keys than bytes");
  for (const platform::KeyPress& key : keys)
    fuzz::require(
        fuzz::isPcKey(key), "a PC key code",
        term + ": ascii " + std::to_string(key.ascii) + " scan " + std::to_string(key.scan));
  return 0;
}
