// The percentile stretch; its definition is in the header. The two percentiles are found with
// two partial sorts (nth_element) of a copy of the valid samples, about 30 ms a band.
#include "scene/percentile_stretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zandrel {
namespace {

constexpr double kGreySpan = 254.0;  // from grey 1 to grey 255
constexpr std::uint8_t kNoData = 0;
constexpr std::uint8_t kLowest = 1;
constexpr std::uint8_t kHighest = 255;
constexpr std::uint8_t kFlatValue = 128;

template <typename Sample>
class Validity {
 public:
  explicit Validity(const SampleValidity& validity)
      : hasNoData_(validity.noData.has_value()),
        noData_(hasNoData_ ? static_cast<Sample>(*validity.noData) : Sample{}),
        zeroIsFill_(validity.zeroIsFill) {}

  bool operator()(Sample v) const {
    return std::isfinite(v) && !(hasNoData_ && v == noData_) && !(zeroIsFill_ && v == Sample{0});
  }

 private:
  bool hasNoData_;
  Sample noData_;  // as the buffer holds it: GDAL writes the nodata value in the sample type
  bool zeroIsFill_;
};

std::uint8_t Grey(double v, double lo, double hi) {
  if (hi == lo) return v < lo ? kLowest : v > hi ? kHighest : kFlatValue;
  double g = (v - lo) * kGreySpan;
  g = g / (hi - lo);
  g = g + 1.0;
  g = std::floor(g + 0.5);
  return static_cast<std::uint8_t>(std::clamp(g, static_cast<double>(kLowest), static_cast<double>(kHighest)));
}

template <typename Sample>
void Stretch(const Sample* samples, std::size_t count, const SampleValidity& validity, const SceneStretch& stretch,
             std::uint8_t* grey) {
  const Validity<Sample> valid(validity);
  std::vector<Sample> sorted;
  sorted.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (valid(samples[i])) sorted.push_back(samples[i]);
  if (sorted.empty()) {
    std::fill(grey, grey + count, kNoData);
    return;
  }
  const std::size_t lowRank = PercentileRank(stretch.low, sorted.size());
  const std::size_t highRank = PercentileRank(stretch.high, sorted.size());
  const auto lowAt = sorted.begin() + static_cast<std::ptrdiff_t>(lowRank - 1);
  const auto highAt = sorted.begin() + static_cast<std::ptrdiff_t>(highRank - 1);
  std::nth_element(sorted.begin(), lowAt, sorted.end());
  const double lo = *lowAt;
  std::nth_element(lowAt, highAt, sorted.end());  // highRank >= lowRank: it lies at or after lowAt
  const double hi = *highAt;
  for (std::size_t i = 0; i < count; ++i) grey[i] = valid(samples[i]) ? Grey(samples[i], lo, hi) : kNoData;
}

}  // namespace

std::size_t PercentileRank(double percentile, std::size_t count) {
  const double rank = std::ceil(percentile * static_cast<double>(count) / 100.0);
  if (!(rank >= 1)) return 1;
  return rank >= static_cast<double>(count) ? count : static_cast<std::size_t>(rank);
}

void StretchToGrey(const float* samples, std::size_t count, const SampleValidity& validity,
                   const SceneStretch& stretch, std::uint8_t* grey) {
  Stretch(samples, count, validity, stretch, grey);
}

void StretchToGrey(const double* samples, std::size_t count, const SampleValidity& validity,
                   const SceneStretch& stretch, std::uint8_t* grey) {
  Stretch(samples, count, validity, stretch, grey);
}

}  // namespace zandrel
