#include "modeler/engine/tolerance_sweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "modeler/engine/engine_arithmetic.h"
#include "modeler/engine/response_grid.h"

namespace modeler {
namespace {

// Runs handed to a thread at a time: enough that taking one costs nothing against evaluating
// them, few enough that the cores finish together.
constexpr std::size_t kRunsPerPiece = 64;
// Runs whose results are gathered before they are stored: a float each fills a cache line.
constexpr std::size_t kRunsSideBySide = 16;

// SplitMix64's step: consecutive inputs give well-mixed, independent outputs.
std::uint64_t mixed(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The key of one run's streams, which every part of the run shares.
std::uint64_t runKey(std::uint64_t seed, int run) {
  return mixed(mixed(seed) + static_cast<std::uint64_t>(run));
}

// The numbers of one part in one run: a stream keyed by the seed, the run, the slot and k, so
// that no part's draws depend on any other's or on the order in which runs are taken.
class PartStream {
 public:
  PartStream(std::uint64_t runKey, int slot, int k)
      : key_(mixed(runKey + static_cast<std::uint64_t>(slot * 32 + k))) {}
  // Evenly in [0, 1), 53 bits.
  double unit() { return static_cast<double>(mixed(key_ + count_++) >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t key_;
  std::uint64_t count_ = 0;
};

// Slot `slot` takes part in the sweep: it has a network with a part that may move.
bool slotVaries(const DriverParams& driver, const PartTolerances& tolerances) {
  if (driver.crossoverChoice == 0) return false;
  for (int k = 1; k < network::kComponentSlots && driver.components[k] >= 0; ++k) {
    const network::Element element = network::elementOf(driver.crossoverChoice, k);
    if (element.kind == network::ElementKind::kNone) break;
    if (driver.components[k] != 0 && tolerancePercentOf(tolerances, element.kind) != 0) return true;
  }
  return false;
}

int threadCount(const ToleranceSweep& sweep, std::size_t items) {
  int threads = sweep.threads;
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<int>(std::clamp<std::size_t>(items, 1, static_cast<std::size_t>(threads)));
}

// work(begin, end) over [0, items) in pieces of `grain`, handed out one at a time to `threads`
// threads (the caller's among them) as each finishes its last, so that a core the machine
// gives to something else holds up no more than one piece. A thread the system refuses to start
// leaves its share to the others.
template <typename Work>
void inPieces(std::size_t items, std::size_t grain, int threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  auto take = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(grain);
      if (begin >= items) return;
      work(begin, std::min(items, begin + grain));
    }
  };
  std::vector<std::thread> started;
  for (int t = 1; t < threads; ++t) {
    try {
      started.emplace_back(take);
    } catch (const std::system_error&) {
      break;
    }
  }
  take();
  for (std::thread& thread : started) thread.join();
}

// The k-th smallest of values[0..n) for each k of `ranks` (each below n), with the smallest and
// the largest; values may be reordered. The values are counted into buckets evenly over their
// range, which keeps their order (the bucket of v never falls where v rises); each k-th smallest
// is then found among the few values of its own bucket. Two passes over the values instead of a
// selection's several, with the same answers.
template <typename Value, std::size_t Ranks>
void selectRanks(Value* values, std::size_t n, const std::array<std::size_t, Ranks>& ranks,
                 std::array<Value, Ranks>& kth, Value& lowest, Value& highest) {
  lowest = values[0], highest = values[0];
  for (std::size_t i = 1; i < n; ++i) {
    lowest = values[i] < lowest ? values[i] : lowest;
    highest = values[i] > highest ? values[i] : highest;
  }
  constexpr std::size_t kBuckets = 2048;
  const double width = double(highest) - double(lowest);
  if (n < 4 * kBuckets || !(width > 0) || !std::isfinite(width)) {
    // After a selection at k the values from k on are those not below it: a rank not below k
    // is selected among them alone.
    std::size_t from = 0;
    for (std::size_t r = 0; r < Ranks; ++r) {
      from = ranks[r] < from ? 0 : from;
      std::nth_element(values + from, values + ranks[r], values + n);
      kth[r] = values[ranks[r]];
      from = ranks[r];
    }
    return;
  }
  const double scale = double(kBuckets - 1) / width;
  const auto bucketOf = [&](Value v) {
    const double x = (double(v) - double(lowest)) * scale;
    return x > 0 ? std::min(kBuckets - 1, static_cast<std::size_t>(x)) : 0;  // NaN too
  };
  std::vector<std::uint32_t> counts(kBuckets, 0);
  for (std::size_t i = 0; i < n; ++i) ++counts[bucketOf(values[i])];
  // Each rank's bucket and its rank within it; each bucket that holds one gathered once.
  std::array<std::size_t, Ranks> within{}, gather{};
  std::vector<int> gatherOf(kBuckets, -1);
  std::vector<std::vector<Value>> gathered;
  for (std::size_t r = 0; r < Ranks; ++r) {
    std::size_t b = 0, before = 0;
    while (before + counts[b] <= ranks[r]) before += counts[b++];
    within[r] = ranks[r] - before;
    if (gatherOf[b] < 0) {
      gatherOf[b] = static_cast<int>(gathered.size());
      gathered.emplace_back().reserve(counts[b]);
    }
    gather[r] = static_cast<std::size_t>(gatherOf[b]);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (const int g = gatherOf[bucketOf(values[i])]; g >= 0) gathered[g].push_back(values[i]);
  for (std::size_t r = 0; r < Ranks; ++r) {
    std::vector<Value>& g = gathered[gather[r]];
    std::nth_element(g.begin(), g.begin() + within[r], g.end());
    kth[r] = g[within[r]];
  }
}

// The figures of values[0..n) (which it may reorder) as `shown` turns each into what the user
// reads. `shown` never falls where its argument rises, so it commutes with taking the k-th
// smallest: only the few values a figure is made of are turned.
template <typename Value, typename Shown>
Spread shownSpread(Value* values, std::size_t n, const Shown& shown) {
  struct Rank {
    std::size_t low;
    double fraction;
  };
  auto rank = [&](double q) {
    const double h = static_cast<double>(n - 1) * q;
    const std::size_t low = static_cast<std::size_t>(h);
    return Rank{low, h - static_cast<double>(low)};
  };
  const Rank low = rank(0.05), median = rank(0.50), high = rank(0.95);
  // Each percentile interpolates between the k-th smallest and the next.
  const auto next = [&](Rank r) { return std::min(r.low + 1, n - 1); };
  const std::array<std::size_t, 6> ranks = {low.low,      next(low), median.low,
                                            next(median), high.low,  next(high)};
  std::array<Value, 6> kth;
  Value lowest, highest;
  selectRanks(values, n, ranks, kth, lowest, highest);
  auto figure = [&](Rank r, Value at, Value above) {
    const double a = shown(at);
    if (r.fraction == 0 || r.low + 1 >= n) return a;
    return a + r.fraction * (shown(above) - a);
  };
  Spread s;
  s.min = shown(lowest);
  s.p5 = figure(low, kth[0], kth[1]);
  s.p50 = figure(median, kth[2], kth[3]);
  s.p95 = figure(high, kth[4], kth[5]);
  s.max = shown(highest);
  return s;
}

// As `zentra response` shows a point.
float levelDbOf(float magnitude) {
  return 20 * std::log10(std::max(magnitude, kSilentMagnitude));
}
float degreesOf(float phase) {
  return phase * 180 / engine::kPi;
}
// As `zentra response` shows a measured point.
double measuredLevelDb(double magnitude) {
  return 20 * std::log10(std::max(magnitude, double(kSilentMagnitude)));
}
double measuredDegrees(double phase) {
  return phase * 180 / std::numbers::pi;
}

// Each run's phase within half a turn of the nominal one (the phases lie in -pi..pi).
template <typename Value>
void besideNominal(Value* phases, std::size_t runs, Value nominal) {
  for (std::size_t r = 0; r < runs; ++r) {
    double turn = double(phases[r]) - nominal;
    turn = turn > std::numbers::pi ? turn - 2 * std::numbers::pi : turn;
    turn = turn < -std::numbers::pi ? turn + 2 * std::numbers::pi : turn;
    phases[r] = static_cast<Value>(nominal + turn);
  }
}

}  // namespace

Spread spreadOf(std::span<float> values) {
  return shownSpread(values.data(), values.size(), [](float v) { return double(v); });
}

double tolerancePercentOf(const PartTolerances& tolerances, network::ElementKind kind) {
  switch (kind) {
    case network::ElementKind::kResistor:
      return tolerances.resistorPercent;
    case network::ElementKind::kInductor:
      return tolerances.inductorPercent;
    case network::ElementKind::kCapacitor:
      return tolerances.capacitorPercent;
    default:
      return 0;
  }
}

namespace {

// `t` is the tolerance as a fraction.
double factorOf(PartDistribution distribution, double t, PartStream stream) {
  if (distribution == PartDistribution::kUniform) return 1 + t * (2 * stream.unit() - 1);
  // Box and Muller's normal draw; beyond three standard deviations, the next pair.
  for (;;) {
    const double radius = std::sqrt(-2 * std::log(1 - stream.unit()));  // 1 - u is in (0, 1]
    const double z = radius * std::cos(2 * std::numbers::pi * stream.unit());
    if (std::fabs(z) <= 3) return 1 + t * z / 3;
  }
}

// The parts of one driver that move and their tolerances as fractions: what each run's draws
// need of the choice and the tolerances, worked out once.
struct MovingParts {
  std::array<int, network::kComponentSlots> k{};
  std::array<double, network::kComponentSlots> fraction{};
  int count = 0;
};

MovingParts movingParts(const DriverParams& driver, const PartTolerances& tolerances) {
  MovingParts moving;
  for (int k = 1; k < network::kComponentSlots && driver.components[k] >= 0; ++k) {
    const network::Element element = network::elementOf(driver.crossoverChoice, k);
    if (element.kind == network::ElementKind::kNone) break;
    const double percent = tolerancePercentOf(tolerances, element.kind);
    if (percent == 0) continue;
    moving.k[moving.count] = k;
    moving.fraction[moving.count++] = percent / 100;
  }
  return moving;
}

network::Components drawn(const DriverParams& driver, const MovingParts& moving, int slot,
                          PartDistribution distribution, std::uint64_t key) {
  network::Components components = driver.components;
  if (distribution == PartDistribution::kUniform) {
    // factorOf's uniform draw written out, so that the parts' independent draws overlap.
    for (int i = 0; i < moving.count; ++i) {
      const int k = moving.k[i];
      const double u = PartStream(key, slot, k).unit();
      components[k] = static_cast<float>(components[k] * (1 + moving.fraction[i] * (2 * u - 1)));
    }
    return components;
  }
  for (int i = 0; i < moving.count; ++i) {
    const int k = moving.k[i];
    components[k] = static_cast<float>(
        components[k] * factorOf(distribution, moving.fraction[i], PartStream(key, slot, k)));
  }
  return components;
}

}  // namespace

double partFactor(const ToleranceSweep& sweep, double tolerancePercent, int run, int slot, int k) {
  return factorOf(sweep.distribution, tolerancePercent / 100,
                  PartStream(runKey(sweep.seed, run), slot, k));
}

network::Components drawnComponents(const DriverParams& driver, int slot,
                                    const ToleranceSweep& sweep, int run) {
  return drawn(driver, movingParts(driver, sweep.tolerances), slot, sweep.distribution,
               runKey(sweep.seed, run));
}

void sweepResponses(const SpeakerModel& model, const float* frequencyHz, std::size_t n,
                    const ToleranceSweep& sweep, float* magnitude, float* phase) {
  const int drivers = std::clamp<int>(model.driverCount, 0, kMaxDrivers);
  const PreparedGrid grid(model, drivers, frequencyHz, n);
  std::array<bool, kMaxDrivers + 1> varies{};
  for (int slot = 1; slot <= drivers; ++slot)
    varies[slot] = slotVaries(model.drivers[slot], sweep.tolerances);
  const bool anyVaries = std::find(varies.begin(), varies.end(), true) != varies.end();
  const std::size_t runs = static_cast<std::size_t>(std::max(sweep.runs, 0));
  std::array<MovingParts, kMaxDrivers + 1> moving{};
  for (int slot = 1; slot <= drivers; ++slot)
    moving[slot] = movingParts(model.drivers[slot], sweep.tolerances);

  inPieces(
      runs, kRunsPerPiece, threadCount(sweep, (runs + kRunsPerPiece - 1) / kRunsPerPiece),
      [&](std::size_t begin, std::size_t end) {
        std::array<network::NetworkPolynomial, kMaxDrivers + 1> polynomials{};
        PreparedGrid::Networks networks{};
        std::vector<float> m(n), p(n);
        if (!anyVaries) grid.systemResponse(networks, m.data(), p.data());
        // A few runs side by side per point, then each point's row of them stored at once:
        // whole cache lines into the output, which holds each point's runs together.
        std::vector<float> rowsM(n * kRunsSideBySide), rowsP(n * kRunsSideBySide);
        for (std::size_t first = begin; first < end; first += kRunsSideBySide) {
          const std::size_t count = std::min(kRunsSideBySide, end - first);
          for (std::size_t r = 0; r < count; ++r) {
            const int run = static_cast<int>(first + r);
            const std::uint64_t key = runKey(sweep.seed, run);
            for (int slot = 1; slot <= drivers; ++slot) {
              if (!varies[slot]) continue;
              const DriverParams& driver = model.drivers[slot];
              network::buildNetworkPolynomial(
                  driver.crossoverChoice,
                  drawn(driver, moving[slot], slot, sweep.distribution, key), polynomials[slot]);
              networks[slot] = &polynomials[slot];
            }
            // Parts that all stay give the nominal response itself.
            if (anyVaries) grid.summedResponse(networks, m.data(), p.data());
            for (std::size_t i = 0; i < n; ++i) {
              rowsM[i * kRunsSideBySide + r] = m[i];
              rowsP[i * kRunsSideBySide + r] = p[i];
            }
          }
          for (std::size_t i = 0; i < n; ++i) {
            std::copy_n(rowsM.data() + i * kRunsSideBySide, count, magnitude + i * runs + first);
            std::copy_n(rowsP.data() + i * kRunsSideBySide, count, phase + i * runs + first);
          }
        }
      });
}

ToleranceEnvelope toleranceEnvelope(const SpeakerModel& model,
                                    const std::vector<float>& frequencyHz,
                                    const ToleranceSweep& sweep) {
  const std::size_t n = frequencyHz.size();
  const std::size_t runs = static_cast<std::size_t>(std::max(sweep.runs, 1));
  ToleranceSweep taken = sweep;
  taken.runs = static_cast<int>(runs);
  std::vector<float> magnitude(n * runs), phase(n * runs);
  sweepResponses(model, frequencyHz.data(), n, taken, magnitude.data(), phase.data());

  ToleranceEnvelope envelope;
  envelope.frequencyHz = frequencyHz;
  envelope.levelDb.resize(n);
  envelope.phaseDegrees.resize(n);
  envelope.level.resize(n);
  envelope.phase.resize(n);
  std::vector<float> nominalMagnitude(n), nominalPhase(n);
  systemResponseGrid(model, model.driverCount, frequencyHz.data(), n, nominalMagnitude.data(),
                     nominalPhase.data());

  inPieces(n, 1, threadCount(sweep, n), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      float* levels = magnitude.data() + i * runs;
      float* phases = phase.data() + i * runs;
      const float nominal = nominalPhase[i];
      besideNominal(phases, runs, nominal);
      envelope.levelDb[i] = levelDbOf(nominalMagnitude[i]);
      envelope.phaseDegrees[i] = degreesOf(nominal);
      envelope.level[i] = shownSpread(levels, runs, levelDbOf);
      envelope.phase[i] = shownSpread(phases, runs, degreesOf);
    }
  });
  return envelope;
}

ToleranceEnvelope measuredToleranceEnvelope(const SpeakerModel& model, const MeasuredGrid& grid,
                                            const ToleranceSweep& sweep) {
  using Complex = std::complex<double>;
  const std::span<const double> frequencyHz = grid.frequencyHz();
  const std::size_t n = frequencyHz.size();
  const std::size_t runs = static_cast<std::size_t>(std::max(sweep.runs, 1));
  const int drivers = std::clamp<int>(model.driverCount, 0, kMaxDrivers);
  std::array<bool, kMaxDrivers + 1> varies{};
  for (int slot = 1; slot <= drivers; ++slot)
    varies[slot] = slotVaries(model.drivers[slot], sweep.tolerances);

  // The slots that stay, added once in slot order; with nothing varying this is the nominal
  // sum to the bit.
  std::vector<Complex> fixedSum(n, 0);
  for (int slot = 1; slot <= drivers; ++slot)
    if (!varies[slot])
      grid.addDriverResponse(slot, model.drivers[slot].components, fixedSum.data());
  std::vector<Complex> nominal = fixedSum;
  for (int slot = 1; slot <= drivers; ++slot)
    if (varies[slot]) grid.addDriverResponse(slot, model.drivers[slot].components, nominal.data());

  std::vector<double> magnitude(n * runs), phase(n * runs);
  inPieces(runs, kRunsPerPiece, threadCount(sweep, (runs + kRunsPerPiece - 1) / kRunsPerPiece),
           [&](std::size_t begin, std::size_t end) {
             std::vector<Complex> sum(n);
             for (std::size_t run = begin; run < end; ++run) {
               sum = fixedSum;
               for (int slot = 1; slot <= drivers; ++slot)
                 if (varies[slot])
                   grid.addDriverResponse(
                       slot,
                       drawnComponents(model.drivers[slot], slot, sweep, static_cast<int>(run)),
                       sum.data());
               for (std::size_t i = 0; i < n; ++i) {
                 magnitude[i * runs + run] = std::abs(sum[i]);
                 phase[i * runs + run] = std::arg(sum[i]);
               }
             }
           });

  ToleranceEnvelope envelope;
  envelope.frequencyHz.assign(frequencyHz.begin(), frequencyHz.end());
  envelope.levelDb.resize(n);
  envelope.phaseDegrees.resize(n);
  envelope.level.resize(n);
  envelope.phase.resize(n);
  inPieces(n, 1, threadCount(sweep, n), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      double* phases = phase.data() + i * runs;
      const double nominalPhase = std::arg(nominal[i]);
      besideNominal(phases, runs, nominalPhase);
      envelope.levelDb[i] = measuredLevelDb(std::abs(nominal[i]));
      envelope.phaseDegrees[i] = measuredDegrees(nominalPhase);
      envelope.level[i] = shownSpread(magnitude.data() + i * runs, runs, measuredLevelDb);
      envelope.phase[i] = shownSpread(phases, runs, measuredDegrees);
    }
  });
  return envelope;
}

}  // namespace modeler
