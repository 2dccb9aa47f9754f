// The headless designer: the design entries as command-line words, checked with the entry
// screens' ranges, computed and written out as the parts list or the modeler's file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "designer/model/design_model.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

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
  std::string family = "apc";           // apc or lr, cpc or butterworth, in any case
  std::optional<std::string> polarity;  // "NN", "NNY", ...
  std::vector<std::string> descriptions;
  // Where the alignment tables are looked for, in order: the first that holds the table the
  // design reads is used (the first of all when none does, so that the error names it there).
  std::vector<std::filesystem::path> tableDirectories = {"."};
};

// Where `vantorex design` looks for the tables without --tables: the current directory, then the
// installation's share folder beside the executable's bin/ (../share/zentra as installed, or
// ../share); from the build tree's bin/ the source tree's share/.
std::vector<std::filesystem::path> defaultTableDirectories(const std::filesystem::path& executable);

// A design computed from a request, or why there is none.
struct DesignOutcome {
  platform::Result<DesignModel> design;
  // What the refusal ends `vantorex design` with: kUsageStatus when the request itself is at
  // fault (an entry, a ratio the design cannot take), kFailedStatus when a table it needs
  // cannot be read.
  int failureStatus = 0;
};

// Fills and computes a design from the request. A refused entry gives an error that names the
// field and its range; a three-way ratio the design cannot take gives the entry screens' text.
// The alignment tables are read through `files`.
DesignOutcome designRequested(const DesignRequest& request, platform::FileLayer& files);

// designRequested's design alone.
platform::Result<DesignModel> runDesignRequest(const DesignRequest& request,
                                               platform::FileLayer& files);

}  // namespace designer
