// Counting a plane beside OpenCV's 256-bin histogram of the same plane, on a random plane and
// on a constant one (every sample hits the same count).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "kernels/histogram.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;

const BandPlane& Plane(bool constant) {
  static const std::unique_ptr<BandPlane> random = [] {
    auto p = std::make_unique<BandPlane>();
    std::mt19937 generator(7);
    for (auto& sample : *p) sample = static_cast<std::uint8_t>(generator());
    return p;
  }();
  static const std::unique_ptr<BandPlane> flat = [] {
    auto p = std::make_unique<BandPlane>();
    p->fill(128);
    return p;
  }();
  return constant ? *flat : *random;
}

void BM_CountPlane(benchmark::State& state) {
  const BandPlane& plane = Plane(state.range(0) != 0);
  Histogram256 histogram;
  for (auto _ : state) {
    CountPlane(plane.data(), histogram);
    benchmark::DoNotOptimize(histogram);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_CountPlane)->ArgName("constant")->Arg(0)->Arg(1);

#ifdef ZANDREL_WITH_OPENCV
void BM_OpenCvCalcHist(benchmark::State& state) {
  const BandPlane& plane = Plane(state.range(0) != 0);
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(plane.data()));
  const int channels[] = {0};
  const int bins[] = {256};
  const float range[] = {0.0f, 256.0f};
  const float* ranges[] = {range};
  cv::Mat histogram;
  for (auto _ : state) {
    cv::calcHist(&source, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
    benchmark::DoNotOptimize(histogram.data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_OpenCvCalcHist)->ArgName("constant")->Arg(0)->Arg(1);
#endif

}  // namespace
