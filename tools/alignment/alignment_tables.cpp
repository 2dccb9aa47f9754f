// Writes the three alignment tables into a directory, after checking every row: the exact
// solution and the row as the file holds it must both make the three-way sum an all-pass, with
// every component positive.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/alignment/alignment_solver.h"
#include "tools/alignment/three_way_sections.h"

namespace {

constexpr double kExactToleranceDb = 1e-6;
constexpr double kShippedToleranceDb = 1e-3;  // a tenth of what the designs must meet

struct Check {
  double exactDb = 0;
  double shippedDb = 0;
  double smallestGain = 1e300;
};

// Checks a row at a few lower frequencies, each swept from 10 Hz to 100 kHz, and the same row
// rounded to what the file holds; an empty string when it passes.
std::string checkRow(const alignment::TableKind& kind, const alignment::AlignmentRow& row,
                     Check& check) {
  const alignment::AlignmentRow shipped = alignment::roundedToFloat(kind, row);
  for (double lowerHz : {100.0, 300.0, 1000.0}) {
    for (const auto* candidate : {&row, &shipped}) {
      const auto sections = alignment::designSections(kind, *candidate, lowerHz, 8);
      const std::string bad = alignment::firstNonPositive(sections);
      if (!bad.empty()) return bad + " is not positive";
      const double db = alignment::worstSumDeviationDb(sections, 10, 100000, 200);
      double& worst = candidate == &row ? check.exactDb : check.shippedDb;
      worst = std::max(worst, db);
      check.smallestGain = std::min(check.smallestGain, sections.excessGain);
    }
  }
  if (check.exactDb > kExactToleranceDb) return "the exact row is not an all-pass";
  if (check.shippedDb > kShippedToleranceDb) return "the rounded row is not an all-pass";
  return "";
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Solves for the three-way alignment tables and writes them into a directory."};
  app.set_version_flag("--version", "alignment_tables 0.1.0");
  std::string directory;
  app.add_option("directory", directory, "where TSGPP.DTA, TSGPN.DTA and FSGP.DTA go")
      ->required()
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);

  for (const alignment::TableKind& kind : alignment::kTableKinds) {
    auto rows = alignment::solveTable(kind);
    if (!rows) {
      std::cerr << "alignment_tables: " << rows.error() << "\n";
      return 1;
    }
    Check check;
    for (const alignment::AlignmentRow& row : rows.value()) {
      const std::string failure = checkRow(kind, row, check);
      if (!failure.empty()) {
        std::cerr << "alignment_tables: " << kind.fileName << ", ratio " << row.ratio << ": "
                  << failure << "\n";
        return 1;
      }
    }
    const std::filesystem::path path = std::filesystem::path(directory) / kind.fileName;
    if (!writeFile(path, alignment::tableText(kind, rows.value()))) {
      std::cerr << "alignment_tables: cannot write " << path.string() << "\n";
      return 1;
    }
    std::printf("%s: %zu rows, sum within %.1e dB (exact) and %.1e dB (as written), G >= %.4f\n",
                std::string(kind.fileName).c_str(), rows.value().size(), check.exactDb,
                check.shippedDb, check.smallestGain);
  }
  return 0;
}
