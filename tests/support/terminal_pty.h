// A pseudo-terminal whose screen side is collected as bytes: a terminal for measuring and
// checking what the terminal output sends, without a real terminal.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/result.h"

namespace platform {

class PseudoTerminal {
 public:
  static Result<std::unique_ptr<PseudoTerminal>> open(int rows, int columns);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The program's side of the terminal (its input and output).
  FILE* terminal() const { return terminal_; }
  void setSize(int rows, int columns);
  // Waits until nothing more arrives for a short while, then returns (and forgets) everything
  // the program has sent so far.
  std::string take();

 private:
  PseudoTerminal() = default;
  void readLoop();

  int controller_ = -1;
  FILE* terminal_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::atomic<long> lastArrival_{0};
};

}  // namespace platform
