// Counting a plane on one thread (itself the floor of counting) and on several, and the
// histogram of a table-mapped plane derived from the plane's counts, beside OpenCV's 256-bin
// histogram of the same plane; on a random plane and on a constant one (every sample hits the
// same count).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "kernels/density_slice.h"
#include "kernels/histogram.h"
#include "kernels/mapped_histogram.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

const BandPlane& Plane(bool constant) {
  static const std::unique_ptr<BandPlane> flat = [] {
    auto p = std::make_unique<BandPlane>();
    p->fill(128);
    return p;
  }();
  return constant ? *flat : RandomPlane();
}

void BM_CountPlane(benchmark::State& state) {
  const BandPlane& plane = Plane(state.range(0) != 0);
  Histogram256 histogram;
  for (auto _ : state) {
    CountPlane(plane.data(), histogram);
    benchmark::DoNotOptimize(histogram);
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_CountPlane)->ArgName("constant")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// As the filters' result is counted; wall time, since the work is spread over threads.
void BM_CountPlaneOnThreads(benchmark::State& state) {
  const BandPlane& plane = Plane(state.range(0) != 0);
  Histogram256 histogram;
  for (auto _ : state) {
    CountPlaneOnThreads(plane.data(), histogram);
    benchmark::DoNotOptimize(histogram);
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_CountPlaneOnThreads)->ArgName("constant")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What a table-driven operation does in place of counting its result.
void BM_MapHistogram(benchmark::State& state) {
  Histogram256 counts;
  CountPlane(RandomPlane().data(), counts);
  const Slice slices[] = {{40, 0}, {60, 90}, {100, 170}, {56, 255}};
  const LookupTable table = BuildSliceTable(slices);
  for (auto _ : state) benchmark::DoNotOptimize(MapHistogram(counts, table));
}
BENCHMARK(BM_MapHistogram)->Unit(benchmark::kMicrosecond);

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
  SetPlaneBytes(state);
}
BENCHMARK(BM_OpenCvCalcHist)->ArgName("constant")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
