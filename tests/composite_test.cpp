// Colour composites end to end: Choose Channels against a per-sample painter, the packed
// colour, the same picture as the grey display for equal channels, and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using Planes = std::unique_ptr<BandPlane[]>;

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Random bands; at row 7, column 9 band 3 holds 10, band 2 holds 20 and band 1 holds 30.
Planes ColourScene() {
  Planes planes = std::make_unique<BandPlane[]>(kBandCount);
  std::mt19937 generator(5);
  for (int k = 0; k < kBandCount; ++k)
    for (auto& sample : planes[k]) sample = static_cast<std::uint8_t>(generator());
  const std::size_t position = 7 * kPlaneSide + 9;
  planes[2][position] = 10;
  planes[1][position] = 20;
  planes[0][position] = 30;
  return planes;
}

// Writes the planes as band1.raw .. band7.raw; gives the script lines that load them.
std::string WriteScene(const testing::TempFolder& folder, const Planes& planes) {
  std::string load;
  for (int k = 0; k < kBandCount; ++k) {
    const std::string name = "band" + std::to_string(k + 1) + ".raw";
    testing::WriteFile(folder / name, std::vector<std::uint8_t>(planes[k].begin(), planes[k].end()));
    load += "file " + name + "\n";
  }
  return load + "key Ctrl+O\n";
}

// The picture painted one sample at a time in row order onto a white client area.
std::vector<std::uint32_t> PaintSamples(const Planes& planes, int red, int green, int blue, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kWhite);
  for (int y0 = 0; y0 < kPlaneSide; ++y0) {
    const int y = y0 * (height - 4) / 2048 + 2;
    for (int x0 = 0; x0 < kPlaneSide; ++x0) {
      const int x = x0 * (width - 4) / 2048 + 2;
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      const std::size_t i = static_cast<std::size_t>(y0) * kPlaneSide + x0;
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint32_t>(planes[red - 1][i]) + 256u * planes[green - 1][i] + 65536u * planes[blue - 1][i];
    }
  }
  return pixels;
}

class Composite : public ::testing::Test {
 protected:
  void SetUp() override {
    planes_ = ColourScene();
    load_ = WriteScene(folder_, planes_);
  }
  testing::TempFolder folder_;
  Planes planes_;
  std::string load_;
};

TEST_F(Composite, ChooseChannelsPaintsEverySampleAtTheGreyDisplaysPlace) {
  struct Case {
    int width, height;
    int red, green, blue;
  };
  // 2052 maps samples one to one, 1028 folds two columns onto one, 4100 leaves every other
  // column untouched; the rest are awkward shapes.
  const Case cases[] = {
      {2052, 2052, 3, 2, 1}, {1028, 300, 3, 2, 1}, {4100, 50, 7, 1, 4},
      {5000, 3, 2, 2, 6},    {1, 1, 1, 2, 3},      {40, 40, 6, 5, 4},
  };
  std::string script = load_;
  std::vector<std::string> expectedLines;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    script += "size " + std::to_string(c.width) + " " + std::to_string(c.height) + "\nchannels " +
              std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) +
              "\ncommand \"Disp Color > Choose Channels\"\nscreenshot c" + std::to_string(i) + ".ppm\n";
    expectedLines.insert(expectedLines.end(), {"cursor wait", "cursor arrow"});
  }
  const testing::SessionRun run = testing::RunSession(folder_, script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), expectedLines);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const testing::Picture picture = testing::ReadPpm(folder_ / ("c" + std::to_string(i) + ".ppm"));
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.pixels, PaintSamples(planes_, c.red, c.green, c.blue, c.width, c.height));
  }
  // The first case maps one to one: red 10, green 20 and blue 30 at row 7, column 9.
  EXPECT_EQ(testing::ReadPpm(folder_ / "c0.ppm").At(9 + 2, 7 + 2), 1971210u);
}

TEST_F(Composite, EqualChannelsDrawWhatTheGreyDisplayDraws) {
  struct Case {
    const char* channelAnswer;
    const char* showBand;
  };
  // OK at once keeps band 1 in all three groups.
  const Case cases[] = {{"dialog 138 ok", "32773"}, {"channels 5 5 5", "32777"}, {"channels 7 7 7", "32779"}};
  for (const char* size : {"size 1004 804", "size 333 2049"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(size) + ", " + c.channelAnswer);
      const testing::SessionRun run = testing::RunSession(
          folder_, load_ + size + "\n" + c.channelAnswer + "\ncommand 32856\nscreenshot composite.ppm\n" + size +
                       "\ncommand " + c.showBand + "\nscreenshot grey.ppm\n");
      ASSERT_EQ(run.exitStatus, 0) << run.err;
      const testing::Picture composite = testing::ReadPpm(folder_ / "composite.ppm");
      EXPECT_NE(composite.At(2, 2), kWhite);
      EXPECT_EQ(composite.pixels, testing::ReadPpm(folder_ / "grey.ppm").pixels);
    }
  }
}

// Cancel draws nothing; the next run starts again from band 1 in all three groups.
TEST_F(Composite, CancelDrawsNothingAndChangesNothing) {
  const testing::SessionRun run = testing::RunSession(
      folder_, load_ + "band 2\ncommand 32814\nsize 200 100\nchannels cancel\ncommand 32856\n" +
                   "screenshot none.ppm\nstate\ndialog 138 ok\ncommand 32856\nscreenshot next.ppm\nsize 200 100\n" +
                   "command 32773\nscreenshot band1.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> expected = {
      "state lastOp=2 selBand=2 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 allLoaded=1 "
      "fileName=band7.raw",
      "cursor wait",
      "cursor arrow",
      "cursor wait",
      "cursor arrow",
  };
  EXPECT_EQ(run.OutLines(), expected);
  EXPECT_EQ(testing::ReadPpm(folder_ / "none.ppm").pixels, std::vector<std::uint32_t>(200 * 100, kWhite));
  EXPECT_EQ(testing::ReadPpm(folder_ / "next.ppm").pixels, testing::ReadPpm(folder_ / "band1.ppm").pixels);
}

}  // namespace
}  // namespace zandrel
