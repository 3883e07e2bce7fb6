// The Optimum Index Factor search over seven and six bands, its passes on one thread, and plain
// two-pass float64 computations of the same statistics: one loop per accumulator, and OpenCV's
// meanStdDev with a dot product of the deviations for every pair. The floors are in
// bench_floors.cpp: a read of the seven planes for pass 1, a chain of dependent additions for
// pass 2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "kernels/oif.h"
#include "kernels/oif_chains.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

const std::vector<const std::uint8_t*>& Bands() {
  static const std::vector<const std::uint8_t*> pointers = [] {
    std::vector<const std::uint8_t*> list;
    for (int k = 0; k < kBandCount; ++k) list.push_back(CorrelatedBands()[k].data());
    return list;
  }();
  return pointers;
}

void SetOifBytes(benchmark::State& state) { SetPlaneBytes(state, 2 * state.range(0)); }

void BM_FindOifTriple(benchmark::State& state) {
  const std::span<const std::uint8_t* const> bands(Bands().data(), static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindOifTriple(bands));
  SetOifBytes(state);
}
BENCHMARK(BM_FindOifTriple)->Arg(7)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pass 1 on one thread: the seven sums.
void BM_OifFirstPassOneThread(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (int k = 0; k < kBandCount; ++k) total += SumOfSamples(Bands()[k]);
    benchmark::DoNotOptimize(total);
  }
  SetPlaneBytes(state, kBandCount);
}
BENCHMARK(BM_OifFirstPassOneThread)->Unit(benchmark::kMillisecond);

// Pass 2 of one thread of the seven: the squares of a band and the products of the three pairs
// of its line (4 chains), or one product alone (1 chain).
void BM_OifLineOneThread(benchmark::State& state) {
  DeviationChains chains;
  const bool whole = state.range(0) == 4;
  chains.bandCount = whole ? 3 : 2;
  chains.squares = whole;
  for (int b = 0; b < chains.bandCount; ++b) {
    chains.bands[b] = Bands()[b];
    chains.means[b] = 100.25 + b;
  }
  for (auto _ : state) {
    AccumulateDeviationChains(chains);
    benchmark::DoNotOptimize(chains.sums);
  }
  SetPlaneBytes(state, chains.bandCount);
}
BENCHMARK(BM_OifLineOneThread)->ArgName("chains")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The same sums, one plain loop over the positions for each accumulator in turn.
void BM_PlainTwoPassLoops(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::vector<const std::uint8_t*>& bands = Bands();
  for (auto _ : state) {
    double mean[kBandCount];
    double sq[kBandCount];
    double prod[kBandCount][kBandCount];
    for (int a = 0; a < m; ++a) {
      double sum = 0.0;
      for (std::size_t i = 0; i < kPlaneSamples; ++i) sum += bands[a][i];
      mean[a] = sum * 2.384185791015625e-07;
    }
    for (int a = 0; a < m; ++a) {
      double s = 0.0;
      for (std::size_t i = 0; i < kPlaneSamples; ++i) s += (bands[a][i] - mean[a]) * (bands[a][i] - mean[a]);
      sq[a] = s;
    }
    for (int a = 0; a < m; ++a) {
      for (int b = a + 1; b < m; ++b) {
        double p = 0.0;
        for (std::size_t i = 0; i < kPlaneSamples; ++i) p += (bands[a][i] - mean[a]) * (bands[b][i] - mean[b]);
        prod[a][b] = p;
      }
    }
    benchmark::DoNotOptimize(sq);
    benchmark::DoNotOptimize(prod);
  }
  SetOifBytes(state);
}
BENCHMARK(BM_PlainTwoPassLoops)->Arg(7)->Arg(6)->Unit(benchmark::kMillisecond);

#ifdef ZANDREL_WITH_OPENCV
// meanStdDev for each band, then the deviations as float64 planes and a dot product per pair.
void BM_OpenCvMeanStdDevAndDots(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::vector<const std::uint8_t*>& bands = Bands();
  std::vector<cv::Mat> deviations(static_cast<std::size_t>(m));
  for (auto _ : state) {
    double prod[kBandCount][kBandCount];
    for (int a = 0; a < m; ++a) {
      const cv::Mat band(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(bands[a]));
      cv::Scalar mean;
      cv::Scalar sd;
      cv::meanStdDev(band, mean, sd);
      band.convertTo(deviations[a], CV_64F, 1.0, -mean[0]);
    }
    for (int a = 0; a < m; ++a)
      for (int b = a + 1; b < m; ++b) prod[a][b] = deviations[a].dot(deviations[b]);
    benchmark::DoNotOptimize(prod);
  }
  SetOifBytes(state);
}
BENCHMARK(BM_OpenCvMeanStdDevAndDots)->Arg(7)->Arg(6)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
