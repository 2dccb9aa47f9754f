// Every float through modeler::lanes::atan and modeler::lanes::tan, each compared bit for bit
// with the C library's own function (any NaN matches any NaN). Prints the mismatches, the first
// few with their bits, and the time. Usage: lane_math_atan_check [threads [atan|tan]]
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modeler/lane_math.h"

namespace {

// The fields are raw bit patterns, not floats, so that a signed zero or a NaN's payload prints
// exactly as it was compared.
struct Mismatch {
  std::uint32_t input;
  std::uint32_t lanes;
  std::uint32_t library;
};

// One tally serves all workers of a checkAll call. They write count and first only under lock;
// checkAll reads both without it, after the joins.
struct Tally {
  std::mutex lock;
  std::uint64_t count = 0;
  std::vector<Mismatch> first;
};

// Comparing bits tells +0 from -0, which == would accept as equal. NaNs are let through first
// because their payloads may differ.
bool same(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The range is half open over bit patterns. The bounds are 64-bit because the last end is 2^32,
// which a 32-bit integer can't hold.
template <typename Lanes, typename Library>
void checkRange(std::uint64_t begin, std::uint64_t end, Lanes lanes, Library library,
                Tally& tally) {
  constexpr std::size_t kBlock = 4099;  // not a multiple of 8: every call ends in a tail
  std::vector<float> in(kBlock), out(kBlock);
  std::uint64_t count = 0;
  std::vector<Mismatch> first;
  for (std::uint64_t base = begin; base < end; base += kBlock) {
    // A slice of 1048576 floats makes 255 full blocks and one of 3331, which also leaves 3 over
    // after groups of eight.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - base));
    for (std::size_t i = 0; i < n; ++i) in[i] = std::bit_cast<float>(std::uint32_t(base + i));
    lanes(in.data(), out.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      float expected = library(in[i]);
      if (same(out[i], expected)) continue;
      ++count;
      // The cap bounds the memory when a whole range differs; count still takes in the rest.
      if (first.size() < 10)
        first.push_back({std::uint32_t(base + i), std::bit_cast<std::uint32_t>(out[i]),
                         std::bit_cast<std::uint32_t>(expected)});
    }
  }
  // Merging once per range, not per mismatch, keeps the workers from queueing for the lock.
  std::lock_guard<std::mutex> guard(tally.lock);
  tally.count += count;
  tally.first.insert(tally.first.end(), first.begin(), first.end());
}

template <typename Lanes, typename Library>
std::uint64_t checkAll(const char* name, unsigned threads, Lanes lanes, Library library) {
  auto start = std::chrono::steady_clock::now();
  Tally tally;
  std::vector<std::thread> workers;
  constexpr std::uint64_t kAll = std::uint64_t(1) << 32;
  // Many more slices than threads, taken in turn, so that slow ranges spread out.
  constexpr std::uint64_t kSlices = 4096;
  std::mutex next;
  std::uint64_t slice = 0;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        std::uint64_t mine;
        {
          std::lock_guard<std::mutex> guard(next);
          // slice stays at 4096 from here on, so the other workers stop at the same test.
          if (slice == kSlices) return;
          mine = slice++;
        }
        // Each slice is 2^20 patterns: slice 1 runs from 0x00100000 up to, but without,
        // 0x00200000.
        checkRange(mine * (kAll / kSlices), (mine + 1) * (kAll / kSlices), lanes, library, tally);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %llu mismatches of 4294967296 floats, %.1f s on %u threads\n", name,
              static_cast<unsigned long long>(tally.count), seconds, threads);
  // Slices are merged as they finish, so the list need not be in input order.
  for (const Mismatch& m : tally.first)
    std::printf("  x=0x%08x (%.9g): lanes 0x%08x (%.9g), library 0x%08x (%.9g)\n", m.input,
                double(std::bit_cast<float>(m.input)), m.lanes,
                double(std::bit_cast<float>(m.lanes)), m.library,
                double(std::bit_cast<float>(m.library)));
  return tally.count;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? unsigned(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  // Both a non-numeric argument and an unknown core count give 0, which would start no worker and
  // check nothing.
  if (threads == 0) threads = 1;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("vectorised: %s\n", modeler::lanes::vectorised() ? "yes" : "no");
  std::uint64_t bad = 0;
  std::string only = argc > 2 ? argv[2] : "";
  // The lambda picks the float overload; the bare name std::atan is overloaded and could not be
  // deduced as a template argument.
  if (only.empty() || only == "atan")
    bad += checkAll("atan", threads, modeler::lanes::atan, [](float x) { return std::atan(x); });
  if (only.empty() || only == "tan")
    bad += checkAll("tan", threads, modeler::lanes::tan, [](float x) { return std::tan(x); });
  // The count itself would not do as an exit status: where only the low 8 bits survive, 256
  // mismatches would read as success.
  return bad == 0 ? 0 : 1;
}
