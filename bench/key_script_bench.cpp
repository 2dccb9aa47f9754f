// Key script parsing against the script's length: one line of named keys, the shape a
// generated script takes. The time per key should stay flat as the script grows.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/display/key_script.h"

static void BM_NamedKeysOnOneLine(benchmark::State& state) {
  std::string script;
  for (int64_t i = 0; i < state.range(0); ++i) script += "{Home}";
  for (auto _ : state) {
    auto keys = platform::parseKeyScript(script);
    benchmark::DoNotOptimize(keys);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NamedKeysOnOneLine)->RangeMultiplier(8)->Range(1000, 512000);
