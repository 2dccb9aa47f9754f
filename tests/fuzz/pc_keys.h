// The PC key codes the programs compare with: a character code 1..255, or 0 and one of the scan
// codes a PC keyboard reports for the keys the decoders know.
#pragma once

#include <set>

#include "platform/core/keys.h"

namespace fuzz {

inline bool isPcKey(const platform::KeyPress& key) {
  using platform::FunctionModifier;
  if (!key.extended()) return true;
  static const std::set<int> kScans = [] {
    std::set<int> scans = {platform::scan::kShiftTab, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83,
                           // Ctrl and Alt with the cursor block
                           115, 116, 117, 118, 119, 132, 141, 145, 146, 147, 151, 152, 153, 155,
                           157, 159, 160, 161, 162, 163};
    for (char c = 'A'; c <= 'Z'; ++c) scans.insert(platform::altLetterScan(c));
    for (int f = 1; f <= 12; ++f)
      for (auto m : {FunctionModifier::kPlain, FunctionModifier::kShift, FunctionModifier::kCtrl,
                     FunctionModifier::kAlt})
        scans.insert(platform::functionKeyScan(f, m));
    return scans;
  }();
  return kScans.count(key.scan) > 0;
}

}  // namespace fuzz
