/*
 * Compares a dumped screen with a golden cell by cell and builds a readable account of the
 * differences. Golden text, golden attribute letters and the text dump pass through linesOf,
 * cellsOf and screenOf, which bring each to 25 rows of 80 cells; the attribute dump is parsed from
 * hex into numbers. dumpMatches then walks the rows, gathering faults of the golden in `problem`
 * and differences in `message`, and decides at the end which to report.
 */
#include "tests/support/screen_match.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {
namespace {

constexpr int kRows = 25, kColumns = 80;

using Row = std::vector<std::string>;  // one UTF-8 character per cell

// "\nab\n\ncd\n" gives "ab", "" and "cd": the first line feed is dropped, and the last ends a line
// without opening another. The views point into the caller's text.
std::vector<std::string_view> linesOf(std::string_view text) {
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Row cellsOf(std::string_view line) {
  Row cells;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    // The lead byte tells the length: "─" starts with 0xE2, below 0xF0, so it takes 3 bytes and
    // fills one cell.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    cells.emplace_back(line.substr(i, length));
    i += length;
  }
  return cells;
}

// Rows of cells, padded with `blank` to the whole screen; a golden too big is reported.
std::vector<Row> screenOf(std::string_view text, const std::string& blank, std::string& problem,
                          const char* what) {
  std::vector<Row> rows;
  for (std::string_view line : linesOf(text)) rows.push_back(cellsOf(line));
  if (static_cast<int>(rows.size()) > kRows)
    problem += std::string(what) + ": " + std::to_string(rows.size()) + " rows, more than 25\n";
  // Extra rows are cut off once reported, as extra cells are below, so that the comparison can
  // index 25 by 80 without further checks.
  rows.resize(kRows);
  for (int r = 0; r < kRows; ++r) {
    if (static_cast<int>(rows[r].size()) > kColumns)
      problem += std::string(what) + " row " + std::to_string(r + 1) + ": " +
                 std::to_string(rows[r].size()) + " cells, more than 80\n";
    rows[r].resize(kColumns, blank);
  }
  return rows;
}

std::string joined(const Row& row) {
  std::string out;
  for (const std::string& cell : row) out += cell;
  return out;
}

std::string hex(int attribute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", attribute & 0xFF);
  return text;
}

}  // namespace

::testing::AssertionResult dumpMatches(std::string_view textDump, std::string_view attributeDump,
                                       const ScreenGolden& golden) {
  std::string problem;
  const std::vector<Row> wantText = screenOf(golden.text, " ", problem, "golden text");
  const std::vector<Row> wantLetters =
      screenOf(golden.attributes, " ", problem, "golden attributes");
  const std::vector<Row> gotText = screenOf(textDump, " ", problem, "text dump");

  // The attribute dump is two hex digits a cell; shown again as legend letters.
  std::map<int, char> letterOf;
  // emplace keeps the first entry, so when two letters share an attribute the lower one in the
  // map's order is shown.
  for (const auto& [letter, attribute] : golden.legend) letterOf.emplace(attribute & 0xFF, letter);
  // Cells absent from the attribute dump count as attribute 00.
  std::vector<std::vector<int>> gotAttributes(kRows, std::vector<int>(kColumns, 0));
  const std::vector<std::string_view> attributeLines = linesOf(attributeDump);
  // Cell c is at characters 2c and 2c + 1, so c = 3 reads 6 and 7; half a pair at the end of a
  // line is left out.
  for (int r = 0; r < kRows && r < static_cast<int>(attributeLines.size()); ++r)
    for (int c = 0; c < kColumns && 2 * c + 1 < static_cast<int>(attributeLines[r].size()); ++c)
      gotAttributes[r][c] = std::stoi(std::string(attributeLines[r].substr(2 * c, 2)), nullptr, 16);

  std::ostringstream message;
  int differingRows = 0;
  for (int r = 0; r < kRows; ++r) {
    std::string marks(kColumns, ' ');
    bool textDiffers = false;
    for (int c = 0; c < kColumns; ++c)
      if (wantText[r][c] != gotText[r][c]) marks[c] = '^', textDiffers = true;
    if (textDiffers) {
      ++differingRows;
      message << "row " << r + 1 << " text:\n  golden |" << joined(wantText[r]) << "|\n  actual |"
              << joined(gotText[r]) << "|\n          " << marks << "\n";
    }

    marks.assign(kColumns, ' ');
    Row wantRow(kColumns), gotRow(kColumns);
    std::string cells;
    int listed = 0;
    for (int c = 0; c < kColumns; ++c) {
      // Legend keys are single chars, so a multi-byte cell is looked up as '?'.
      const char letter = wantLetters[r][c].size() == 1 ? wantLetters[r][c][0] : '?';
      const auto known = golden.legend.find(letter);
      const int got = gotAttributes[r][c];
      const auto gotLetter = letterOf.find(got);
      wantRow[c] = std::string(1, letter);
      gotRow[c] = std::string(1, gotLetter == letterOf.end() ? '?' : gotLetter->second);
      // An unknown letter is a fault of the golden, not a difference of the screen, so the cell is
      // not compared.
      if (known == golden.legend.end()) {
        problem += "golden attributes row " + std::to_string(r + 1) + " column " +
                   std::to_string(c + 1) + ": '" + wantLetters[r][c] + "' is not in the legend\n";
        continue;
      }
      if ((known->second & 0xFF) == got) continue;
      marks[c] = '^';
      // Only the first eight cells are spelled out, but `listed` goes on counting, so a ninth adds
      // the " ..." below.
      if (listed++ < 8)
        cells += " " + std::to_string(c + 1) + ":" + hex(known->second) + "/" + hex(got);
    }
    if (listed > 0) {
      // A row that differs in both text and attributes counts twice, once for each.
      ++differingRows;
      message << "row " << r + 1 << " attributes ('?' not in the legend):\n  golden |"
              << joined(wantRow) << "|\n  actual |" << joined(gotRow) << "|\n          " << marks
              << "\n  column:golden/actual" << cells << (listed > 8 ? " ..." : "") << "\n";
    }
  }
  // Faults in the input come before differences: a comparison with a cut or unreadable golden
  // would mislead.
  if (!problem.empty()) return ::testing::AssertionFailure() << "malformed input:\n" << problem;
  if (differingRows == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from the golden (" << differingRows
                                       << " rows of text or attributes):\n"
                                       << message.str();
}

}  // namespace test_support
