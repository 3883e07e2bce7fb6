// The five 3 x 3 filters beside OpenCV's medianBlur(3), erode and dilate with a 3 x 3 rectangle
// and blur(3 x 3) on the same random plane. Ours run on one thread; OpenCV runs with the thread
// count given as the argument (1, or 0 for its default), timed by the wall clock.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "kernels/neighbourhood_filters.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

// Both sides of the comparison read their input here, so their timings refer to the same samples.
const BandPlane& FilterSource() { return RandomPlane(); }

// The filter is a template argument, so each one gets its own benchmark function and its own
// static result plane, which is kept between runs and not allocated in the timed loop.
template <void (*Filter)(const std::uint8_t*, std::uint8_t*)>
void BM_Ours(benchmark::State& state) {
  const BandPlane& source = FilterSource();
  static BandPlane result;
  for (auto _ : state) {
    Filter(source.data(), result.data());
    benchmark::DoNotOptimize(result.data());
    // Makes the compiler treat the written plane as read by someone, so that no pass over it can
    // be dropped as overwritten by the next.
    benchmark::ClobberMemory();
  }
  // One item is one sample, so the reported rate is samples per second and can be compared with
  // the OpenCV rows.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_Ours<MedianFilter>)->Name("BM_Filter/Median/ours");
BENCHMARK(BM_Ours<WeightedMedianFilter>)->Name("BM_Filter/WeightedMedian/ours");
BENCHMARK(BM_Ours<MinimumFilter>)->Name("BM_Filter/Minimum/ours");
BENCHMARK(BM_Ours<MaximumFilter>)->Name("BM_Filter/Maximum/ours");
BENCHMARK(BM_Ours<MeanFilter>)->Name("BM_Filter/Mean/ours");

#ifdef ZANDREL_WITH_OPENCV
enum class OpenCvFilter { MedianBlur, Erode, Dilate, Blur };

template <OpenCvFilter kFilter>
void BM_OpenCv(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  // OpenCV takes 0 as "run without threading" and a negative number as "back to the default", so
  // the argument 0 has to become -1.
  cv::setNumThreads(threads == 0 ? -1 : threads);
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(FilterSource().data()));
  // Allocated at its final size and type, so the first timed call need not do it.
  cv::Mat result(kPlaneSide, kPlaneSide, CV_8UC1);
  const cv::Mat rectangle = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  for (auto _ : state) {
    // The choice is made at compile time, so each instantiation holds a single OpenCV call and no
    // branch is timed.
    if constexpr (kFilter == OpenCvFilter::MedianBlur) cv::medianBlur(source, result, 3);
    if constexpr (kFilter == OpenCvFilter::Erode) cv::erode(source, result, rectangle);
    if constexpr (kFilter == OpenCvFilter::Dilate) cv::dilate(source, result, rectangle);
    if constexpr (kFilter == OpenCvFilter::Blur) cv::blur(source, result, cv::Size(3, 3));
    benchmark::DoNotOptimize(result.data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlaneSamples));
  // The thread count is global to OpenCV, so it is put back for whatever runs next.
  cv::setNumThreads(-1);
}
// Wall-clock time is used because the processor time of the calling thread would leave out the
// work of OpenCV's other threads.
BENCHMARK(BM_OpenCv<OpenCvFilter::MedianBlur>)
    ->Name("BM_Filter/Median/opencv_medianBlur")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime();
// Erosion with a full 3 x 3 rectangle takes the smallest of the nine samples, hence the name
// Minimum; dilation takes the largest.
BENCHMARK(BM_OpenCv<OpenCvFilter::Erode>)->Name("BM_Filter/Minimum/opencv_erode")->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_OpenCv<OpenCvFilter::Dilate>)->Name("BM_Filter/Maximum/opencv_dilate")->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_OpenCv<OpenCvFilter::Blur>)->Name("BM_Filter/Mean/opencv_blur")->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime();
#endif

}  // namespace
