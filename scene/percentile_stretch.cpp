// The percentile stretch; its definition is in the header. Samples of 16 bits are counted in
// 65,536 bins, the percentiles read off the running count and every value mapped once into a
// table that the plane is looked up in: about 3 ms a 2048 x 2048 band, where two partial sorts
// (nth_element) of a copy of the valid samples, as the floating-point types take them, take
// about 30 ms and 16 MiB.
#include "scene/percentile_stretch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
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
std::optional<StretchRange> Stretch(const Sample* samples, std::size_t count, const SampleValidity& validity,
                                    const SceneStretch& stretch, std::uint8_t* grey,
                                    const std::optional<StretchRange>& fixed) {
  const Validity<Sample> valid(validity);
  if (fixed) {
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
      const bool isValid = valid(samples[i]);
      any = any || isValid;
      grey[i] = isValid ? Grey(samples[i], fixed->low, fixed->high) : kNoData;
    }
    return any ? fixed : std::nullopt;
  }
  std::vector<Sample> sorted;
  sorted.reserve(count);
  const std::uint8_t* excluded = validity.excluded;
  for (std::size_t i = 0; i < count; ++i)
    if (valid(samples[i]) && (excluded == nullptr || excluded[i] == 0)) sorted.push_back(samples[i]);
  if (sorted.empty() && excluded != nullptr)
    for (std::size_t i = 0; i < count; ++i)
      if (valid(samples[i])) sorted.push_back(samples[i]);
  if (sorted.empty()) {
    std::fill(grey, grey + count, kNoData);
    return std::nullopt;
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
  return StretchRange{lo, hi};
}

// Samples of 8 or 16 bits as bins 0..65535: the value minus the type's lowest.
template <typename Sample>
std::size_t Bin(Sample v) {
  return static_cast<std::size_t>(static_cast<int>(v) - std::numeric_limits<Sample>::min());
}

// Enough for every value of 16 bits; a Byte band uses the first 256.
constexpr std::size_t kBins = 65536;

// The value of the rank-th smallest counted sample (rank 1..total).
template <typename Sample>
int ValueOfRank(const std::array<std::uint32_t, kBins>& counts, std::size_t rank) {
  std::size_t below = 0;
  for (std::size_t bin = 0; bin < kBins; ++bin) {
    below += counts[bin];
    if (below >= rank) return static_cast<int>(bin) + std::numeric_limits<Sample>::min();
  }
  return std::numeric_limits<Sample>::max();  // not reached: rank <= total
}

template <typename Sample>
std::optional<StretchRange> StretchBinned(const Sample* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed) {
  // The sample that the nodata value matches, as the single-precision stretch compares them: the
  // value in single precision, where it is a whole number the type holds.
  std::optional<std::size_t> noDataBin;
  if (validity.noData) {
    const float noData = static_cast<float>(*validity.noData);
    if (noData >= std::numeric_limits<Sample>::min() && noData <= std::numeric_limits<Sample>::max() &&
        std::floor(noData) == noData)
      noDataBin = Bin(static_cast<Sample>(noData));
  }
  const auto counts = std::make_unique<std::array<std::uint32_t, kBins>>();
  for (std::size_t i = 0; i < count; ++i) ++(*counts)[Bin(samples[i])];
  if (noDataBin) (*counts)[*noDataBin] = 0;
  if (validity.zeroIsFill) (*counts)[Bin(Sample{0})] = 0;
  std::size_t total = 0;
  for (std::uint32_t n : *counts) total += n;
  if (total == 0) {
    std::fill(grey, grey + count, kNoData);
    return std::nullopt;
  }
  // The percentiles count the samples the mask leaves in, where it leaves any valid one.
  std::unique_ptr<std::array<std::uint32_t, kBins>> ranked;
  std::size_t rankedTotal = 0;
  if (validity.excluded != nullptr && !fixed) {
    ranked = std::make_unique<std::array<std::uint32_t, kBins>>();
    for (std::size_t i = 0; i < count; ++i)
      if (validity.excluded[i] == 0) ++(*ranked)[Bin(samples[i])];
    if (noDataBin) (*ranked)[*noDataBin] = 0;
    if (validity.zeroIsFill) (*ranked)[Bin(Sample{0})] = 0;
    for (std::uint32_t n : *ranked) rankedTotal += n;
    if (rankedTotal == 0) ranked.reset();
  }
  const std::array<std::uint32_t, kBins>& rankCounts = ranked ? *ranked : *counts;
  const std::size_t rankTotal = ranked ? rankedTotal : total;
  const double lo = fixed ? fixed->low : ValueOfRank<Sample>(rankCounts, PercentileRank(stretch.low, rankTotal));
  const double hi = fixed ? fixed->high : ValueOfRank<Sample>(rankCounts, PercentileRank(stretch.high, rankTotal));
  // Every value's grey, the invalid ones 0; only the values that occur are worked out.
  std::array<std::uint8_t, kBins> table;
  for (std::size_t bin = 0; bin < kBins; ++bin)
    table[bin] = (*counts)[bin] != 0 ? Grey(static_cast<int>(bin) + std::numeric_limits<Sample>::min(), lo, hi)
                                     : kNoData;
  for (std::size_t i = 0; i < count; ++i) grey[i] = table[Bin(samples[i])];
  return StretchRange{lo, hi};
}

}  // namespace

std::size_t PercentileRank(double percentile, std::size_t count) {
  const double rank = std::ceil(percentile * static_cast<double>(count) / 100.0);
  if (!(rank >= 1)) return 1;
  return rank >= static_cast<double>(count) ? count : static_cast<std::size_t>(rank);
}

std::optional<StretchRange> StretchToGrey(const float* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed) {
  return Stretch(samples, count, validity, stretch, grey, fixed);
}

std::optional<StretchRange> StretchToGrey(const double* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed) {
  return Stretch(samples, count, validity, stretch, grey, fixed);
}

std::optional<StretchRange> StretchToGrey(const std::uint16_t* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed) {
  return StretchBinned(samples, count, validity, stretch, grey, fixed);
}

std::optional<StretchRange> StretchToGrey(const std::int16_t* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed) {
  return StretchBinned(samples, count, validity, stretch, grey, fixed);
}

std::optional<StretchRange> StretchToGrey(const std::uint8_t* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed) {
  return StretchBinned(samples, count, validity, stretch, grey, fixed);
}

}  // namespace zandrel
