/*
 * Reads, writes and edits a speaker model through one walk over its fields. walkDrivers decides
 * which field comes next and checks the values that steer it, while a FieldVisitor supplies or
 * consumes each value: FileReader takes items from text, FileWriter builds text. The walk also
 * changes the model as it goes, cutting descriptions and refreshing derived data, even when
 * writing. Loading and saving therefore work on a copy, which replaces the caller's model only
 * after the last step that can fail.
 */
#include "modeler/model/model_file.h"

#include <optional>

#include "numtext/number_text.h"
#include "platform/files/file_layer.h"

namespace modeler {
namespace {

using platform::failure;
using platform::success;

// Shorter texts stay as they are; nothing is padded to the width.
void cutTo(std::string& text, std::size_t width) {
  if (text.size() > width) text.resize(width);
}

// One driver record. Returns early, successfully, when the visitor ends the driver.
platform::Status walkDriverRecord(SpeakerModel& model, int slot, FieldVisitor& visitor) {
  DriverParams& d = model.drivers[slot];
  const bool editing = visitor.mode() == WalkMode::kEdit;
  // Set by go when a step fails. It lets stop tell a failure from a driver ended early, which
  // counts as success, so that walkDrivers carries on with the next slot.
  std::optional<platform::Error> error;
  // True while the driver goes on.
  auto go = [&](Step step) {
    if (!step) {
      error = failure(step.error());
      return false;
    }
    return step.value() == Flow::kNext;
  };
  auto stop = [&]() -> platform::Status {
    if (error) return *error;
    return success();
  };

  visitor.beginDriver(slot);
  // The editor asks for the description first; in a file the descriptions follow the last driver
  // record, and walkDrivers visits them there.
  if (editing) {
    if (!go(visitor.stringField(Field::kDriverDescription, slot, d.description))) return stop();
    cutTo(d.description, kDriverDescriptionWidth);
  }

  if (!go(visitor.integerField(Field::kLowCornerHz, slot, d.lowCornerHz))) return stop();
  visitor.endLine();
  // A corner of 0 has no damping item in the file: the item after the 0 is already the high
  // corner. Reader and writer must share this test, or every later item would shift.
  if (d.lowCornerHz != 0) {
    if (!go(visitor.singleField(Field::kLowDamping, slot, d.lowDamping))) return stop();
    visitor.endLine();
  }

  if (!go(visitor.integerField(Field::kHighCornerHz, slot, d.highCornerHz))) return stop();
  visitor.endLine();
  // The same rule for two fields: after a high corner of 0 the next item is the polarity.
  if (d.highCornerHz != 0) {
    if (!go(visitor.singleField(Field::kHighDamping, slot, d.highDamping))) return stop();
    if (!go(visitor.integerField(Field::kHighRolloffOrder, slot, d.highRolloffOrder)))
      return stop();
    visitor.endLine();
  }

  if (!go(visitor.stringField(Field::kPolarity, slot, d.polarity))) return stop();
  visitor.endLine();
  // An empty polarity passes; two or more characters end the walk with an error.
  if (d.polarity.size() > 1)
    return visitor.invalid(
        slot, "polarity must be one letter (Y or N), found " + numtext::quotedItem(d.polarity));

  if (!go(visitor.singleField(Field::kSensitivityDb, slot, d.sensitivityDb))) return stop();
  if (!go(visitor.singleField(Field::kDepthInches, slot, d.depthInches))) return stop();
  if (!go(visitor.integerField(Field::kStepFrequencyHz, slot, d.stepFrequencyHz))) return stop();
  visitor.endLine();
  if (d.stepFrequencyHz != 0) {
    if (!go(visitor.singleField(Field::kStepHeightDb, slot, d.stepHeightDb))) return stop();
    visitor.endLine();
  } else {
    // Unlike the dampings, which keep their value when skipped, the height is zeroed, and this
    // happens before the reference level is recomputed.
    d.stepHeightDb = 0;
  }
  recomputeReferenceLevel(model);

  if (!go(visitor.integerField(Field::kCrossoverChoice, slot, d.crossoverChoice))) return stop();
  visitor.endLine();
  // Checked before the components are visited, since the choice decides whether a component list
  // follows at all.
  if (d.crossoverChoice < 0 || d.crossoverChoice > crossover::kLast)
    return visitor.invalid(
        slot, "crossover choice must be 0 to 13, found " + std::to_string(d.crossoverChoice));
  // The network is prepared for kNone too, but not when the component list fails or ends the
  // driver.
  if (d.crossoverChoice != crossover::kNone && !go(visitor.componentList(slot, d))) return stop();
  prepareNetwork(d);
  return success();
}

// Reads items from the text of a model file.
class FileReader : public FieldVisitor {
 public:
  explicit FileReader(std::string_view text) : items_(text) {}
  WalkMode mode() const override { return WalkMode::kRead; }

  Step integerField(Field, int, int16_t& value) override {
    auto number = items_.readInteger();
    if (!number) return failure(number.error());
    value = static_cast<int16_t>(number.value());
    return Flow::kNext;
  }
  Step singleField(Field, int, float& value) override {
    auto number = items_.readNumber();
    if (!number) return failure(number.error());
    value = static_cast<float>(number.value());
    return Flow::kNext;
  }
  Step stringField(Field, int, std::string& value) override {
    value = items_.readString();
    return Flow::kNext;
  }
  bool hasMore() const override { return !items_.atEnd(); }
  // Replaces the driver number by the count of items read so far, which points at the item just
  // taken from the text.
  platform::Error invalid(int, const std::string& what) const override {
    return failure("item " + std::to_string(items_.itemCount()) + ": " + what);
  }

 private:
  numtext::ItemReader items_;
};

// Names the string fields for FileWriter's error; the numeric fields never come here.
std::string_view fieldName(Field field) {
  switch (field) {
    case Field::kDriverDescription:
      return "description";
    case Field::kModelDescription:
      return "model description";
    case Field::kPolarity:
      return "polarity";
    default:
      return "text";
  }
}

// Builds the file text line by line, numbers in print zones.
class FileWriter : public FieldVisitor {
 public:
  WalkMode mode() const override { return WalkMode::kWrite; }

  Step integerField(Field, int, int16_t& value) override {
    numtext::appendZoned(line_, numtext::formatInteger(value));
    return Flow::kNext;
  }
  Step singleField(Field, int, float& value) override {
    numtext::appendZoned(line_, numtext::formatNumber(value));
    return Flow::kNext;
  }
  Step stringField(Field field, int slot, std::string& value) override {
    auto item = numtext::stringItem(value);
    // Not every text can be stored as a string item; a refusal ends the walk, and no file text is
    // returned.
    if (!item)
      return invalid(slot, std::string(fieldName(field)) + " " + numtext::quotedItem(value) +
                               " cannot be written: it " + item.error());
    numtext::appendZoned(line_, item.value());
    return Flow::kNext;
  }
  void endLine() override {
    text_ += line_;
    text_ += "\r\n";
    line_.clear();
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string line_;
};

// Parses into `fresh`, which the caller takes over only on success.
platform::Status parseInto(SpeakerModel& fresh, std::string_view text) {
  for (auto& driver : fresh.drivers) clearDriver(driver);
  // The slots are empty now: a model of no drivers has no level of its own either.
  recomputeReferenceLevel(fresh);
  FileReader reader(text);
  return walkDrivers(fresh, reader);
}

// The walk writes into the model it is given, so callers pass a copy they can drop or take over.
platform::Result<std::string> writeText(SpeakerModel& model) {
  FileWriter writer;
  auto status = walkDrivers(model, writer);
  if (!status) return failure(status.error());
  return writer.text();
}

}  // namespace

// The closing negative value is stored and gets its own line too: 4.7, 0.33, -1 makes three lines.
// A 0 does not close the list. If all slots fill without a negative value, the list is refused.
Step FieldVisitor::componentList(int slot, DriverParams& driver) {
  for (int k = 0; k < network::kComponentSlots; ++k) {
    Step step = singleField(Field::kComponent, slot, driver.components[k]);
    if (!step || step.value() != Flow::kNext) return step;
    endLine();
    if (driver.components[k] < 0) return Flow::kNext;
  }
  return invalid(slot, "more than 16 component values before the closing negative value");
}

// Slot 0 stands for the model itself and gets no driver prefix.
platform::Error FieldVisitor::invalid(int slot, const std::string& what) const {
  if (slot == 0) return failure(what);
  return failure("driver " + std::to_string(slot) + ": " + what);
}

platform::Status walkDrivers(SpeakerModel& model, FieldVisitor& visitor) {
  const bool editing = visitor.mode() == WalkMode::kEdit;
  auto count = visitor.integerField(Field::kDriverCount, 0, model.driverCount);
  if (!count) return failure(count.error());
  visitor.endLine();
  // Must come before the loop, which uses the count to index the driver slots from 1 up.
  if (model.driverCount < 0 || model.driverCount > kMaxDrivers)
    return visitor.invalid(
        0, "driver count must be 0 to 9, found " + std::to_string(model.driverCount));

  for (int slot = 1; slot <= model.driverCount; ++slot) {
    auto status = walkDriverRecord(model, slot, visitor);
    if (!status) return status;
  }
  if (editing) return success();

  // Older files end before the descriptions: what is missing keeps its value.
  for (int slot = 1; slot <= model.driverCount && visitor.hasMore(); ++slot) {
    std::string& description = model.drivers[slot].description;
    auto step = visitor.stringField(Field::kDriverDescription, slot, description);
    if (!step) return failure(step.error());
    visitor.endLine();
    cutTo(description, kDriverDescriptionWidth);
  }
  if (visitor.hasMore()) {
    auto step = visitor.stringField(Field::kModelDescription, 0, model.description);
    if (!step) return failure(step.error());
    visitor.endLine();
    cutTo(model.description, kModelDescriptionWidth);
  }
  return success();
}

platform::Status readModelText(SpeakerModel& model, std::string_view text) {
  // Starts from a copy because the text may lack the model description; filePath and modified also
  // carry over unchanged.
  SpeakerModel fresh = model;
  auto status = parseInto(fresh, text);
  if (!status) return status;
  model = std::move(fresh);
  return success();
}

platform::Result<std::string> modelFileText(const SpeakerModel& model) {
  SpeakerModel copy = model;
  return writeText(copy);
}

platform::Status loadModel(SpeakerModel& model, std::string_view path, platform::FileLayer& files) {
  return loadModelFile(model, std::string(path), path, files);
}

platform::Status loadModelFile(SpeakerModel& model, const std::string& file,
                               std::string_view filePath, platform::FileLayer& files) {
  // "-" is the shell's standard input; any other name is a model file.
  const bool standardInput = file == platform::kStandardStreamName;
  auto text = files.readFile(
      file, platform::kMaxTextFileBytes,
      standardInput ? platform::FileRole::kNamedStream : platform::FileRole::kStored);
  if (!text) return failure(text.error());
  SpeakerModel fresh = model;
  auto status = parseInto(fresh, text.value());
  if (!status)
    return failure((standardInput ? std::string("standard input") : numtext::shownName(file)) +
                   ": " + status.error());
  // filePath is copied before model is overwritten, so it may be a view of model.filePath itself.
  fresh.filePath = std::string(filePath);
  fresh.modified = false;
  model = std::move(fresh);
  return success();
}

platform::Status saveModel(SpeakerModel& model, std::string_view path, platform::FileLayer& files) {
  const std::string name(path);
  SpeakerModel saved = model;
  // The text is complete before the file is touched: a model that cannot be written leaves the old
  // file alone.
  auto text = writeText(saved);
  if (!text) return failure(numtext::shownName(name) + ": cannot save: " + text.error());
  if (auto written = files.replaceFile(name, text.value(), platform::FileRole::kStored); !written)
    return written;
  saved.filePath = name;
  saved.modified = false;
  // Only after the replace succeeds does the model take the new path, the cleared flag and the
  // changes the walk made.
  model = std::move(saved);
  return success();
}

}  // namespace modeler
