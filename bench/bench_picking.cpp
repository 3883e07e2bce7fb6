// The work of the two completing clicks without the plot: radiometric correction and the
// contrast stretch, each followed by counting the result, beside OpenCV's LUT plus calcHist.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "kernels/histogram.h"
#include "kernels/contrast_enhancement.h"
#include "kernels/plane_lookup.h"
#include "kernels/radiometric_correction.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;

const BandPlane& RandomPlane() {
  static const std::unique_ptr<BandPlane> plane = [] {
    auto p = std::make_unique<BandPlane>();
    std::mt19937 random(13);
    for (auto& sample : *p) sample = static_cast<std::uint8_t>(random());
    return p;
  }();
  return *plane;
}

void BM_RadiometricClick(benchmark::State& state) {
  const BandPlane& band = RandomPlane();
  auto result = std::make_unique<BandPlane>();
  Histogram256 counts;
  for (auto _ : state) {
    RadiometricCorrection(band.data(), result->data(), 40);
    CountPlane(result->data(), counts);
    benchmark::DoNotOptimize(counts.maxCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_RadiometricClick);

void BM_ContrastClick(benchmark::State& state) {
  const BandPlane& band = RandomPlane();
  auto result = std::make_unique<BandPlane>();
  Histogram256 counts;
  for (auto _ : state) {
    MapThroughTable(band.data(), result->data(), StretchTable(50, 150));
    CountPlane(result->data(), counts);
    benchmark::DoNotOptimize(counts.maxCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_ContrastClick);

#ifdef ZANDREL_WITH_OPENCV
// The same stretch table through cv::LUT, then a 256-bin cv::calcHist of the result.
void BM_OpenCvLutAndCalcHist(benchmark::State& state) {
  const BandPlane& band = RandomPlane();
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(band.data()));
  cv::Mat target;
  cv::Mat histogram;
  const int channels[] = {0};
  const int sizes[] = {256};
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  for (auto _ : state) {
    LookupTable table = StretchTable(50, 150);
    const cv::Mat lut(1, 256, CV_8UC1, table.data());
    cv::LUT(source, lut, target);
    cv::calcHist(&target, 1, channels, cv::Mat(), histogram, 1, sizes, ranges);
    benchmark::DoNotOptimize(histogram.data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_OpenCvLutAndCalcHist);
#endif

}  // namespace
