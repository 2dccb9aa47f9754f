// The alignment tables of the APC three-way designs of orders 3 and 4: text files of rows
// "ratio a b g" (order 3) or "ratio a b c g" (order 4), ascending by ratio.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace designer {

enum class AlignmentTable {
  kTsgpp,  // order 3, mid polarity "N"
  kTsgpn,  // order 3, mid polarity "Y"
  kFsgp,   // order 4
};

std::string_view tableFileName(AlignmentTable table);  // "TSGPP.DTA", ...

struct AlignmentRow {
  float ratio = 0;
  float a = 0;
  float b = 0;
  float c = 0;  // order 4 only
  float g = 0;
  int number = 0;  // which row of the file, from 1
};

constexpr int kMaxAlignmentRows = 59;

// The first row whose ratio is not below `ratio`; the 59th row when none of the first 59 is.
// A file that cannot be read (named as opened: with `directory` unless that is "."), that ends
// before the lookup stops or holds text where a number belongs gives an error naming the file
// and the cause. The file is read through `files`.
platform::Result<AlignmentRow> lookUpAlignment(AlignmentTable table, float ratio,
                                               const std::filesystem::path& directory,
                                               platform::FileLayer& files);

}  // namespace designer
