// View > Keep Picture: with it on, a resize draws again what the view showed (pictures, plots,
// the picking texts, in order) for the new size, and an expose shows what it showed; off (a
// script's start), a resize leaves the background, as the view's paint routine draws nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

struct KeptCase {
  const char* name;
  std::string drawing;  // what the view shows before the resize
};

void PrintTo(const KeptCase& test, std::ostream* out) { *out << test.name; }

class KeepPicture : public ::testing::TestWithParam<KeptCase> {};

// The picture after a resize equals the same drawing made at the new size.
TEST_P(KeepPicture, AResizeDrawsTheSameAtTheNewSize) {
  const KeptCase& test = GetParam();
  TempFolder folder;
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1300, 700}, std::pair{40, 30}}) {
    const std::string size = "size " + std::to_string(width) + " " + std::to_string(height) + "\n";
    // The demonstration's first picture is cleared first: the drawing alone is compared.
    const std::string reset = "command \"Reset Window > ResetWindow\"\n";
    const SessionRun kept = RunSession(folder, "keep on\n" + reset + test.drawing + size + "screenshot kept.ppm\n", {"--demo"});
    const SessionRun fresh = RunSession(folder, size + reset + test.drawing + "screenshot fresh.ppm\n", {"--demo"});
    ASSERT_EQ(kept.exitStatus, 0) << kept.err;
    ASSERT_EQ(fresh.exitStatus, 0) << fresh.err;
    EXPECT_EQ(kept.OutLines().front(), "view keep=on");
    const Picture a = ReadPpm(folder / "kept.ppm"), b = ReadPpm(folder / "fresh.ppm");
    EXPECT_EQ(a.width, width);
    EXPECT_TRUE(a.pixels == b.pixels) << width << " x " << height;
  }
}

const KeptCase kCases[] = {
    {"Band", "command \"Disp B/W > Show Pic no2\"\n"},
    {"Composite", "channels 4 3 2\ncommand \"Disp Color > Choose Channels\"\n"},
    {"HistogramOverAPicture", "command \"Disp B/W > Show Pic no1\"\ncommand \"Hist > Show Pic 3 Histogram\"\n"},
    {"ResultPlot", "band 5\ncommand \"Image Processing > Invert > Histogram\"\n"},
    {"PickingPrompt", "band 2\ncommand \"Image Processing > Contrast Enhancement > Histogram & Calculations\"\n"},
    {"AspectKept", "aspect on\ncommand \"Disp B/W > Show Pic no6\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Drawings, KeepPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// Off, the resize leaves the background; on, an expose leaves the picture as it was; Reset Window
// clears it either way.
TEST(KeepPictureRules, OffBlanksAnExposeKeepsAResetClears) {
  TempFolder folder;
  const std::string picture = "command \"Disp B/W > Show Pic no3\"\ncommand \"Hist > Show Pic 3 Histogram\"\n";
  const SessionRun run = RunSession(folder,
                                    picture + "size 800 600\nscreenshot off.ppm\nkeep on\n" + picture +
                                        "screenshot before.ppm\nexpose 100 50 400 300\nscreenshot exposed.ppm\n"
                                        "command \"Reset Window > ResetWindow\"\nsize 700 500\nscreenshot reset.ppm\n"
                                        "keep off\nstate\n",
                                    {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto blank = [](const Picture& picture) {
    for (std::uint32_t pixel : picture.pixels)
      if (pixel != picture.pixels.front()) return false;
    return !picture.pixels.empty();
  };
  EXPECT_TRUE(blank(ReadPpm(folder / "off.ppm")));
  EXPECT_FALSE(blank(ReadPpm(folder / "before.ppm")));
  EXPECT_TRUE(ReadPpm(folder / "exposed.ppm").pixels == ReadPpm(folder / "before.ppm").pixels);
  EXPECT_TRUE(blank(ReadPpm(folder / "reset.ppm")));
  const std::vector<std::string> lines = run.OutLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "view keep=on"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "view keep=off"), lines.end());
}

}  // namespace
}  // namespace zandrel::testing
