// The part optimizer on the acceptance table's hardest common case: the APC three-way of order 3
// (400 / 3200 Hz, 8 ohms, 12 parts), every part moved 20 % off (up and down in turn), fitted back
// to the design's own summed level at 24 points per octave over 200 Hz - 15 kHz, one thread. Per
// method of the continuous search, and with the E12 walk after it; the counters say how many
// evaluations it took and how near it came (RMS dB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_models.h"
#include "designer/model/export_design.h"
#include "designer/model/three_way.h"
#include "modeler/engine/part_optimizer.h"
#include "modeler/model/model_file.h"

namespace {

modeler::SpeakerModel threeWayThirdOrder() {
  designer::DesignModel design = bench::threeWayFourthOrder();
  design.order = 3;
  auto outcome = designer::designThreeWay(design, platform::hostFiles(),
                                          {.tableDirectory = bench::tableDirectory()});
  if (!outcome || outcome.value().next != designer::ThreeWayNext::kDesigned) {
    std::fprintf(stderr, "the three-way design failed\n");
    std::exit(2);
  }
  modeler::SpeakerModel model;
  modeler::clearModel(model);
  if (!modeler::readModelText(model, designer::exportText(design))) std::exit(2);
  return model;
}

void BM_OptimizeThreeWay(benchmark::State& state) {
  const modeler::SpeakerModel design = threeWayThirdOrder();
  modeler::SpeakerModel moved = design;
  int turn = 0;
  for (const modeler::PartRef& part : modeler::movableParts(design))
    moved.drivers[part.slot].components[part.k] *= (turn++ % 2 == 0) ? 1.2f : 0.8f;
  for (int slot = 1; slot <= moved.driverCount; ++slot)
    modeler::prepareNetwork(moved.drivers[slot]);

  const modeler::MeasuredDrivers ideal{};
  modeler::OptimizeRequest request;
  const int n = int(std::ceil(std::log2(15000.0 / 200) * 24));
  for (int i = 0; i <= n; ++i) request.frequencyHz.push_back(200 * std::pow(75.0, double(i) / n));
  request.targetDb = modeler::systemLevelDb(design, ideal, request.frequencyHz);
  request.parts = modeler::movableParts(moved);
  request.method = static_cast<modeler::OptimizeMethod>(state.range(0));
  if (state.range(1)) request.series = network::Series::kE12;
  modeler::OptimizeResult result;
  for (auto _ : state) {
    result = modeler::optimizeParts(moved, ideal, request);
    benchmark::ClobberMemory();
  }
  state.counters["parts"] = double(request.parts.size());
  state.counters["points"] = double(request.frequencyHz.size());
  state.counters["evaluations"] = result.evaluations;
  state.counters["rms_before_db"] = result.before.rmsDb;
  state.counters["rms_after_db"] = result.after.rmsDb;
}
// Method: 0 BOBYQA, 1 Subplex, 2 L-BFGS (central differences); then 0 continuous, 1 E12.
BENCHMARK(BM_OptimizeThreeWay)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
