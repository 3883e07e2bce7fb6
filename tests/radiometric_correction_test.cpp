// Radiometric correction: the subtraction against a per-sample reference, its histogram, and
// the click action's result, OpCode and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "app/zandrel_view.h"
#include "display/histogram_plot.h"
#include "kernels/plane.h"
#include "kernels/radiometric_correction.h"
#include "ops/operations.h"
#include "platform/drawing.h"
#include "document/zandrel_doc.h"
#include "tests/support/scene_fixture.h"

namespace zandrel {
namespace {

// Every grey value at the start, in order, then random samples.
std::unique_ptr<BandPlane> TestBand(unsigned seed) {
  auto band = std::make_unique<BandPlane>();
  // The engine's sequence is fixed by the standard, so a seed gives the same band on every run and
  // platform.
  std::mt19937 random(seed);
  // The ramp lets a test find grey value v at index v; EdgeSamples depends on it. Later samples
  // keep the low 8 bits of each draw.
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    (*band)[i] = static_cast<std::uint8_t>(i < 256 ? i : random());
  return band;
}

// The straightforward rule: the difference, 0 below 0 and 255 above 255.
std::uint8_t ReferenceCorrection(std::uint8_t v, std::int32_t g) {
  // Widened before subtracting, because the lowest pick overflows 32 bits: 0 - (-2147483648) is
  // 2147483648, which then saturates to 255.
  const long long t = static_cast<long long>(v) - g;
  if (t < 0) return 0;
  if (t > 255) return 255;
  return static_cast<std::uint8_t>(t);
}

// Reads kPlaneSamples samples from the pointer, so the plane must be full size. A byte cannot
// index past the 256 bins.
std::vector<long long> NaiveCounts(const std::uint8_t* plane) {
  std::vector<long long> counts(256, 0);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) ++counts[plane[i]];
  return counts;
}

class RadiometricKernelTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(RadiometricKernelTest, MatchesPerSampleReference) {
  const std::int32_t g = GetParam();
  const auto band = TestBand(3);
  auto result = std::make_unique<BandPlane>();
  // Filled beforehand so that a sample the kernel fails to write shows up as a wrong value.
  result->fill(123);
  RadiometricCorrection(band->data(), result->data(), g);
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    ASSERT_EQ((*result)[i], ReferenceCorrection((*band)[i], g)) << "g = " << g << ", sample " << i;
}

// The picks crowd the points where the result saturates. At -255 even a 0 becomes 255, and at 255
// even a 255 becomes 0, so picks further out must give the same flat planes, up to both ends of
// the int range.
INSTANTIATE_TEST_SUITE_P(Picks, RadiometricKernelTest,
                         ::testing::Values(std::numeric_limits<std::int32_t>::min(), -300, -256, -255, -6, -1, 0, 1,
                                           37, 128, 254, 255, 256, 262, 1000,
                                           std::numeric_limits<std::int32_t>::max()));

// v is both the source grey value and the index at which it is found.
struct SampleCase {
  std::int32_t g;
  std::uint8_t v;
  std::uint8_t expected;
};

// Samples 0..255 sit at their own index in the test band.
TEST(RadiometricCorrection, EdgeSamples) {
  // Each limit is taken from both sides: with pick 100, 99 is cut to 0, 100 gives exactly 0 and
  // 101 gives 1; with pick -10, 240 gives 250 while 250 would give 260 and is cut to 255.
  const SampleCase cases[] = {
      {0, 0, 0},      {0, 255, 255},   {100, 99, 0},   {100, 100, 0},  {100, 101, 1},  {255, 255, 0},
      {256, 255, 0},  {5000, 200, 0},  {-1, 0, 1},     {-1, 254, 255}, {-1, 255, 255}, {-10, 240, 250},
      {-10, 250, 255}, {-300, 0, 255},
  };
  const auto band = TestBand(4);
  auto result = std::make_unique<BandPlane>();
  for (const SampleCase& c : cases) {
    RadiometricCorrection(band->data(), result->data(), c.g);
    EXPECT_EQ((*result)[c.v], c.expected) << "g = " << c.g << ", v = " << int{c.v};
  }
}

TEST(RadiometricCorrection, PickZeroCopiesAndPick256ClearsAll) {
  const auto band = TestBand(5);
  auto result = std::make_unique<BandPlane>();
  RadiometricCorrection(band->data(), result->data(), 0);
  EXPECT_TRUE(*result == *band);
  // 256 is one past the largest sample, so even 255 gives -1 and is cut to 0.
  RadiometricCorrection(band->data(), result->data(), 256);
  EXPECT_TRUE(std::all_of(result->begin(), result->end(), [](std::uint8_t v) { return v == 0; }));
}

// For 0 <= g <= 255 the histogram moves left by g, the counts of 0..g piling up in bin 0.
TEST(RadiometricCorrection, HistogramShiftsLeftByThePick) {
  const auto band = TestBand(6);
  const std::vector<long long> source = NaiveCounts(band->data());
  auto result = std::make_unique<BandPlane>();
  for (int g : {0, 1, 37, 128, 255}) {
    RadiometricCorrection(band->data(), result->data(), g);
    const std::vector<long long> corrected = NaiveCounts(result->data());
    long long piled = 0;
    // The pick's own bin is included, since v = g gives exactly 0: for g = 37, bins 0 to 37 pile
    // up.
    for (int v = 0; v <= g; ++v) piled += source[static_cast<std::size_t>(v)];
    EXPECT_EQ(corrected[0], piled) << "g = " << g;
    for (int j = 1; j < 256; ++j) {
      // Bin j is fed by the single source value j + g. With g = 37, bin 218 takes the count of 255
      // and the bins above it must be empty; the test also keeps the index inside the table.
      const long long expected = j + g < 256 ? source[static_cast<std::size_t>(j + g)] : 0;
      EXPECT_EQ(corrected[static_cast<std::size_t>(j)], expected) << "g = " << g << ", bin " << j;
    }
  }
}

// ---- The click action ----------------------------------------------------------------------

using testing::Scene;

// The histogram drawing of a plane on a fresh (white) client area, from naive counts.
std::vector<COLORREF> ExpectedPlot(const std::uint8_t* plane, int width, int height) {
  Scene reference(width, height);
  Histogram256 counts;
  const std::vector<long long> naive = NaiveCounts(plane);
  for (int v = 0; v < 256; ++v) {
    counts[v] = static_cast<std::int32_t>(naive[static_cast<std::size_t>(v)]);
    counts.maxCount = std::max(counts.maxCount, counts[v]);
  }
  // The expected picture uses the real plot routine, so a comparison shows whether the right
  // counts were drawn on a cleared area, not whether the plot's shape is right. The last test pins
  // single pixels for that.
  DrawBandHistogram(reference.view, counts);
  return reference.view.Picture().Pixels();
}

void ExpectSamePicture(const std::vector<COLORREF>& actual, const std::vector<COLORREF>& expected, int width) {
  // The loop reads both pictures by one index, so the sizes must match first. A failure here
  // leaves only this helper, not the calling test.
  ASSERT_EQ(actual.size(), expected.size());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // The counter is touched only where pixels differ, so first is set once, at the first
    // difference.
    if (actual[i] != expected[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first difference at (" << first % width << ", " << first / width << ")";
}

struct ClickCase {
  int width;
  int height;
  std::int32_t g;
};

class RadiometricClickTest : public ::testing::TestWithParam<ClickCase> {};

// Over a screen full of other drawing: the result, the OpCode, then only the white area and the
// band-histogram drawing of the result. The band, the picks and m_selBand stay.
TEST_P(RadiometricClickTest, WritesResultAndRedrawsItsHistogram) {
  const ClickCase c = GetParam();
  auto scene = std::make_unique<Scene>(c.width, c.height);
  CZandrelDoc& doc = scene->document;
  const auto band = TestBand(8);
  doc.m_band[3] = *band;
  doc.BandsChanged();
  // The selection counts from 1, so band 4 is m_band[3].
  doc.m_selBand = 4;
  // Starts as another operation, so the check below proves that the action set the code.
  doc.m_lastOp = OP_HIST_EQ;
  // Neither value equals a pick used in the cases, so an action that stored its pick here would be
  // noticed.
  scene->view.m_pickedMin = -7;
  scene->view.m_pickedMax = 300;
  // Any red left over would differ from the expected picture, which is drawn on a white area.
  scene->view.Picture().Fill(scene->view.Picture().Rect(), RGB(255, 0, 0));

  ApplyRadiometricCorrection(scene->view, scene->document, c.g);

  EXPECT_EQ(doc.m_lastOp, OP_RADIOMETRIC);
  EXPECT_EQ(doc.m_selBand, 4);
  EXPECT_EQ(scene->view.m_pickedMin, -7);
  EXPECT_EQ(scene->view.m_pickedMax, 300);
  EXPECT_TRUE(doc.m_band[3] == *band);
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    ASSERT_EQ(doc.m_result[i], ReferenceCorrection((*band)[i], c.g)) << "sample " << i;
  // The expected counts come from m_result itself, which is sound only because the loop above has
  // already checked every sample of it.
  ExpectSamePicture(scene->view.Picture().Pixels(), ExpectedPlot(doc.m_result.data(), c.width, c.height), c.width);
}

// The client areas run from 40 x 40 to 5000 x 3, so the drawing also has to cope with very little
// room.
INSTANTIATE_TEST_SUITE_P(Picks, RadiometricClickTest,
                         ::testing::Values(ClickCase{296, 300, 0}, ClickCase{800, 600, 40}, ClickCase{1004, 804, -6},
                                           ClickCase{163, 117, 255}, ClickCase{40, 40, 100}, ClickCase{5000, 3, 1}));

// A pick at or beyond the axis end leaves one bin: the curve climbs the vertical axis to the top.
TEST(RadiometricClick, PickBeyondTheAxisEndPlotsOneBinAtTheTop) {
  auto scene = std::make_unique<Scene>(296, 300);
  scene->document.m_band[0] = *TestBand(9);
  scene->document.BandsChanged();
  scene->document.m_selBand = 1;
  // Even 255 - 262 is below 0, so the whole plane falls into bin 0.
  ApplyRadiometricCorrection(scene->view, scene->document, 262);
  const auto& result = scene->document.m_result;
  EXPECT_TRUE(std::all_of(result.begin(), result.end(), [](std::uint8_t v) { return v == 0; }));
  const ClientPicture& picture = scene->view.Picture();
  // A COLORREF holds blue in its high byte, so this is a blue of 200. Column 20 must carry it at
  // rows 25 and 275, while five columns to the right the area is still white.
  EXPECT_EQ(picture.At(20, 25), 0x00C80000u);
  EXPECT_EQ(picture.At(20, 275), 0x00C80000u);
  EXPECT_EQ(picture.At(25, 100), RGB(255, 255, 255));
}

}  // namespace
}  // namespace zandrel
