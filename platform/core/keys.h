// Keys as a PC keyboard reports them: a character code, or 0 and a scan code for extended keys.
#pragma once

#include <cstdint>

namespace platform {

struct KeyPress {
  uint8_t ascii = 0;  // 0 for an extended key
  uint8_t scan = 0;   // scan code of an extended key
  bool extended() const { return ascii == 0; }
  bool operator==(const KeyPress&) const = default;
};

namespace scan {
constexpr uint8_t kShiftTab = 15, kAltR = 19, kAltC = 46;
constexpr uint8_t kF1 = 59, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

inline constexpr KeyPress charKey(uint8_t code) {
  return {code, 0};
}
inline constexpr KeyPress extendedKey(uint8_t scanCode) {
  return {0, scanCode};
}

// Scan code of Alt with a letter (either case); 0 for anything else.
inline constexpr uint8_t altLetterScan(char letter) {
  constexpr uint8_t kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return kScans[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScans[letter - 'A'];
  return 0;
}

enum class FunctionModifier { kPlain, kShift, kCtrl, kAlt };

// Scan code of function key F1..F12 with one modifier: F1-F10 59-68, Shift 84-93, Ctrl 94-103,
// Alt 104-113; F11 and F12 133/134, Shift 135/136, Ctrl 137/138, Alt 139/140. 0 for others.
inline constexpr uint8_t functionKeyScan(int number, FunctionModifier modifier) {
  const int row = static_cast<int>(modifier);
  if (number >= 1 && number <= 10) {
    constexpr uint8_t kBase[] = {scan::kF1, 84, 94, 104};
    return static_cast<uint8_t>(kBase[row] + number - 1);
  }
  if (number == 11 || number == 12) return static_cast<uint8_t>(133 + 2 * row + number - 11);
  return 0;
}

}  // namespace platform
