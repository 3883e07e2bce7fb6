// The work of the two completing clicks without the plot: radiometric correction and the
// contrast stretch, each a table map of the band and its result's histogram derived from the
// band's counts through the table, beside OpenCV's LUT plus calcHist. Floor: BM_Floor_PlaneCopy.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "kernels/contrast_enhancement.h"
#include "kernels/histogram.h"
#include "kernels/mapped_histogram.h"
#include "kernels/plane.h"
#include "kernels/plane_lookup.h"
#include "kernels/radiometric_correction.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

void MapAndDerive(benchmark::State& state, const LookupTable& table) {
  const BandPlane& band = RandomPlane();
  auto result = std::make_unique<BandPlane>();
  Histogram256 bandCounts;
  CountPlane(band.data(), bandCounts);
  for (auto _ : state) {
    MapThroughTable(band.data(), result->data(), table);
    benchmark::DoNotOptimize(MapHistogram(bandCounts, table));
  }
  SetPlaneBytes(state);
}

void BM_RadiometricClick(benchmark::State& state) { MapAndDerive(state, RadiometricTable(40)); }
BENCHMARK(BM_RadiometricClick)->Unit(benchmark::kMicrosecond);

void BM_ContrastClick(benchmark::State& state) { MapAndDerive(state, StretchTable(50, 150)); }
BENCHMARK(BM_ContrastClick)->Unit(benchmark::kMicrosecond);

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
  SetPlaneBytes(state);
}
BENCHMARK(BM_OpenCvLutAndCalcHist)->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif

}  // namespace
