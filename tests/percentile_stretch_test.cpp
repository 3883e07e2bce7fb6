// The percentile stretch against the plain reference (a full sort, the nearest rank, the map
// written out), on awkward inputs and on many random ones, in single and double precision; and
// the stretch of 16-bit samples by counting against the stretch of their single-precision values
// by partial sorts, as the scene import took it before, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "scene/percentile_stretch.h"
#include "tests/scene_rasters.h"

namespace zandrel::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct StretchCase {
  const char* name;
  std::vector<double> samples;
  SampleValidity validity;
  SceneStretch stretch;
  std::vector<std::uint8_t> expected;  // empty: only compared with the reference
};

void PrintTo(const StretchCase& test, std::ostream* out) { *out << test.name; }

const StretchCase kCases[] = {
    {"AllEqual", {7, 7, 7, 7}, {}, {}, {128, 128, 128, 128}},
    {"AllEqualAmongNoData", {-1, 5, -1, 5}, {-1.0, false}, {}, {0, 128, 0, 128}},
    {"NothingValid", {-1, kNaN, 0, -1}, {-1.0, true}, {}, {0, 0, 0, 0}},
    {"OneSample", {42}, {}, {}, {128}},
    // Nearly all equal: the percentiles meet, lower samples go to 1 and higher to 255.
    {"PercentilesMeet", std::vector<double>{1, 3, 3, 3, 3, 3, 3, 3, 3, 9}, {}, {20, 80},
     {1, 128, 128, 128, 128, 128, 128, 128, 128, 255}},
    // lo 0 and hi 508: g = v / 2 + 1, so odd samples fall on halves, which round up.
    {"HalvesRoundUp", {0, 1, 3, 5, 507, 508}, {}, {0, 100}, {1, 2, 3, 4, 255, 255}},
    {"MinimumAndMaximum", {10, 20, 30, 40, 50}, {}, {0, 100}, {1, 65, 128, 192, 255}},
    // Outside the percentiles: clamped to 1 and 255.
    {"Clamped", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, {}, {20, 80}, {1, 1, 43, 86, 128, 170, 213, 255, 255, 255}},
    {"NotFiniteIsNoData", {kNaN, 1, kInfinity, 2, -kInfinity, 3}, {}, {0, 100}, {0, 1, 0, 128, 0, 255}},
    {"ZeroIsFill", {0, 100, 0, 200, 300}, {std::nullopt, true}, {0, 100}, {0, 1, 0, 128, 255}},
    {"NoDataAndFill", {-9999, 0, 4, 8}, {-9999.0, true}, {0, 100}, {0, 0, 1, 255}},
    {"NegativeValues", {-300, -200, -100}, {}, {0, 100}, {1, 128, 255}},
};

class StretchCases : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchCases, MatchesThePlainStretch) {
  const StretchCase& test = GetParam();
  std::vector<std::uint8_t> grey(test.samples.size());
  StretchToGrey(test.samples.data(), test.samples.size(), test.validity, test.stretch, grey.data());
  const std::vector<std::uint8_t> reference =
      PlainStretch(test.samples, {test.validity.noData, test.validity.zeroIsFill}, test.stretch.low, test.stretch.high);
  EXPECT_EQ(grey, reference);
  if (!test.expected.empty()) {
    EXPECT_EQ(grey, test.expected);
  }
  std::vector<float> single(test.samples.begin(), test.samples.end());
  std::vector<std::uint8_t> greySingle(single.size());
  StretchToGrey(single.data(), single.size(), test.validity, test.stretch, greySingle.data());
  EXPECT_EQ(greySingle, reference);
}

INSTANTIATE_TEST_SUITE_P(Stretch, StretchCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

// Random samples of random sizes, with nodata, fill and percentiles anywhere: the greys and the
// range they were stretched between; and the greys between a fixed range.
TEST(StretchRandom, ManyInputsMatchThePlainStretch) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const std::size_t count = 1 + random() % (round < 200 ? 40 : 5000);
    const int distinct = 1 + static_cast<int>(random() % 300);
    std::vector<double> samples(count);
    for (double& v : samples) v = static_cast<double>(static_cast<int>(random() % distinct) - distinct / 3);
    SampleValidity validity;
    if (random() % 2) validity.noData = static_cast<double>(static_cast<int>(random() % distinct) - distinct / 3);
    validity.zeroIsFill = random() % 3 == 0;
    double low = (random() % 1000) / 10.0, high = (random() % 1000) / 10.0;
    if (low > high) std::swap(low, high);
    if (low == high) high = std::min(100.0, low + 0.1);
    const SceneStretch stretch{low, high};
    std::vector<std::uint8_t> grey(count);
    const std::optional<StretchRange> range = StretchToGrey(samples.data(), count, validity, stretch, grey.data());
    const PlainValidity plain{validity.noData, validity.zeroIsFill};
    ASSERT_EQ(grey, PlainStretch(samples, plain, low, high))
        << "round " << round << ", " << count << " samples, stretch " << low << "," << high;
    // The range it gives is the percentiles' values.
    const std::optional<std::array<double, 2>> percentiles = PlainRange(samples, plain, low, high);
    ASSERT_EQ(range.has_value(), percentiles.has_value()) << "round " << round;
    if (range) {
      ASSERT_EQ(range->low, (*percentiles)[0]) << "round " << round;
      ASSERT_EQ(range->high, (*percentiles)[1]) << "round " << round;
    }
    // A fixed range in their place, anywhere (reversed and equal ends too), in double and for
    // 16-bit samples by counting; it is given back where a sample is valid.
    const double a = static_cast<double>(static_cast<int>(random() % 400) - 120);
    const double b = random() % 5 == 0 ? a : static_cast<double>(static_cast<int>(random() % 400) - 120);
    const StretchRange fixed{a, b};
    const std::vector<std::uint8_t> between = PlainStretchBetween(samples, plain, a, b);
    const std::optional<StretchRange> given = StretchToGrey(samples.data(), count, validity, stretch, grey.data(), fixed);
    ASSERT_EQ(grey, between) << "round " << round << ", fixed " << a << "," << b;
    ASSERT_EQ(given.has_value(), percentiles.has_value()) << "round " << round;
    if (given) {
      ASSERT_EQ(*given, fixed);
    }
    const std::vector<std::int16_t> counted(samples.begin(), samples.end());
    StretchToGrey(counted.data(), count, validity, stretch, grey.data(), fixed);
    ASSERT_EQ(grey, between) << "round " << round << ", counted, fixed " << a << "," << b;
  }
}

// The stretch as the import took 16-bit bands before, on their values in single precision: the
// valid samples copied, the two percentiles found by partial sorts, each sample mapped.
std::vector<std::uint8_t> PartialSortStretch(const std::vector<float>& samples, const SampleValidity& validity,
                                             const SceneStretch& stretch) {
  const bool hasNoData = validity.noData.has_value();
  const float noData = hasNoData ? static_cast<float>(*validity.noData) : 0.0f;
  const auto valid = [&](float v) {
    return std::isfinite(v) && !(hasNoData && v == noData) && !(validity.zeroIsFill && v == 0.0f);
  };
  std::vector<float> sorted;
  for (float v : samples)
    if (valid(v)) sorted.push_back(v);
  std::vector<std::uint8_t> grey(samples.size(), 0);
  if (sorted.empty()) return grey;
  const auto lowAt = sorted.begin() + static_cast<std::ptrdiff_t>(PercentileRank(stretch.low, sorted.size()) - 1);
  const auto highAt = sorted.begin() + static_cast<std::ptrdiff_t>(PercentileRank(stretch.high, sorted.size()) - 1);
  std::nth_element(sorted.begin(), lowAt, sorted.end());
  const double lo = *lowAt;
  std::nth_element(lowAt, highAt, sorted.end());
  const double hi = *highAt;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!valid(samples[i])) continue;
    const double v = samples[i];
    if (hi == lo) {
      grey[i] = v < lo ? 1 : v > hi ? 255 : 128;
      continue;
    }
    double g = (v - lo) * 254.0;
    g = g / (hi - lo);
    g = g + 1.0;
    g = std::floor(g + 0.5);
    grey[i] = static_cast<std::uint8_t>(std::clamp(g, 1.0, 255.0));
  }
  return grey;
}

// What a random sample set is made of.
enum class Kind { Spread, FewValues, AllEqual, MostlyFill, Extremes };

template <typename Sample>
std::vector<Sample> RandomSamples(std::mt19937& random, Kind kind, std::size_t count) {
  constexpr int kLowest = std::numeric_limits<Sample>::min(), kHighest = std::numeric_limits<Sample>::max();
  std::uniform_int_distribution<int> any(kLowest, kHighest);
  const int centre = any(random);
  const int spread = 1 + static_cast<int>(random() % 4000);
  std::vector<Sample> samples(count);
  for (Sample& v : samples) {
    int value = centre;
    switch (kind) {
      case Kind::Spread: value = any(random); break;
      case Kind::FewValues: value = centre + static_cast<int>(random() % 5) * spread; break;
      case Kind::AllEqual: break;
      case Kind::MostlyFill: value = random() % 4 != 0 ? 0 : centre + static_cast<int>(random() % spread); break;
      case Kind::Extremes: value = random() % 2 ? kLowest : random() % 2 ? kHighest : centre; break;
    }
    v = static_cast<Sample>(std::clamp(value, kLowest, kHighest));
  }
  return samples;
}

// A nodata value for a set: none, one of its samples, 0, outside the type, not whole, NaN.
template <typename Sample>
std::optional<double> RandomNoData(std::mt19937& random, const std::vector<Sample>& samples) {
  switch (random() % 7) {
    case 0: return std::nullopt;
    case 1:
    case 2: return static_cast<double>(samples[random() % samples.size()]);
    case 3: return 0.0;
    case 4: return static_cast<double>(std::numeric_limits<Sample>::max()) + 1 + random() % 3;
    case 5: return static_cast<double>(samples[random() % samples.size()]) + 0.25;
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

template <typename Sample>
void CompareCountingWithPartialSorts(std::uint32_t seed) {
  std::mt19937 random(seed);
  const Kind kinds[] = {Kind::Spread, Kind::FewValues, Kind::AllEqual, Kind::MostlyFill, Kind::Extremes};
  for (int round = 0; round < 2000; ++round) {
    // Tiny sets most often, some large ones, where ranks and ties are spread over many values.
    const std::size_t count = round % 50 == 0 ? 1 + random() % 200000 : 1 + random() % (round % 3 == 0 ? 3 : 600);
    const Kind kind = kinds[random() % std::size(kinds)];
    const std::vector<Sample> samples = RandomSamples<Sample>(random, kind, count);
    SampleValidity validity;
    validity.noData = RandomNoData(random, samples);
    validity.zeroIsFill = random() % 3 == 0;
    const double percentiles[] = {0, 0.1, 2, 50, 98, 99.9, 100};
    double low = random() % 2 ? percentiles[random() % 7] : (random() % 1001) / 10.0;
    double high = random() % 2 ? percentiles[random() % 7] : (random() % 1001) / 10.0;
    if (low > high) std::swap(low, high);
    const SceneStretch stretch{low, high};
    std::vector<std::uint8_t> grey(count);
    StretchToGrey(samples.data(), count, validity, stretch, grey.data());
    const std::vector<float> single(samples.begin(), samples.end());
    ASSERT_EQ(grey, PartialSortStretch(single, validity, stretch))
        << "round " << round << ", " << count << " samples, stretch " << low << "," << high << ", nodata "
        << (validity.noData ? std::to_string(*validity.noData) : "none") << ", fill " << validity.zeroIsFill;
  }
}

TEST(StretchByCounting, UnsignedSamplesMatchThePartialSorts) { CompareCountingWithPartialSorts<std::uint16_t>(1611); }
TEST(StretchByCounting, SignedSamplesMatchThePartialSorts) { CompareCountingWithPartialSorts<std::int16_t>(2023); }

// Single-precision samples with NaN, infinities, nodata and fill against the same partial sorts.
TEST(StretchByCounting, SinglePrecisionMatchesThePartialSorts) {
  std::mt19937 random(611);
  const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 0.0f, -0.0f};
  for (int round = 0; round < 1000; ++round) {
    const std::size_t count = 1 + random() % (round % 4 == 0 ? 5 : 800);
    const int distinct = 1 + static_cast<int>(random() % 50);
    std::vector<float> samples(count);
    for (float& v : samples)
      v = random() % 6 == 0 ? special[random() % std::size(special)]
                            : static_cast<float>(static_cast<int>(random() % distinct) - distinct / 2) * 1.5f;
    SampleValidity validity;
    if (random() % 2) validity.noData = samples[random() % count];
    validity.zeroIsFill = random() % 2 == 0;
    double low = (random() % 1001) / 10.0, high = (random() % 1001) / 10.0;
    if (low > high) std::swap(low, high);
    std::vector<std::uint8_t> grey(count);
    StretchToGrey(samples.data(), count, validity, {low, high}, grey.data());
    ASSERT_EQ(grey, PartialSortStretch(samples, validity, {low, high})) << "round " << round;
  }
}

TEST(PercentileRank, NearestRankWithinTheSamples) {
  EXPECT_EQ(PercentileRank(0, 10), 1u);
  EXPECT_EQ(PercentileRank(10, 10), 1u);
  EXPECT_EQ(PercentileRank(10.01, 10), 2u);
  EXPECT_EQ(PercentileRank(50, 5), 3u);
  EXPECT_EQ(PercentileRank(100, 7), 7u);
  EXPECT_EQ(PercentileRank(0.1, 4194304), 4195u);
  EXPECT_EQ(PercentileRank(99.9, 4194304), 4190110u);
}

}  // namespace
}  // namespace zandrel::testing
