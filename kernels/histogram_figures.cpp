#include "kernels/histogram_figures.h"

#include <cmath>

namespace zandrel {
namespace {

constexpr int kGreyValues = 256;

// The grey value of the k-th sample (0-based) in ascending order.
int SampleAtRank(const Histogram256& counts, std::int64_t k) {
  std::int64_t seen = 0;
  for (int g = 0; g < kGreyValues; ++g) {
    seen += counts[g];
    if (k < seen) return g;
  }
  return kGreyValues - 1;
}

}  // namespace

HistogramFigures FiguresOf(const Histogram256& counts) {
  HistogramFigures figures;
  // Integer sums are exact: 4,194,304 samples of at most 255, squared at most 65,025.
  std::int64_t sum = 0;
  figures.minimum = -1;
  for (int g = 0; g < kGreyValues; ++g) {
    if (counts[g] <= 0) continue;
    if (figures.minimum < 0) figures.minimum = g;
    figures.maximum = g;
    figures.samples += counts[g];
    sum += std::int64_t{g} * counts[g];
  }
  if (figures.samples == 0) {
    figures.minimum = 0;
    return figures;
  }
  const double n = static_cast<double>(figures.samples);
  figures.mean = static_cast<double>(sum) / n;
  // The deviations' squares summed from the exact integer moments: n sum g^2 - (sum g)^2, over n^2.
  std::int64_t squares = 0;
  for (int g = 0; g < kGreyValues; ++g) squares += std::int64_t{g} * g * counts[g];
  // Both products stay below 2^61: 65,025 x 4,194,304 x 4,194,304, and (255 x 4,194,304)^2.
  const std::int64_t spread = squares * figures.samples - sum * sum;
  figures.standardDeviation = std::sqrt(static_cast<double>(spread) / (n * n));
  const std::int64_t middle = figures.samples / 2;
  figures.median = figures.samples % 2 == 1
                       ? SampleAtRank(counts, middle)
                       : (SampleAtRank(counts, middle - 1) + SampleAtRank(counts, middle)) / 2.0;
  return figures;
}

}  // namespace zandrel
