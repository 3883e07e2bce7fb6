// The four transfer functions and histogram equalization on a full plane; equalization beside
// OpenCV's equalizeHist, single-threaded like ours and with OpenCV's default threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "kernels/histogram.h"
#include "kernels/byte_store.h"
#include "kernels/histogram_equalization.h"
#include "kernels/transfer_functions.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;

const BandPlane& RandomPlane() {
  static const BandPlane plane = [] {
    BandPlane p{};
    std::mt19937 random(11);
    for (auto& sample : p) sample = static_cast<std::uint8_t>(random());
    return p;
  }();
  return plane;
}

BandPlane& ResultPlane() {
  static BandPlane plane{};
  return plane;
}

void SetPlaneCounters(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}

void BM_TransferDivN(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  for (auto _ : state) {
    DivideByN(source.data(), result.data(), 1.1);
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_TransferDivN);

// The formula evaluated for every sample, as the table path replaces it.
void BM_TransferDivNPerSample(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  const double n = 1.1;
  const double d = DivNScale(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPlaneSamples; ++i) result[i] = StoreByte(std::ceil((source[i] * n) / d));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_TransferDivNPerSample);

void BM_TransferPowN(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  for (auto _ : state) {
    MapThroughTable(source.data(), result.data(), PowNTable(0.5));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_TransferPowN);

void BM_TransferLog(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  for (auto _ : state) {
    MapThroughTable(source.data(), result.data(), LogTable());
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_TransferLog);

void BM_TransferExpN(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  for (auto _ : state) {
    MapThroughTable(source.data(), result.data(), ExpNTable(0.01));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_TransferExpN);

// Band to equalized plane, as the command does it before its plot: copy, count, table, map in place.
void BM_EqualizeHistogram(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  Histogram256 counts;
  for (auto _ : state) {
    result = source;
    CountPlane(result.data(), counts);
    MapThroughTable(result.data(), result.data(), EqualizationTable(counts));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_EqualizeHistogram);

// The whole command's computation: the above and the count of the equalized plane for its plot.
void BM_EqualizeHistogramWithPlotCount(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ResultPlane();
  Histogram256 counts;
  for (auto _ : state) {
    result = source;
    CountPlane(result.data(), counts);
    MapThroughTable(result.data(), result.data(), EqualizationTable(counts));
    CountPlane(result.data(), counts);
    benchmark::DoNotOptimize(counts.maxCount);
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
}
BENCHMARK(BM_EqualizeHistogramWithPlotCount);

#ifdef ZANDREL_WITH_OPENCV
// Argument: OpenCV's thread count, 1 or -1 for its default.
void BM_OpenCvEqualizeHist(benchmark::State& state) {
  const int previousThreads = cv::getNumThreads();
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const BandPlane& plane = RandomPlane();
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(plane.data()));
  cv::Mat target(kPlaneSide, kPlaneSide, CV_8UC1, ResultPlane().data());
  for (auto _ : state) {
    cv::equalizeHist(source, target);
    benchmark::DoNotOptimize(target.data);
    benchmark::ClobberMemory();
  }
  SetPlaneCounters(state);
  cv::setNumThreads(previousThreads);
}
BENCHMARK(BM_OpenCvEqualizeHist)->Arg(1)->Arg(-1);
#endif

}  // namespace
