// The percentile stretch against the plain reference (a full sort, the nearest rank, the map
// written out), on awkward inputs and on many random ones, in single and double precision.
#include <gtest/gtest.h>

#include <cmath>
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

// Random samples of random sizes, with nodata, fill and percentiles anywhere.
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
    StretchToGrey(samples.data(), count, validity, stretch, grey.data());
    ASSERT_EQ(grey, PlainStretch(samples, {validity.noData, validity.zeroIsFill}, low, high))
        << "round " << round << ", " << count << " samples, stretch " << low << "," << high;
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
