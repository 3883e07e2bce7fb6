// Every operation's command leaves on the screen the histogram of the result it computed: the
// screenshot after the command equals a plot drawn here, from the dumped result plane, by plain
// counting and the textbook line walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/support/reference_line.h"

namespace zandrel::testing {
namespace {

// Runs scripted sessions of the program and checks that the picture left on the screen is the
// histogram of the plane the session itself dumps. RunSession plays a script and leaves a
// screenshot and a raw plane in a temporary folder; ExpectedPlot then draws the plot from that
// plane, and the two pictures are compared pixel by pixel. The expectation comes from the dumped
// bytes, so these tests check the drawing, not whether the operation computed the right values.
// One parameterised test covers the operations on the demo scene, and a second test repeats the
// check after another scene is loaded.
constexpr int kWidth = 300;
constexpr int kHeight = 220;
// Pixels are compared as whole 32-bit values, so the unused top byte must stay zero here.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kCurve = 0x00C80000;

// The two styles differ only at grey values with a count of 0: one joins the neighbouring vertices
// straight across the gap, the other drops to the axis there.
enum class Plot {
  SkipsEmptyValues,  // the result histogram of most operations
  EveryValue,        // radiometric correction draws the result as a band histogram
};

struct OperationCase {
  const char* name;
  const char* script;  // answers and events after the client area is cleared
  Plot plot;
  // With kHeight - 15, rows 0 to 204 are compared, which still takes in the horizontal axis at y =
  // 200.
  int comparedRows;  // rows compared from the top: labels under the axis are left out
};

// Answers such as the band or n stand before the command, while clicks follow it.
const OperationCase kCases[] = {
    {"Invert", "band 2\ncommand \"Image Processing > Invert > Histogram\"\n", Plot::SkipsEmptyValues, kHeight},
    {"DensitySlicing",
     "slices 3\nslice 60 20\nslice 100 140\nslice 96 250\nband 3\n"
     "command \"Image Processing > Density Slicing > Calculations\"\n"
     "command \"Image Processing > Density Slicing > Histogram\"\n",
     Plot::SkipsEmptyValues, kHeight},
    {"RadiometricCorrection", "band 2\ncommand \"Radiometric correction > Histogram\"\nclick 50 100\n",
     Plot::EveryValue, kHeight},
    {"ContrastStretch",
     "band 3\ncommand \"Image Processing > Contrast Enhancement > Histogram & Calculations\"\n"
     "click 60 100\nclick 200 100\n",
     Plot::SkipsEmptyValues, kHeight - 15},
    {"DivN", "n 1.7\nband 4\ncommand \"Image Processing > y=f(x) > y=(x)/n > Histogram\"\n", Plot::SkipsEmptyValues,
     kHeight},
    {"PowN", "n 0.6\nband 4\ncommand \"Image Processing > y=f(x) > y=(x)^n > Histogram\"\n", Plot::SkipsEmptyValues,
     kHeight},
    {"Log", "band 5\ncommand \"Image Processing > y=f(x) > y=log(x) > Histogram\"\n", Plot::SkipsEmptyValues, kHeight},
    {"ExpN", "n 0.02\nband 5\ncommand \"Image Processing > y=f(x) > y=exp(nx) > Histogram\"\n",
     Plot::SkipsEmptyValues, kHeight},
    {"Mean", "band 1\ncommand \"Image Processing > Filters > Mean > Histogram\"\n", Plot::SkipsEmptyValues, kHeight},
    {"Median", "band 1\ncommand \"Image Processing > Filters > Median > Histogram\"\n", Plot::SkipsEmptyValues,
     kHeight},
    {"WeightedMedian", "band 6\ncommand \"Image Processing > Filters > Weighted  Median > Histogram\"\n",
     Plot::SkipsEmptyValues, kHeight},
    {"Minimum", "band 7\ncommand \"Image Processing > Filters > Minimum > Histogram\"\n", Plot::SkipsEmptyValues,
     kHeight},
    {"Maximum", "band 7\ncommand \"Image Processing > Filters > Maximum > Histogram\"\n", Plot::SkipsEmptyValues,
     kHeight},
    {"Equalization", "band 4\ncommand \"Histogram Equalization > Histogram\"\n", Plot::SkipsEmptyValues, kHeight},
};

// The plot on a white client area: axes three pixels wide, then the curve from the origin through
// one vertex per grey value, x = i (W - 40) / 256 + 20 and y = H - 20 - c (H - 40) / max.
std::vector<std::uint32_t> ExpectedPlot(const std::vector<std::uint8_t>& result, Plot plot) {
  std::array<long long, 256> counts{};
  for (std::uint8_t sample : result) ++counts[sample];
  // At least 1 for a plane that isn't empty, so the division by it below is defined.
  const long long most = *std::max_element(counts.begin(), counts.end());

  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, kWhite);
  // The axes go first because the curve is drawn over them: where it touches the base line, its
  // pixels replace the black ones.
  ReferenceLine(pixels, kWidth, kHeight, 20, 20, 20, kHeight - 20, 3, kBlack);
  ReferenceLine(pixels, kWidth, kHeight, 20, kHeight - 20, kWidth - 20, kHeight - 20, 3, kBlack);
  int x = 20;
  int y = kHeight - 20;
  for (int i = 0; i < 256; ++i) {
    // Leaving x and y alone makes the next line start from the last value that does occur.
    if (plot == Plot::SkipsEmptyValues && counts[i] == 0) continue;
    // Multiplying before dividing keeps the fraction until the end: i = 128 gives 150, and i = 255
    // gives 258 + 20 = 278, just short of the axis end at 280.
    const int nextX = i * (kWidth - 40) / 256 + 20;
    // The quotient is truncated before it is subtracted: a count of 1 with a maximum of 7 gives
    // 180 / 7 = 25, so y = 175. The maximum itself lands on y = 20.
    const int nextY = static_cast<int>(kHeight - 20 - counts[i] * (kHeight - 40) / most);
    ReferenceLine(pixels, kWidth, kHeight, x, y, nextX, nextY, 1, kCurve);
    x = nextX;
    y = nextY;
  }
  return pixels;
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of OperationCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

class OperationPlot : public ::testing::TestWithParam<OperationCase> {};

TEST_P(OperationPlot, ScreenShowsTheHistogramOfTheResult) {
  const OperationCase& c = GetParam();
  TempFolder folder;
  // The size comes first so that the screenshot has the dimensions ExpectedPlot draws for.
  const std::string script = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n" + c.script +
                             "screenshot shot.ppm\ndump result result.raw\n";
  const SessionRun run = RunSession(folder, script, {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const std::vector<std::uint8_t> result = ReadFile(folder / "result.raw");
  // Checked before plotting, since a short or empty dump would give a meaningless plot.
  ASSERT_EQ(result.size(), 2048u * 2048u);
  const std::vector<std::uint32_t> expected = ExpectedPlot(result, c.plot);
  const Picture shot = ReadPpm(folder / "shot.ppm");
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  // Counting the differences gives one failure with a total instead of one per pixel.
  int differing = 0;
  for (int y = 0; y < c.comparedRows; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (shot.At(x, y) != expected[static_cast<std::size_t>(y) * kWidth + x]) ++differing;
  EXPECT_EQ(differing, 0) << c.name << ": pixels that differ from the plot of the dumped result";
}

// The plots follow the planes of a scene loaded during the session too, not the demo scene's.
TEST(OperationPlotAfterScene, BandAndResultHistogramsAreThoseOfTheScene) {
  TempFolder folder;
  RasterLayout seven;
  seven.width = 96;
  seven.height = 96;
  seven.bands = 7;
  // The band number shifts the pattern by 37 grey levels, so a plot taken from the wrong band
  // would normally differ.
  seven.value = [](int b, int x, int y) { return static_cast<double>((b * 37 + x * 3 + (x * y) % 29) % 256); };
  WriteRaster(folder / "seven.tif", seven);
  const struct {
    const char* events;
    const char* dump;
    Plot plot;
  } cases[] = {
      {"command \"Hist > Show Pic 2 Histogram\"\n", "dump band 2 plane.raw\n", Plot::EveryValue},
      {"band 3\ncommand \"Image Processing > Invert > Histogram\"\n", "dump result plane.raw\n",
       Plot::SkipsEmptyValues},
  };
  for (const auto& c : cases) {
    // The session starts with the demo scene and loads seven.tif before the command, so a plot
    // still made from the old planes would not match the dump.
    const std::string script = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                               "\nscene seven.tif\nsize " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                               "\n" + c.events + "screenshot shot.ppm\n" + c.dump;
    const SessionRun run = RunSession(folder, script, {"--demo"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::uint32_t> expected = ExpectedPlot(ReadFile(folder / "plane.raw"), c.plot);
    const Picture shot = ReadPpm(folder / "shot.ppm");
    ASSERT_EQ(shot.pixels.size(), expected.size());
    // The whole picture is compared here, labels area included.
    EXPECT_TRUE(shot.pixels == expected) << c.events;
  }
}

// GoogleTest needs these names to be unique and free of spaces or punctuation, which limits what a
// case's name may hold.
INSTANTIATE_TEST_SUITE_P(Operations, OperationPlot, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zandrel::testing
