// Counting a plane: the fast count, on one thread and on several, against a sample-by-sample
// loop on planes of awkward shapes.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "kernels/histogram.h"
#include "kernels/plane.h"

namespace zandrel {
namespace {

// The counting loop as written out plainly: one increment and one comparison per sample.
Histogram256 StraightforwardCount(const BandPlane& plane) {
  Histogram256 histogram;
  for (int row = 0; row < kPlaneSide; ++row) {
    for (int column = 0; column < kPlaneSide; ++column) {
      const int grey = plane[static_cast<std::size_t>(row) * kPlaneSide + column];
      histogram.counts[grey] += 1;
      if (histogram.counts[grey] > histogram.maxCount) histogram.maxCount = histogram.counts[grey];
    }
  }
  return histogram;
}

struct PlaneCase {
  const char* name;
  void (*fill)(BandPlane& plane);
};

const PlaneCase kPlanes[] = {
    {"Black", [](BandPlane& p) { p.fill(0); }},
    {"White", [](BandPlane& p) { p.fill(255); }},
    {"AllGreyValuesInTurn", [](BandPlane& p) {
       for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i);
     }},
    {"LoneBrightSample", [](BandPlane& p) {
       p.fill(40);
       p[static_cast<std::size_t>(1000) * kPlaneSide + 1001] = 255;
     }},
    {"LastSampleDiffers", [](BandPlane& p) {
       p.fill(9);
       p[kPlaneSamples - 1] = 10;
     }},
    {"ThreeMillionOfOneValue", [](BandPlane& p) {
       std::mt19937 random(11);
       for (auto& sample : p) sample = static_cast<std::uint8_t>(random());
       for (std::size_t i = 0; i < 3000000; ++i) p[(i * 7) % kPlaneSamples] = 77;
     }},
    {"Random", [](BandPlane& p) {
       std::mt19937 random(5);
       for (auto& sample : p) sample = static_cast<std::uint8_t>(random());
     }},
    {"TwoValuesOnly", [](BandPlane& p) {
       for (std::size_t i = 0; i < p.size(); ++i) p[i] = i % 3 == 0 ? 255 : 0;
     }},
    // Runs of 2^16 samples of one value, and a different value on either side of every multiple
    // of 2^16: a sample lost or counted twice where the parts of a count meet shows.
    {"RunsMeetingAtEveryPartBoundary", [](BandPlane& p) {
       for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i >> 16);
       for (std::size_t i = 1 << 16; i < p.size(); i += 1 << 16) {
         p[i - 1] = 250;
         p[i] = 251;
       }
     }},
};

std::ostream& operator<<(std::ostream& out, const PlaneCase& c) { return out << c.name; }

class CountPlaneTest : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(CountPlaneTest, SameCountsAndMaximumAsTheStraightforwardLoop) {
  auto plane = std::make_unique<BandPlane>();
  GetParam().fill(*plane);
  const Histogram256 expected = StraightforwardCount(*plane);

  const struct {
    const char* name;
    void (*count)(const std::uint8_t*, Histogram256&);
  } counters[] = {{"one thread", CountPlane}, {"several threads", CountPlaneOnThreads}};
  for (const auto& counter : counters) {
    SCOPED_TRACE(counter.name);
    Histogram256 counted;
    counted.counts.fill(-5);  // whatever was there before is replaced
    counted.minCount = 3;
    counted.maxCount = -1;
    counter.count(plane->data(), counted);

    EXPECT_EQ(counted.counts, expected.counts);
    EXPECT_EQ(counted.maxCount, expected.maxCount);
    EXPECT_EQ(counted.minCount, 0);
    std::int64_t total = 0;
    for (std::int32_t count : counted.counts) total += count;
    EXPECT_EQ(total, static_cast<std::int64_t>(kPlaneSamples));
  }
}

INSTANTIATE_TEST_SUITE_P(Planes, CountPlaneTest, ::testing::ValuesIn(kPlanes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel
