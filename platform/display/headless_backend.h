// A display without a terminal: keys come from a list (a script), the page is only kept.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/display/backend.h"

namespace platform {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(std::vector<KeyPress> keys = {},
                           AdapterClass adapterClass = adapter::kVgaColour)
      : keys_(std::move(keys)), adapter_(adapterClass) {}

  void present(const CellPage& page) override {
    lastPresented_ = page;
    ++presentCount_;
  }
  // Both throw KeysExhausted once the script is used up.
  KeyPress waitKey() override;
  bool keyPending() override;
  // Nothing is typed ahead in a script, so a flush never drops a scripted key.
  std::optional<KeyPress> pollKey() override { return std::nullopt; }
  AdapterClass detectAdapter() override { return adapter_; }

  void addKeys(const std::vector<KeyPress>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  std::size_t keysLeft() const { return keys_.size() - next_; }
  const CellPage& lastPresented() const { return lastPresented_; }
  int presentCount() const { return presentCount_; }

 private:
  std::vector<KeyPress> keys_;
  std::size_t next_ = 0;
  AdapterClass adapter_;
  CellPage lastPresented_;
  int presentCount_ = 0;
};

}  // namespace platform
