#include "designer/model/alignment_table.h"

#include <cmath>
#include <string>

#include "numtext/number_text.h"
#include "platform/files/file_layer.h"

namespace designer {

std::string_view tableFileName(AlignmentTable table) {
  switch (table) {
    case AlignmentTable::kTsgpp:
      return "TSGPP.DTA";
    case AlignmentTable::kTsgpn:
      return "TSGPN.DTA";
    case AlignmentTable::kFsgp:
      return "FSGP.DTA";
  }
  return "";
}

platform::Result<AlignmentRow> lookUpAlignment(AlignmentTable table, float ratio,
                                               const std::filesystem::path& directory,
                                               platform::FileLayer& files) {
  const std::string name(tableFileName(table));
  // Named as opened: the table alone in the current directory, else with its directory.
  const std::string path = directory == "." ? name : (directory / name).string();
  auto read = files.readFile(path, platform::kMaxTextFileBytes, platform::FileRole::kStored);
  if (!read) return platform::failure(read.error());
  const std::string& text = read.value();

  numtext::ItemReader reader(text);
  const bool order4 = table == AlignmentTable::kFsgp;
  AlignmentRow row;
  for (int rowNumber = 1; rowNumber <= kMaxAlignmentRows; ++rowNumber) {
    float* fields[5] = {&row.ratio, &row.a, &row.b, order4 ? &row.c : &row.g, &row.g};
    const char* names[5] = {"the ratio", "a", "b", order4 ? "c" : "g", "g"};
    for (int i = 0; i < (order4 ? 5 : 4); ++i) {
      auto value = reader.readNumber();
      if (!value) {
        if (reader.atEnd())
          return platform::failure(name + ": the file ends in row " + std::to_string(rowNumber) +
                                   ", before a row with a ratio of at least" +
                                   numtext::screenNumber(ratio));
        return platform::failure(name + ": row " + std::to_string(rowNumber) + ": " +
                                 value.error());
      }
      // Every coefficient divides somewhere in the section formulas: a zero, negative or
      // infinite one would give components of no meaning and still an export. Judged as the
      // single it becomes, so that 1E-50 (0 as a single) is refused too.
      const float single = static_cast<float>(value.value());
      if (!(single > 0) || !std::isfinite(single))
        return platform::failure(name + ": row " + std::to_string(rowNumber) + ": " + names[i] +
                                 " is " + numtext::screenNumber(single).substr(single < 0 ? 0 : 1) +
                                 ", where only a number above zero belongs");
      *fields[i] = single;
    }
    row.number = rowNumber;
    if (!(row.ratio < ratio)) break;
  }
  return row;
}

}  // namespace designer
