/*
 * Parses the N=FILE arguments and reads the named files into the measured data of the model's
 * drivers. Parsing bounds the driver number by kMaxDrivers; loading then checks it against the
 * model, so the model has to be loaded first. Standard input is counted over the model and both
 * kinds of file before anything is read here. FRDs are loaded before ZMAs, and the first failure
 * ends the work with its exit status.
 */
#include "modeler/cli/measured_files.h"

#include <charconv>

#include "modeler/model/measurement_file.h"
#include "numtext/number_text.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

using platform::failure;

// Reads one kind of file for its drivers; `option` names the kind in messages.
int loadKind(const std::vector<MeasuredFileArgument>& arguments, std::string_view option,
             bool impedance, const SpeakerModel& model, platform::FileLayer& files,
             MeasuredDrivers& measured, std::ostream& err) {
  // The whole list is checked before the first file of this kind is opened, so a wrong driver
  // number or a duplicate is reported without reading. Only the upper bound is tested, as parsing
  // has already refused numbers below 1.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const MeasuredFileArgument& a = arguments[i];
    const std::string named =
        std::string(option) + " " + std::to_string(a.slot) + "=" + numtext::shownName(a.path);
    if (a.slot > model.driverCount) {
      err << "zentra: " << named << ": the model has " << model.driverCount
          << (model.driverCount == 1 ? " driver\n" : " drivers\n");
      return platform::kUsageStatus;
    }
    // Compares with the earlier arguments of the same kind only; a driver may have both an FRD and
    // a ZMA.
    for (std::size_t j = 0; j < i; ++j)
      if (arguments[j].slot == a.slot) {
        err << "zentra: " << option << ": driver " << a.slot << " is given two files\n";
        return platform::kUsageStatus;
      }
  }
  for (const MeasuredFileArgument& a : arguments) {
    auto text =
        files.readFile(a.path, platform::kMaxTextFileBytes, platform::FileRole::kNamedStream);
    if (!text) {
      err << "zentra: " << text.error() << "\n";
      return platform::kFailedStatus;
    }
    // The name is used in the reader's messages, where a bare "-" would say little.
    const std::string name = a.path == platform::kStandardStreamName ? "standard input" : a.path;
    auto curve = impedance ? readZmaText(text.value(), name) : readFrdText(text.value(), name);
    if (!curve) {
      err << "zentra: " << curve.error() << "\n";
      return platform::kFailedStatus;
    }
    if (impedance)
      measured[a.slot].zma = std::move(curve.value());
    else
      measured[a.slot].frd = std::move(curve.value());
  }
  return platform::kDoneStatus;
}

}  // namespace

platform::Result<MeasuredFileArgument> parseMeasuredFileArgument(std::string_view text) {
  // The first '=' is the separator, so a file name may contain others: "2=a=b.frd" gives driver 2
  // and the file a=b.frd.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    return failure("expected N=FILE, a driver number and a file, not " + numtext::quotedItem(text));
  MeasuredFileArgument argument;
  const std::string_view number = text.substr(0, equals);
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), argument.slot);
  // The conversion stops at the first character that is not a digit, so the end is compared too;
  // otherwise "2x" would pass as 2.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      argument.slot < 1 || argument.slot > kMaxDrivers)
    return failure("the driver number must be 1 to " + std::to_string(kMaxDrivers) + ", not " +
                   numtext::quotedItem(number));
  argument.path = std::string(text.substr(equals + 1));
  if (argument.path.empty()) return failure("no file name after " + numtext::quotedItem(text));
  return argument;
}

int loadMeasuredFiles(const MeasuredFileArguments& arguments, std::string_view modelFile,
                      const SpeakerModel& model, platform::FileLayer& files,
                      MeasuredDrivers& measured, std::ostream& err) {
  // Standard input can be read through only once, so the model's use of it counts as well.
  int fromInput = modelFile == platform::kStandardStreamName ? 1 : 0;
  for (const auto* kind : {&arguments.frd, &arguments.zma})
    for (const MeasuredFileArgument& a : *kind)
      if (a.path == platform::kStandardStreamName) ++fromInput;
  if (fromInput > 1) {
    err << "zentra: standard input (-) can be read for one file only, the model or a measured "
           "file\n";
    return platform::kUsageStatus;
  }
  // On failure `measured` may already hold the files read before the bad one, so a caller should
  // not use it unless the status is kDoneStatus.
  if (const int status = loadKind(arguments.frd, "--frd", false, model, files, measured, err))
    return status;
  return loadKind(arguments.zma, "--zma", true, model, files, measured, err);
}

void writeMeasuredNotes(const std::vector<std::string>& notes, std::ostream& err) {
  for (const std::string& note : notes) err << "zentra: " << note << "\n";
}

}  // namespace modeler
