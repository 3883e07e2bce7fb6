// The four transfer functions and histogram equalization on a full plane; equalization beside
// OpenCV's equalizeHist, single-threaded and with OpenCV's default threads. Floor:
// BM_Floor_PlaneCopy.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_support.h"
#include "kernels/byte_store.h"
#include "kernels/histogram.h"
#include "kernels/histogram_equalization.h"
#include "kernels/mapped_histogram.h"
#include "kernels/plane.h"
#include "kernels/transfer_functions.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

void BM_TransferDivN(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  for (auto _ : state) {
    DivideByN(source.data(), result.data(), 1.1);
    // DoNotOptimize lets the result's address escape and ClobberMemory makes the compiler treat
    // memory as read; without the pair it could drop the writes being timed.
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  // Comes after the loop because the byte total is derived from the iterations run: 1000 of them
  // report 1000 times kPlaneSamples.
  SetPlaneBytes(state);
}
BENCHMARK(BM_TransferDivN)->Unit(benchmark::kMicrosecond);

// The formula evaluated for every sample, as the table path replaces it.
void BM_TransferDivNPerSample(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  const double n = 1.1;
  const double d = DivNScale(n);
  for (auto _ : state) {
    // The product and quotient are doubles, so the fraction survives until ceil rounds it up. d
    // depends on n alone and is therefore taken once, before the loop.
    for (std::size_t i = 0; i < kPlaneSamples; ++i) result[i] = StoreByte(std::ceil((source[i] * n) / d));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_TransferDivNPerSample)->Unit(benchmark::kMicrosecond);

void BM_TransferPowN(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  for (auto _ : state) {
    // The PowNTable call stands inside the loop, so the row includes the table's cost as well as
    // the map's.
    MapThroughTable(source.data(), result.data(), PowNTable(0.5));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_TransferPowN)->Unit(benchmark::kMicrosecond);

void BM_TransferLog(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  for (auto _ : state) {
    MapThroughTable(source.data(), result.data(), LogTable());
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_TransferLog)->Unit(benchmark::kMicrosecond);

void BM_TransferExpN(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  for (auto _ : state) {
    MapThroughTable(source.data(), result.data(), ExpNTable(0.01));
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_TransferExpN)->Unit(benchmark::kMicrosecond);

// The command's computation: the table from the band's counts (made when the band was loaded),
// the map, and the result's histogram derived through the table for the plot.
void BM_EqualizeHistogram(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  Histogram256 bandCounts;
  // Counting runs before the loop, so its pass over the plane stays out of the time.
  CountPlane(source.data(), bandCounts);
  for (auto _ : state) {
    const LookupTable table = EqualizationTable(bandCounts);
    MapThroughTable(source.data(), result.data(), table);
    // Nothing else reads the derived histogram, so DoNotOptimize keeps its computation from being
    // removed.
    benchmark::DoNotOptimize(MapHistogram(bandCounts, table));
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_EqualizeHistogram)->Unit(benchmark::kMicrosecond);

#ifdef ZANDREL_WITH_OPENCV
// Argument: OpenCV's thread count, 1 or -1 for its default.
void BM_OpenCvEqualizeHist(benchmark::State& state) {
  // The thread count is a setting of the whole process, so the old one is kept here and put back
  // after the loop; later benchmarks would otherwise inherit it.
  const int previousThreads = cv::getNumThreads();
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const BandPlane& plane = RandomPlane();
  // Wraps the plane's memory without copying it. The constructor takes a non-const pointer, hence
  // the cast; equalizeHist only reads its source.
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(plane.data()));
  // The target already has the size and type equalizeHist asks for, so OpenCV writes into the
  // scratch plane instead of allocating.
  cv::Mat target(kPlaneSide, kPlaneSide, CV_8UC1, ScratchPlane().data());
  for (auto _ : state) {
    cv::equalizeHist(source, target);
    benchmark::DoNotOptimize(target.data);
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
  cv::setNumThreads(previousThreads);
}
// With several threads, the main thread's CPU time misses the workers' share, so both rows are
// measured by wall clock.
BENCHMARK(BM_OpenCvEqualizeHist)->Arg(1)->Arg(-1)->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif

}  // namespace
