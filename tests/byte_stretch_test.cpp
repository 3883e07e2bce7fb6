// A Byte scene is taken as it is by default, and stretched once a stretch is asked for: in a
// scene line, on the command line, typed in Open Scene's band dialog, or by View > Stretch to
// View. The dumped plane is compared with the stretch rule written out plainly over the band's
// own samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// A Byte band of exactly 2048 x 2048, so that the plane holds its samples as they are.
double Sample(int x, int y) { return 40 + (x * 3 + y * 7 + (x * y) % 13) % 150; }

std::vector<double> Samples() {
  std::vector<double> samples;
  for (int y = 0; y < kPlaneSide; ++y)
    for (int x = 0; x < kPlaneSide; ++x) samples.push_back(Sample(x, y));
  return samples;
}

struct ByteCase {
  const char* name;
  std::vector<std::string> arguments;  // of the program, after the scene's file
  std::string script;                  // before the dump
  bool stretched;
  double low = 0.1, high = 99.9;
};

void PrintTo(const ByteCase& test, std::ostream* out) { *out << test.name; }

class ByteStretch : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteStretch, PlaneIsTheStretchOfItsSamplesOnlyWhenAsked) {
  const ByteCase& test = GetParam();
  TempFolder folder;
  RasterLayout layout;
  layout.width = kPlaneSide, layout.height = kPlaneSide;
  layout.value = [](int, int x, int y) { return Sample(x, y); };
  WriteRaster(folder / "byte.tif", layout);
  const SessionRun run = RunSession(folder, test.script + "dump band 1 plane.raw\n", test.arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err << run.out;
  const std::vector<std::uint8_t> plane = ReadFile(folder / "plane.raw");
  const std::vector<double> samples = Samples();
  const std::vector<std::uint8_t> expected =
      test.stretched ? PlainStretch(samples, {}, test.low, test.high) : std::vector<std::uint8_t>(samples.begin(), samples.end());
  EXPECT_TRUE(plane == expected) << run.out;
  // The stretch is no copy: it spreads the samples over the greys.
  if (test.stretched) {
    EXPECT_FALSE(plane == std::vector<std::uint8_t>(samples.begin(), samples.end()));
  }
}

const ByteCase kCases[] = {
    {"ByDefaultAsItIs", {"--scene", "byte.tif"}, "", false},
    {"SceneLine", {}, "scene byte.tif stretch=2,98\n", true, 2, 98},
    {"SceneLineAtTheDefaultPercentiles", {}, "scene byte.tif stretch=0.1,99.9\n", true},
    {"CommandLine", {"--scene", "byte.tif", "--scene-stretch", "5,95"}, "", true, 5, 95},
    {"TypedInTheBandDialog", {}, "file byte.tif\ndialog 140 1039=3,97 ok\ncommand \"File > Open Scene...\"\n", true, 3, 97},
    {"BandDialogLeftAsItStarts", {}, "file byte.tif\ndialog 140 ok\ncommand \"File > Open Scene...\"\n", false},
    {"StretchToView", {"--scene", "byte.tif"}, "restretch\n", true},
};

INSTANTIATE_TEST_SUITE_P(Ways, ByteStretch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing
