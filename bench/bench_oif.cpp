// The Optimum Index Factor search over seven and six bands, beside plain two-pass float64
// computations of the same statistics: one loop per accumulator, and OpenCV's meanStdDev with
// a dot product of the deviations for every pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kernels/oif.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using namespace zandrel;

// Seven bands of a common signal plus noise of their own, so that they correlate partly.
const std::vector<const std::uint8_t*>& Bands() {
  static const std::unique_ptr<BandPlane[]> planes = [] {
    auto p = std::make_unique<BandPlane[]>(kBandCount);
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> signal(0, 160);
    std::uniform_int_distribution<int> noise(0, 90);
    for (std::size_t i = 0; i < kPlaneSamples; ++i) {
      const int common = signal(generator);
      for (int k = 0; k < kBandCount; ++k)
        p[k][i] = static_cast<std::uint8_t>((common * (k + 1)) / 8 + noise(generator));
    }
    return p;
  }();
  static const std::vector<const std::uint8_t*> pointers = [] {
    std::vector<const std::uint8_t*> list;
    for (int k = 0; k < kBandCount; ++k) list.push_back(planes[k].data());
    return list;
  }();
  return pointers;
}

void BM_FindOifTriple(benchmark::State& state) {
  const std::span<const std::uint8_t* const> bands(Bands().data(), static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindOifTriple(bands));
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(2 * kPlaneSamples));
}
BENCHMARK(BM_FindOifTriple)->Arg(7)->Arg(6)->Unit(benchmark::kMillisecond);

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
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(2 * kPlaneSamples));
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
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(2 * kPlaneSamples));
}
BENCHMARK(BM_OpenCvMeanStdDevAndDots)->Arg(7)->Arg(6)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
