// The headless designer: the design entries as command-line words, checked with the entry
// screens' ranges, computed and written out as the parts list or the modeler's file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "designer/design_model.h"
#include "platform/result.h"

namespace designer {

// The entries as typed (numbers still text, so that the refusals can quote them).
struct DesignRequest {
  std::string ways;
  std::string order;
  std::optional<std::string> frequency;
  std::optional<std::string> lower;
  std::optional<std::string> higher;
  std::string impedances;  // "R1,R2" or "R1,R2,R3"
  bool absorb = false;
  std::string family = "apc";
  std::optional<std::string> polarity;  // "NN", "NNY", ...
  std::vector<std::string> descriptions;
  std::filesystem::path tableDirectory = ".";
};

// Fills and computes a design from the request. A refused entry gives an error that names the
// field and its range; a three-way ratio the design cannot take gives the entry screens' text.
platform::Result<DesignModel> runDesignRequest(const DesignRequest& request);

}  // namespace designer
