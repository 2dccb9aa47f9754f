/*
 * Turns a request of typed words into a computed design, or into a refusal that names the option
 * at fault. designRequested reads the common entries first, because the number of drivers decides
 * how the polarity, the descriptions and the impedance list are judged, and then hands the same
 * DesignModel to the two-way or the three-way path. Numbers go through entry, which checks the
 * form and then the range before anything is stored from them. Refusals travel back as results
 * with a message; only the three-way path is given the file layer, and only it can end with
 * kFailedStatus.
 */
#include "designer/cli/design_command.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "designer/model/alignment_table.h"
#include "designer/model/three_way.h"
#include "designer/model/two_way.h"
#include "numtext/number_text.h"
#include "platform/core/cp437.h"
#include "platform/files/file_layer.h"
#include "platform/session/command_line.h"
#include "platform/session/workspace.h"

namespace designer {
namespace {

// Compares with the ASCII digits directly, so the locale plays no part and a negative char is
// simply no digit; std::isdigit would need an unsigned char value.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Plain decimal only: an optional sign, digits with an optional point, an optional exponent.
// strtod alone would also take hex, "inf", "nan" and leading blanks.
bool isPlainDecimal(std::string_view text) {
  // `digits` counts both sides of the point together, so "5." and ".5" pass while "." does not.
  std::size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  // Empty text, a lone sign and a lone point all end here.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent needs a digit of its own: "1e" and "1e+" are refused, where strtod would quietly
    // read 1 and stop at the letter.
    const std::size_t exponentStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == exponentStart) return false;
  }
  // Whatever is left over refuses the text, so "8 " and "8ohm" fail although they begin with a
  // number.
  return i == text.size();
}

// The slot of each place in a three-way list: low, mid, high.
constexpr std::size_t kThreeWaySlots[] = {1, 3, 2};

// The form is checked before the conversion, so strtod is sure to use the whole text and needs no
// end pointer to prove it.
platform::Result<double> parseNumber(std::string_view option, const std::string& text) {
  if (!isPlainDecimal(text))
    return platform::failure(std::string(option) + ": " + numtext::quotedItem(text) +
                             " is not a number");
  return std::strtod(text.c_str(), nullptr);  // 1e999 gives infinity, which no range holds
}

// Form first, then range. A message from parseNumber already begins with the option, while the one
// from checkEntry gets it added here, so callers pass either on unchanged.
platform::Result<double> entry(std::string_view option, const std::string& text,
                               const EntryRange& range) {
  auto value = parseNumber(option, text);
  if (!value) return value;
  if (auto inRange = checkEntry(range, value.value(), text); !inRange)
    return platform::failure(std::string(option) + ": " + inRange.error());
  return value;
}

// Keeps empty pieces: "8,,8" gives three parts with an empty one in the middle, and empty text
// gives one empty part. The caller's count therefore follows the commas as typed, and an empty
// part is refused later as not a number.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    // At the last piece `at` is npos, and npos - start is still a count far past the end, which
    // substr cuts to what remains.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The common entries: how many drivers (the return value), the order and the family.
platform::Result<int> readCommonEntries(const DesignRequest& request, DesignModel& design) {
  auto ways = entry("--ways", request.ways, kDriverCountRange);
  if (!ways) return platform::failure(ways.error());
  // Compared as a double before the cast to int, so 2.5 is refused instead of being cut to 2.
  if (ways.value() != 2 && ways.value() != 3)
    return platform::failure("--ways: number of drivers must be 2 or 3");
  const int driverCount = static_cast<int>(ways.value());

  auto order = entry("--order", request.order, kOrderRange);
  if (!order) return platform::failure(order.error());

  startNewDesign(design);
  design.driverCount = static_cast<int16_t>(driverCount);
  // A fraction is not refused on this line: rounding half to even takes 2.5 to 2 and 3.5 to 4.
  design.order = static_cast<int16_t>(numtext::roundHalfEven(order.value()));

  // The families by their own names, or by the alignments that tell them apart.
  std::string family = request.family;
  // The cast to unsigned char is needed because tolower is undefined for the negative values that
  // a plain char can hold. Only this copy is lowered; the refusal quotes the family as typed.
  for (char& c : family) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (family == "apc" || family == "lr") {
    design.family = TopologyFamily::kApc;
  } else if (family == "cpc" || family == "butterworth") {
    design.family = TopologyFamily::kCpc;
  } else {
    return platform::failure("--family: " + numtext::quotedItem(request.family) +
                             " is none of apc, lr, cpc and butterworth");
  }
  return driverCount;
}

// Each driver's polarity, description and sensitivity.
platform::Status readDrivers(const DesignRequest& request, int driverCount, DesignModel& design) {
  const bool three = driverCount == 3;
  // Without --polarity each driver gets N, so the default is "NN" or "NNN" and passes the same
  // check as a typed value.
  std::string polarity = request.polarity.value_or(std::string(driverCount, 'N'));
  for (char& c : polarity) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The loop below indexes polarity[at] for each driver and relies on this length check.
  if (polarity.size() != static_cast<std::size_t>(driverCount) ||
      polarity.find_first_not_of("YN") != std::string::npos)
    return platform::failure("--polarity: give Y or N for each of the " +
                             std::to_string(driverCount) + " drivers" +
                             (three ? " (low, mid, high), as NYN" : ", as NN"));
  // Fewer descriptions than drivers are accepted; the drivers left over get an empty one.
  if (request.descriptions.size() > static_cast<std::size_t>(driverCount))
    return platform::failure("--description: at most one for each of the " +
                             std::to_string(driverCount) + " drivers");
  // For three ways, places 0, 1 and 2 go to slots 1, 3 and 2; for two ways, places 0 and 1 go to
  // slots 1 and 2. Slot 0 is not filled here.
  for (std::size_t at = 0; at < static_cast<std::size_t>(driverCount); ++at) {
    // The lists run low, mid, high, as --impedance does; the mid is slot 3.
    DesignDriver& driver = design.drivers[three ? kThreeWaySlots[at] : at + 1];
    // The shell's UTF-8 becomes the files' code page before the width counts its characters.
    const std::string given = at < request.descriptions.size() ? request.descriptions[at] : "";
    auto cp437 = platform::utf8ToCp437(given);
    if (!cp437)
      return platform::failure("--description: " + numtext::quotedItem(given) + " " +
                               cp437.error());
    auto description = checkDescription(cp437.value());
    if (!description) return platform::failure("--description: " + description.error());
    driver.description = description.value();
    driver.polarity = std::string(1, polarity[at]);
    // The request has no entry for sensitivity, so each driver gets the same constant.
    driver.sensitivityDb = kFixedSensitivityDb;
  }
  return platform::success();
}

// Expects the common entries and drivers in `design` already, and exactly two impedances, which
// designRequested has counted. Options that belong to three ways are refused rather than ignored,
// and no entry is stored until all three have passed.
platform::Result<DesignModel> designTwoWayRequest(const DesignRequest& request,
                                                  const std::vector<std::string>& impedances,
                                                  DesignModel& design) {
  if (request.lower || request.higher)
    return platform::failure("--lower, --higher: for three ways; two ways take --frequency");
  if (request.absorb) return platform::failure("--absorb: for three ways only");
  if (!request.frequency) return platform::failure("--frequency: required for two ways");
  auto frequency = entry("--frequency", *request.frequency, kFrequencyRange);
  if (!frequency) return platform::failure(frequency.error());
  auto lp = entry("--impedance", impedances[0], kLpImpedanceRange);
  if (!lp) return platform::failure(lp.error());
  auto hp = entry("--impedance", impedances[1], kHpImpedanceRange);
  if (!hp) return platform::failure(hp.error());
  // The model keeps this frequency as a 16-bit whole number, so 1000.4 becomes 1000. The cast
  // checks nothing: kFrequencyRange must not reach beyond 32767.
  design.crossoverFrequencyHz = static_cast<int16_t>(numtext::roundHalfEven(frequency.value()));
  design.lpImpedance = static_cast<float>(lp.value());
  design.hpImpedance = static_cast<float>(hp.value());
  designTwoWay(design);
  return design;
}

// The two crossover frequencies, the three impedances and the gain choice.
platform::Status readThreeWayEntries(const DesignRequest& request,
                                     const std::vector<std::string>& impedances,
                                     DesignModel& design) {
  // The mirror of the two-way checks: a --frequency given with three ways is an error, not a spare
  // value.
  if (request.frequency)
    return platform::failure("--frequency: for two ways; three ways take --lower and --higher");
  if (!request.lower || !request.higher)
    return platform::failure("--lower, --higher: both required for three ways");
  auto lower = entry("--lower", *request.lower, kLowerFrequencyRange);
  if (!lower) return platform::failure(lower.error());
  auto higher = entry("--higher", *request.higher, kHigherFrequencyRange);
  if (!higher) return platform::failure(higher.error());
  // In the order of the typed list, low, mid, high, so that ranges[i] belongs to impedances[i].
  // The caller has made sure that there are three.
  const EntryRange* ranges[3] = {&kLowImpedanceRange, &kMidImpedanceRange, &kHighImpedanceRange};
  float values[3];
  for (int i = 0; i < 3; ++i) {
    auto value = entry("--impedance", impedances[i], *ranges[i]);
    if (!value) return platform::failure(value.error());
    values[i] = static_cast<float>(value.value());
  }
  // Unlike the two-way frequency, these stay fractional: they are stored as float without
  // rounding.
  design.lowerFrequencyHz = static_cast<float>(lower.value());
  design.higherFrequencyHz = static_cast<float>(higher.value());
  design.lowImpedance = values[0];
  design.midImpedance = values[1];
  design.highImpedance = values[2];
  design.absorbGain = request.absorb;
  return platform::success();
}

// The first directory that holds the design's alignment table (the first of all when none does).
struct TableDirectory {
  std::filesystem::path directory;
  // Tells a real hit from the fallback; designThreeWayRequest lists the places searched only when
  // this is false.
  bool found = false;
};

// Has to run after the entries are stored, since the table's name depends on the design. A design
// for which alignmentTableFor names no table gets the fallback too.
TableDirectory findTableDirectory(const DesignRequest& request, const DesignModel& design) {
  TableDirectory tables{request.tableDirectories.empty() ? "." : request.tableDirectories.front()};
  if (const auto table = alignmentTableFor(design)) {
    for (const std::filesystem::path& directory : request.tableDirectories) {
      // With an error code, is_regular_file does not throw on a directory that cannot be read; it
      // answers false and the search goes on to the next.
      std::error_code error;
      const std::string name = (directory / std::string(tableFileName(*table))).string();
      if (std::filesystem::is_regular_file(platform::resolveHostPath(name), error))
        return {directory, true};
    }
  }
  return tables;
}

DesignOutcome refused(std::string message, int status = platform::kUsageStatus) {
  return {platform::failure(std::move(message)), status};
}

// Two kinds of refusal leave here. A failed result from designThreeWay means the table could not
// be used, and ends with kFailedStatus; a result that is not kDesigned is blamed on the two
// frequencies, and ends with the usage status.
DesignOutcome designThreeWayRequest(const DesignRequest& request, platform::FileLayer& files,
                                    const std::vector<std::string>& impedances,
                                    DesignModel& design) {
  if (auto entries = readThreeWayEntries(request, impedances, design); !entries)
    return refused(entries.error());
  const TableDirectory tables = findTableDirectory(request, design);
  auto outcome = designThreeWay(design, files, ThreeWayOptions{false, tables.directory});
  if (!outcome) {
    // Missing everywhere: say where it was looked for, not only where it was opened.
    std::string message = outcome.error();
    // Directories "." and "share" add "; looked in ., share". With a single directory the list
    // would say nothing new.
    if (!tables.found && request.tableDirectories.size() > 1) {
      message += "; looked in ";
      for (std::size_t i = 0; i < request.tableDirectories.size(); ++i)
        message += (i == 0 ? "" : ", ") + request.tableDirectories[i].string();
    }
    return refused(message, platform::kFailedStatus);
  }
  if (outcome.value().next != ThreeWayNext::kDesigned)
    return refused("--lower, --higher: " + outcome.value().message);
  return {design, platform::kDoneStatus};
}

}  // namespace

// The current directory comes first because findTableDirectory takes the first hit, so a local
// table wins over an installed one.
std::vector<std::filesystem::path> defaultTableDirectories(
    const std::filesystem::path& executable) {
  std::vector<std::filesystem::path> directories = {"."};
  for (const std::filesystem::path& share : platform::installedShareDirectories(executable))
    directories.push_back(share);
  return directories;
}

DesignOutcome designRequested(const DesignRequest& request, platform::FileLayer& files) {
  DesignModel design;
  auto driverCount = readCommonEntries(request, design);
  if (!driverCount) return refused(driverCount.error());
  const bool three = driverCount.value() == 3;
  if (auto drivers = readDrivers(request, driverCount.value(), design); !drivers)
    return refused(drivers.error());

  // This count is what lets both paths index the list without checking it again.
  const std::vector<std::string> impedances = split(request.impedances, ',');
  if (impedances.size() != static_cast<std::size_t>(driverCount.value()))
    return refused(three ? "--impedance: give low, mid and high, as 8,8,8"
                         : "--impedance: give low-pass and high-pass, as 8,8");

  design.validForApc = true;
  design.validForCpc = true;
  if (three) return designThreeWayRequest(request, files, impedances, design);
  auto twoWay = designTwoWayRequest(request, impedances, design);
  if (!twoWay) return refused(twoWay.error());
  return {std::move(twoWay.value()), platform::kDoneStatus};
}

// Drops the exit status, for callers that need just the design or its message.
platform::Result<DesignModel> runDesignRequest(const DesignRequest& request,
                                               platform::FileLayer& files) {
  return designRequested(request, files).design;
}

}  // namespace designer
