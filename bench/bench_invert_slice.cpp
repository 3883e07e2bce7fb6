// Invert and density slicing (the table map that every table-driven operation uses) over a
// plane beside OpenCV's cv::LUT with the same table, on one thread and on OpenCV's default thread
// count. Floor: BM_Floor_PlaneCopy.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "kernels/density_slice.h"
#include "kernels/invert.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

const BandPlane& Source() { return RandomPlane(); }

// Four slices of uneven sizes.
SliceTable FourSlices() {
  const Slice slices[] = {{40, 0}, {60, 90}, {100, 170}, {56, 255}};
  return BuildSliceTable(slices);
}

void BM_InvertPlane(benchmark::State& state) {
  auto result = std::make_unique<BandPlane>();
  for (auto _ : state) {
    InvertPlane(Source().data(), result->data());
    benchmark::DoNotOptimize(result->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_InvertPlane)->Unit(benchmark::kMicrosecond);

void BM_DensitySlicePlane(benchmark::State& state) {
  auto result = std::make_unique<BandPlane>();
  const SliceTable table = FourSlices();
  for (auto _ : state) {
    MapThroughTable(Source().data(), result->data(), table);
    benchmark::DoNotOptimize(result->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_DensitySlicePlane)->Unit(benchmark::kMicrosecond);

#ifdef ZANDREL_WITH_OPENCV
// state.range(0): the table (0 invert, 1 the four slices); state.range(1): OpenCV threads, 0
// for its default.
void BM_OpenCvLut(benchmark::State& state) {
  LookupTable table = FourSlices();
  if (state.range(0) == 0)
    for (int g = 0; g < 256; ++g) table[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(255 - g);
  const int previousThreads = cv::getNumThreads();
  cv::setNumThreads(state.range(1) == 0 ? -1 : static_cast<int>(state.range(1)));
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(Source().data()));
  const cv::Mat lut(1, 256, CV_8UC1, table.data());
  cv::Mat result(kPlaneSide, kPlaneSide, CV_8UC1);
  for (auto _ : state) {
    cv::LUT(source, lut, result);
    benchmark::DoNotOptimize(result.data);
  }
  cv::setNumThreads(previousThreads);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_OpenCvLut)
    ->ArgNames({"slices", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
#endif

}  // namespace
