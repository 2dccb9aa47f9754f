/*
 * Finds the row of a text table that fits a given ratio. The table chosen sets both the file's
 * name and how many numbers make a row; the file is read whole on each call, and its numbers are
 * then taken in order until a row's ratio is large enough. Errors come back as text that begins
 * with the file's name.
 */
#include "designer/alignment_table.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "numtext/number_text.h"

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
                                               const std::filesystem::path& directory) {
  const std::string name(tableFileName(table));
  const std::filesystem::path path = directory / name;
  std::error_code ignored;
  // Tested first because opening a directory as a stream can succeed on some platforms and fail
  // only at the read. The error_code form does not throw; a path that does not exist gives false
  // and is reported by the open below.
  if (std::filesystem::is_directory(path, ignored))
    return platform::failure(name + ": cannot open the file (it is a directory)");
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return platform::failure(name + ": cannot open the file (" + std::strerror(errno) + ")");
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return platform::failure(name + ": cannot read the file");
  const std::string text = content.str();

  numtext::ItemReader reader(text);
  const bool order4 = table == AlignmentTable::kFsgp;
  AlignmentRow row;
  for (int rowNumber = 1; rowNumber <= kMaxAlignmentRows; ++rowNumber) {
    // Rows hold ratio, a, b, g, or with order4 ratio, a, b, c, g. In the shorter form the fifth
    // pointer is not used and c keeps its initial value.
    float* fields[5] = {&row.ratio, &row.a, &row.b, order4 ? &row.c : &row.g, &row.g};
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
      *fields[i] = static_cast<float>(value.value());
    }
    // Rows are not interpolated: with ratios 0.5, 1 and 2 in the file, 0.8 takes the row of 1.
    if (!(row.ratio < ratio)) break;
  }
  return row;
}

}  // namespace designer
