/*
 * Builds the benchmarks' input planes on first use from fixed seeds and returns the same objects
 * on later calls, so the rows of a run read equal data.
 */
#include "bench/bench_support.h"

#include <memory>
#include <random>

namespace zandrel::bench {

const BandPlane& RandomPlane() {
  static const std::unique_ptr<BandPlane> plane = [] {
    auto p = std::make_unique<BandPlane>();
    std::mt19937 generator(7);
    for (auto& sample : *p) sample = static_cast<std::uint8_t>(generator());
    return p;
  }();
  return *plane;
}

const BandPlane* CorrelatedBands() {
  static const std::unique_ptr<BandPlane[]> planes = [] {
    auto p = std::make_unique<BandPlane[]>(kBandCount);
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> signal(0, 160);
    std::uniform_int_distribution<int> noise(0, 90);
    for (std::size_t i = 0; i < kPlaneSamples; ++i) {
      const int common = signal(generator);
      // The signal's share grows with k: common 160 gives 20 at k = 0 and 140 at k = 6, where
      // noise of 90 makes 230, still within a byte.
      for (int k = 0; k < kBandCount; ++k)
        p[k][i] = static_cast<std::uint8_t>((common * (k + 1)) / 8 + noise(generator));
    }
    return p;
  }();
  return planes.get();
}

BandPlane& ScratchPlane() {
  static const std::unique_ptr<BandPlane> plane = std::make_unique<BandPlane>();
  return *plane;
}

}  // namespace zandrel::bench
