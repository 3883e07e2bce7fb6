// What this machine can do at best, measured in the same run as the kernels: every kernel row
// is read beside the floor that bounds it.
//   plane copy          a table map or a picture cannot beat writing a plane
//   streaming read      the first pass of the OIF reads the seven planes once
//   dependent additions each OIF accumulator is a chain of 4,194,304 additions, each waiting
//                       for the one before
//   one count           a histogram count increments one of 256 counters per sample
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "bench/bench_support.h"
#include "kernels/histogram.h"

namespace {

using namespace zandrel;
using namespace zandrel::bench;

void BM_Floor_PlaneCopy(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& target = ScratchPlane();
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kPlaneSamples);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_Floor_PlaneCopy)->Unit(benchmark::kMicrosecond);

// 64 bytes at a time into four running ORs of 16 bytes: far more loads per cycle than memory
// delivers.
void BM_Floor_ReadSevenPlanes(benchmark::State& state) {
  const BandPlane* bands = CorrelatedBands();
  for (auto _ : state) {
    __m128i seen[4] = {};
    for (int k = 0; k < kBandCount; ++k) {
      const std::uint8_t* plane = bands[k].data();
      for (std::size_t i = 0; i < kPlaneSamples; i += 64)
        for (int w = 0; w < 4; ++w)
          seen[w] = _mm_or_si128(seen[w], _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + i + 16 * w)));
    }
    benchmark::DoNotOptimize(seen);
  }
  SetPlaneBytes(state, kBandCount);
}
BENCHMARK(BM_Floor_ReadSevenPlanes)->Unit(benchmark::kMicrosecond);

void BM_Floor_DependentAdditions(benchmark::State& state) {
  double step = 0.5;
  benchmark::DoNotOptimize(step);
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i < kPlaneSamples; ++i) sum += step;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_Floor_DependentAdditions)->Unit(benchmark::kMicrosecond);

void BM_Floor_CountOnOneThread(benchmark::State& state) {
  const BandPlane& plane = RandomPlane();
  Histogram256 histogram;
  for (auto _ : state) {
    CountPlane(plane.data(), histogram);
    benchmark::DoNotOptimize(histogram);
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_Floor_CountOnOneThread)->Unit(benchmark::kMicrosecond);

}  // namespace
