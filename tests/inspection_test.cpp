// The inspection's arithmetic: which plane sample a client pixel shows (against the picture
// drawn and read back), a histogram's figures (against a plain sort of the samples), the zoom's
// windows, the kept aspect ratio's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "display/picture_layout.h"
#include "inspect/scene_zoom.h"
#include "kernels/histogram.h"
#include "kernels/histogram_figures.h"
#include "kernels/plane.h"
#include "kernels/plane_picture.h"

namespace zandrel::testing {
namespace {

// Draws a picture of a plane whose every sample holds its own column (red, green) and row
// (blue, green): each pixel then names the sample it shows; pixels no sample reaches keep an
// unused colour.
std::vector<std::uint32_t> PictureOfPositions(int width, int height) {
  static std::vector<std::uint8_t> low(kPlaneSamples), high(kPlaneSamples), rows(kPlaneSamples);
  static const bool filled = [] {
    for (int r = 0; r < kPlaneSide; ++r)
      for (int c = 0; c < kPlaneSide; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * kPlaneSide + c;
        low[i] = static_cast<std::uint8_t>(c & 0xFF);
        high[i] = static_cast<std::uint8_t>((c >> 8) | ((r >> 8) << 4));
        rows[i] = static_cast<std::uint8_t>(r & 0xFF);
      }
    return true;
  }();
  (void)filled;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF000000u);
  DrawPlanePicture({pixels.data(), width, height}, low.data(), high.data(), rows.data());
  return pixels;
}

// The sample each pixel shows, read back from the picture: what SampleAt must say.
TEST(PictureLayout, SampleAtIsTheSampleThePixelShows) {
  for (const auto& [width, height] : {std::pair{1004, 804}, {41, 37}, {2052, 2052}, {5000, 3}, {2100, 1500}, {6, 6}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const std::vector<std::uint32_t> pixels = PictureOfPositions(width, height);
    int checked = 0;
    for (int y = 0; y < height; y += std::max(1, height / 97))
      for (int x = 0; x < width; x += std::max(1, width / 101)) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
        const std::optional<PlaneSample> sample = SampleAt({x, y}, width, height, false);
        if (pixel == 0xFF000000u) {
          // No sample reaches the pixel: off the picture, or a gap where the picture is larger
          // than the plane, where the readout takes the sample before.
          if (sample) {
            EXPECT_GT(width - 4, kPlaneSide) << x << "," << y;
          }
          continue;
        }
        ASSERT_TRUE(sample.has_value()) << x << "," << y;
        const int column = static_cast<int>(pixel & 0xFF) | static_cast<int>((pixel >> 8) & 0x0F) << 8;
        const int row = static_cast<int>((pixel >> 16) & 0xFF) | static_cast<int>((pixel >> 12) & 0x0F) << 8;
        EXPECT_EQ(sample->column, column) << x << "," << y;
        EXPECT_EQ(sample->row, row) << x << "," << y;
        ++checked;
      }
    if (width > 4 && height > 4) {
      EXPECT_GT(checked, 0);
    }
    EXPECT_FALSE(SampleAt({-1, 5}, width, height, false).has_value());
    EXPECT_FALSE(SampleAt({width, 5}, width, height, false).has_value());
    // Points at the ends of 32 bits, as a script may give them (the sanitizers see any overflow).
    for (const bool keep : {false, true})
      for (const int far : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_FALSE(SampleAt({far, 5}, width, height, keep).has_value());
        EXPECT_FALSE(SampleAt({5, far}, width, height, keep).has_value());
      }
  }
}

TEST(PictureLayout, KeptAspectIsTheCentredSquare) {
  EXPECT_EQ(PictureRect(1004, 804, true), (CRect{100, 0, 904, 804}));
  EXPECT_EQ(PictureRect(300, 701, true), (CRect{0, 200, 300, 500}));
  EXPECT_EQ(PictureRect(1004, 804, false), (CRect{0, 0, 1004, 804}));
  // The square's own mapping, shifted.
  const std::optional<PlaneSample> inSquare = SampleAt({100 + 400, 400}, 1004, 804, true);
  const std::optional<PlaneSample> alone = SampleAt({400, 400}, 804, 804, false);
  ASSERT_TRUE(inSquare && alone);
  EXPECT_EQ(inSquare->column, alone->column);
  EXPECT_EQ(inSquare->row, alone->row);
  EXPECT_FALSE(SampleAt({50, 400}, 1004, 804, true).has_value());
}

// Figures against a plain computation over the sorted samples.
TEST(HistogramFigures, ExactOverAllSamples) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 12; ++trial) {
    std::vector<int> samples(trial == 0 ? 1 : 1 + random() % 200000);
    std::uniform_int_distribution<int> grey(trial % 3 == 0 ? 0 : 40, trial % 2 == 0 ? 255 : 90);
    for (int& sample : samples) sample = grey(random);
    if (trial == 1) std::fill(samples.begin(), samples.end(), 17);
    Histogram256 counts;
    for (int sample : samples) ++counts[sample];
    const HistogramFigures figures = FiguresOf(counts);
    std::sort(samples.begin(), samples.end());
    const double n = static_cast<double>(samples.size());
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / n;
    double squares = 0;
    for (int sample : samples) squares += (sample - mean) * (sample - mean);
    const std::size_t half = samples.size() / 2;
    const double median = samples.size() % 2 ? samples[half] : (samples[half - 1] + samples[half]) / 2.0;
    EXPECT_EQ(figures.samples, static_cast<std::int64_t>(samples.size()));
    EXPECT_EQ(figures.minimum, samples.front());
    EXPECT_EQ(figures.maximum, samples.back());
    EXPECT_DOUBLE_EQ(figures.mean, mean);
    EXPECT_NEAR(figures.standardDeviation, std::sqrt(squares / n), 1e-9);
    EXPECT_EQ(figures.median, median);
  }
  EXPECT_EQ(FiguresOf(Histogram256{}).samples, 0);
}

TEST(SceneZoom, WindowsStayInsideKeepThePlaceAndStopAtTheirBounds) {
  const std::array<long long, 2> extent = {7600, 7800};
  const SceneWindow home = HomeWindow(extent);
  EXPECT_EQ(home, (SceneWindow{0, 100, 7600}));
  // In about the centre: half the window, the same centre.
  const SceneWindow in = ZoomedWindow(home, extent, 1024, 1024, true);
  EXPECT_EQ(in, (SceneWindow{1900, 2000, 3800}));
  // About a corner's pixel: that place stays where it was in the window.
  const SceneWindow corner = ZoomedWindow(home, extent, 0.5, 0.5, true);
  EXPECT_EQ(corner.size, 3800);
  EXPECT_EQ(corner.x, 1);
  EXPECT_EQ(corner.y, 101);
  // Out past the whole band stops at it; in past the smallest window stops there.
  EXPECT_EQ(ZoomedWindow(in, extent, 1024, 1024, false), home);
  EXPECT_EQ(ZoomedWindow(home, extent, 1024, 1024, false), home);
  SceneWindow small = home;
  for (int step = 0; step < 20; ++step) small = ZoomedWindow(small, extent, 1024, 1024, true);
  EXPECT_EQ(small.size, kSmallestZoomWindow);
  // A pan moves the content with the pointer, the window against it, and stays inside.
  EXPECT_EQ(PannedWindow(in, extent, 512, 0), (SceneWindow{950, 2000, 3800}));
  EXPECT_EQ(PannedWindow(in, extent, -1e9, 1e9), (SceneWindow{7600 - 3800, 0, 3800}));
}

}  // namespace
}  // namespace zandrel::testing
