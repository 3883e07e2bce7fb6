// Counting a plane on several threads: each counts a run of samples into counts of its own, and
// the counts are added up. A part of 2^20 samples (four parts) takes about 0.5 ms, well above
// what a thread costs to start; more parts gain little, as the count then waits for memory, and
// each more thread is one more that a busy machine may hold up.
#include <algorithm>

#include "kernels/histogram.h"
#include "kernels/parallel_tasks.h"
#include "kernels/plane.h"
#include "kernels/processor_count.h"

namespace zandrel {
namespace {

constexpr int kMostParts = 4;

}  // namespace

void CountPlaneOnThreads(const std::uint8_t* plane, Histogram256& histogram) {
  const int parts = std::clamp(UsableProcessors(), 1, kMostParts);
  // Every part but the last has `length` samples, a multiple of 8; the last takes the rest.
  const std::size_t length = (kPlaneSamples / static_cast<std::size_t>(parts)) & ~std::size_t{7};
  SampleCounts counts[kMostParts];
  RunTasksInParallel(parts, [&](int p) {
    const std::size_t begin = static_cast<std::size_t>(p) * length;
    const std::size_t end = p + 1 == parts ? kPlaneSamples : begin + length;
    CountSamples(plane + begin, end - begin, counts[p]);
  });
  histogram = Histogram256{};
  for (int grey = 0; grey < 256; ++grey) {
    std::uint32_t count = 0;
    for (int p = 0; p < parts; ++p) count += counts[p][grey];
    histogram[grey] = static_cast<std::int32_t>(count);
    histogram.maxCount = std::max(histogram.maxCount, histogram[grey]);
  }
}

}  // namespace zandrel
