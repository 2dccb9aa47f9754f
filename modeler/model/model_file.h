// The model file: plain CP437 text in XFILES, CR LF line ends, written and read by one field walk
// that also serves the parameter editor, so the field order and its conditions exist once.
#pragma once

#include <string>
#include <string_view>

#include "modeler/model/speaker_model.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

enum class WalkMode { kRead, kWrite, kEdit };

// The fields in the order of the file and of the editor.
enum class Field {
  kDriverCount,
  kDriverDescription,
  kLowCornerHz,
  kLowDamping,
  kHighCornerHz,
  kHighDamping,
  kHighRolloffOrder,
  kPolarity,
  kSensitivityDb,
  kDepthInches,
  kStepFrequencyHz,
  kStepHeightDb,
  kCrossoverChoice,
  kComponent,
  kModelDescription,
};

// Whether the walk goes on with the current driver, or leaves the rest of it (the editor's Tab:
// the remaining fields, the reference level and the network preparation are skipped).
enum class Flow { kNext, kEndDriver };
using Step = platform::Result<Flow>;

// The mode-specific side of the walk. The walk calls it field by field; `slot` is the driver
// slot, 0 for the model's own fields. A failed step ends the whole walk with its error.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual WalkMode mode() const = 0;

  virtual Step integerField(Field field, int slot, int16_t& value) = 0;
  virtual Step singleField(Field field, int slot, float& value) = 0;
  virtual Step stringField(Field field, int slot, std::string& value) = 0;
  // The file's line break after a group of fields; only the writer cares.
  virtual void endLine() {}
  // False once nothing but an end-of-file mark is left (only a reader ever gets there).
  virtual bool hasMore() const { return true; }
  // Called before each driver's first field (the editor draws its screen there).
  virtual void beginDriver(int /*slot*/) {}

  // The component list of a driver with a network: by default value by value, k0, k1, ... up to
  // and including the first negative one. The editor replaces it with the component editor.
  virtual Step componentList(int slot, DriverParams& driver);

  // The error for a value the model cannot hold; a reader names the item it just read.
  virtual platform::Error invalid(int slot, const std::string& what) const;
};

// Walks the drivers of `model` with `visitor`: the driver count, each driver record (the
// optional fields only when the field governing them is not 0), the driver descriptions and the
// model description. In edit mode each driver's description comes first and the model
// description is not visited. The reference level is recomputed after each driver's step fields
// and the driver's network prepared after its crossover choice and components.
platform::Status walkDrivers(SpeakerModel& model, FieldVisitor& visitor);

// Reads the model from the text of a model file. All driver slots are emptied first; the model
// description keeps its value when the file ends before it. On failure `model` is untouched.
platform::Status readModelText(SpeakerModel& model, std::string_view text);
// The text saveModel writes for `model`; fails only for a model that breaks its own limits.
platform::Result<std::string> modelFileText(const SpeakerModel& model);

// Loads the file at `path` (DOS-style, as filePath keeps it); filePath becomes `path` and
// modified 0. Errors name the file, the item and what is wrong; on failure `model` is untouched.
// A file larger than the file layer's text bound (1 MiB) is refused.
platform::Status loadModel(SpeakerModel& model, std::string_view path, platform::FileLayer& files);
// The same with the file read from `file` (a path from the shell, named so in errors; "-" reads
// standard input) and recorded as `filePath`.
platform::Status loadModelFile(SpeakerModel& model, const std::string& file,
                               std::string_view filePath, platform::FileLayer& files);

// Writes the model to `path` (DOS-style) by the file layer's safe replace, so a failed save
// leaves the old file in place. On success filePath becomes `path` and modified 0.
platform::Status saveModel(SpeakerModel& model, std::string_view path, platform::FileLayer& files);

}  // namespace modeler
