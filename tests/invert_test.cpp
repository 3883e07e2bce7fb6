// Invert: the kernel over every grey value and its histogram, and the commands 32814 and 32815
// end to end (result, state, plot, display, cancel).
#include "kernels/invert.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dialogs/choose_band.h"
#include "kernels/plane.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using Planes = std::unique_ptr<BandPlane[]>;

// A blank client area as ReadPpm returns it, one 32-bit value per pixel with the top byte clear;
// the tests compare whole pictures with it.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// A plain one-by-one count, kept apart from the program's histogram code so that the mirrored
// counts are checked independently.
std::array<int, 256> CountGreys(const std::uint8_t* plane) {
  std::array<int, 256> counts{};
  for (std::size_t i = 0; i < kPlaneSamples; ++i) ++counts[plane[i]];
  return counts;
}

TEST(InvertPlane, EverySampleBecomesItsComplement) {
  auto band = std::make_unique<BandPlane>();
  auto result = std::make_unique<BandPlane>();
  // Skewed random values, with every grey value present somewhere.
  std::mt19937 generator(9);
  // The product of two draws leans towards dark greys, so a histogram left unmirrored would not
  // match by accident. Draws of 100 and 100 give 10000 / 255 = 39, and the largest product, 255 *
  // 255, still gives 255.
  for (auto& sample : *band) sample = static_cast<std::uint8_t>((generator() % 256) * (generator() % 256) / 255);
  // Grey g goes g * 4099 samples before the end, so the values lie scattered and reach back
  // 1045245 samples for 255.
  for (int g = 0; g < 256; ++g)
    (*band)[kPlaneSamples - 1 - static_cast<std::size_t>(g) * 4099] = static_cast<std::uint8_t>(g);
  // Samples at both ends of the plane, where a kernel that works in blocks would first go wrong,
  // with the extremes and the two middle greys.
  struct Case {
    std::size_t position;
    std::uint8_t value, inverted;
  };
  const Case cases[] = {{0, 0, 255}, {1, 127, 128}, {2, 128, 127}, {3, 255, 0}, {kPlaneSamples - 1, 255, 0}};
  // Written after the random fill and the scattered greys, so these values win. The last sample
  // held the scattered 0 until now; grey 0 stays present through position 0.
  for (const Case& c : cases) (*band)[c.position] = c.value;

  InvertPlane(band->data(), result->data());

  for (const Case& c : cases) EXPECT_EQ((*result)[c.position], c.inverted) << c.position;
  std::size_t wrong = 0;
  // The sum is taken as int, so 200 + 56 is 256 and counts as wrong instead of wrapping to 0.
  // Counting the misses gives one failure rather than one per sample.
  for (std::size_t i = 0; i < kPlaneSamples; ++i) wrong += (*band)[i] + (*result)[i] != 255;
  EXPECT_EQ(wrong, 0u);
  const std::array<int, 256> bandCounts = CountGreys(band->data());
  const std::array<int, 256> resultCounts = CountGreys(result->data());
  // Each count must move to the mirrored grey: the result has as many 255s as the band has 0s.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(resultCounts[v], bandCounts[255 - v]) << v;
}

// Band 3 is random in 0..253; band 4 is its negative, so ShowBand(4) shows what 32815 must.
class InvertCommands : public ::testing::Test {
 protected:
  // Builds the seven planes, writes them as files and collects in load_ the script that opens
  // them. The seven file answers must stand before Ctrl+O, which takes them in band order.
  void SetUp() override {
    planes_ = std::make_unique<BandPlane[]>(kBandCount);
    std::mt19937 generator(4);
    for (int k = 0; k < kBandCount; ++k)
      for (auto& sample : planes_[k]) sample = static_cast<std::uint8_t>(generator() % 254);
    // Replaces the random band 4 before the files are written. Band 3 stays within 0..253, so band
    // 4 spans 2..255.
    for (std::size_t i = 0; i < kPlaneSamples; ++i) planes_[3][i] = static_cast<std::uint8_t>(255 - planes_[2][i]);
    for (int k = 0; k < kBandCount; ++k) {
      const std::string name = "band" + std::to_string(k + 1) + ".raw";
      testing::WriteFile(folder_ / name, std::vector<std::uint8_t>(planes_[k].begin(), planes_[k].end()));
      load_ += "file " + name + "\n";
    }
    load_ += "key Ctrl+O\n";
  }

  // The band is numbered from 1 as in the scripts, so Negative(3) reads planes_[2].
  std::vector<std::uint8_t> Negative(int band) const {
    std::vector<std::uint8_t> negative(kPlaneSamples);
    for (std::size_t i = 0; i < kPlaneSamples; ++i) negative[i] = static_cast<std::uint8_t>(255 - planes_[band - 1][i]);
    return negative;
  }

  // The state line expected once load_ has run: seven bands loaded, band7.raw chosen last, and no
  // waiting or picked points, since inverting must not touch those.
  static std::string State(int lastOp, int selBand) {
    return "state lastOp=" + std::to_string(lastOp) + " selBand=" + std::to_string(selBand) +
           " waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 allLoaded=1 fileName=band7.raw";
  }

  testing::TempFolder folder_;
  Planes planes_;
  // Starts empty for each test, as GoogleTest builds a new fixture object every time; a test puts
  // it in front of its own commands.
  std::string load_;
};

// Runs the command once by its menu path and once by its number; both must reach the same
// operation. The band answer is given before the command that asks for it.
TEST_F(InvertCommands, HistogramComputesPlotsAndRecordsTheOperation) {
  const testing::SessionRun run = testing::RunSession(
      folder_, load_ + "size 600 400\nband 3\ncommand \"Image Processing > Invert > Histogram\"\nstate\n" +
                   "dump result first.raw\nscreenshot plot.ppm\nband 3\ncommand 32814\ndump result second.raw\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), std::vector<std::string>{State(2, 3)});
  EXPECT_EQ(testing::ReadFile(folder_ / "first.raw"), Negative(3));
  // The source is always the band, never the result: a second run gives the same plane.
  EXPECT_EQ(testing::ReadFile(folder_ / "second.raw"), Negative(3));
  const testing::Picture plot = testing::ReadPpm(folder_ / "plot.ppm");
  EXPECT_NE(plot.pixels, std::vector<std::uint32_t>(600 * 400, kWhite));
}

// The plot of 32814 is the histogram of m_result: density slicing to the same result plane
// must plot the same picture with its own Histogram command.
TEST_F(InvertCommands, PlotsTheSameHistogramAsAnyOtherRouteToTheSameResult) {
  // Band 3 holds 0..253: 254 one-value slices g -> 255 - g and a last slice for 254 and 255.
  std::string slices = "slices 255\n";
  for (int g = 0; g < 254; ++g) slices += "slice 1 " + std::to_string(255 - g) + "\n";
  // The widths add up to 256: 254 slices of one grey and this one of two. Band 3 holds neither 254
  // nor 255, so the output value 1 never reaches the result.
  slices += "slice 2 1\n";
  const testing::SessionRun run = testing::RunSession(
      folder_, load_ + "size 640 480\nband 3\ncommand 32814\nscreenshot invert.ppm\nsize 640 480\n" + slices +
                   "band 3\ncommand 32816\ndump result sliced.raw\ncommand 32817\nscreenshot sliced.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The pictures can be compared only if both routes gave the same plane, so a difference here
  // ends the test first.
  ASSERT_EQ(testing::ReadFile(folder_ / "sliced.raw"), Negative(3));
  EXPECT_EQ(testing::ReadPpm(folder_ / "invert.ppm").pixels, testing::ReadPpm(folder_ / "sliced.ppm").pixels);
}

// Nothing is loaded, so the bands are still zero. One slice of 256 greys to 255 gives the same
// white plane as the inversion, and the two plots must agree.
TEST(InvertCommandsOnBlackBands, AllZeroBandGivesAllWhiteResult) {
  testing::TempFolder folder;
  const testing::SessionRun run = testing::RunSession(
      folder,
      "size 300 300\nband 6\ncommand 32814\ndump result r.raw\nscreenshot invert.ppm\nsize 300 300\n"
      "slices 1\nslice 256 255\nband 1\ncommand 32816\ncommand 32817\nscreenshot sliced.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(testing::ReadFile(folder / "r.raw"), std::vector<std::uint8_t>(kPlaneSamples, 255));
  const testing::Picture invert = testing::ReadPpm(folder / "invert.ppm");
  // Without this check two empty windows would also pass the comparison below.
  EXPECT_NE(invert.pixels, std::vector<std::uint32_t>(300 * 300, kWhite));
  EXPECT_EQ(invert.pixels, testing::ReadPpm(folder / "sliced.ppm").pixels);
}

TEST_F(InvertCommands, DisplayDrawsTheNegativeOnlyWhileItIsTheLastResult) {
  // The size command in front clears the window, so each screenshot shows what its own 32815 drew
  // and nothing left from before.
  const std::string show = "size 500 300\ncommand 32815\nscreenshot ";
  const testing::SessionRun run =
      testing::RunSession(folder_, load_ + show + "before.ppm\nband 3\ncommand 32814\n" + show + "once.ppm\n" + show +
                                       "twice.ppm\n" + "size 500 300\ncommand 32776\nscreenshot band4.ppm\n" +
                                       "slices 1\nslice 256 7\nband 1\ncommand 32816\n" + show + "after.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::uint32_t> blank(500 * 300, kWhite);
  const testing::Picture band4 = testing::ReadPpm(folder_ / "band4.ppm");
  EXPECT_NE(band4.pixels, blank);
  // Bands are loaded but nothing has been inverted yet, so there is no result to draw.
  EXPECT_EQ(testing::ReadPpm(folder_ / "before.ppm").pixels, blank);
  EXPECT_EQ(testing::ReadPpm(folder_ / "once.ppm").pixels, band4.pixels);
  EXPECT_EQ(testing::ReadPpm(folder_ / "twice.ppm").pixels, band4.pixels);
  // Density slicing has put its own result in the plane, so the inversion's display command must
  // draw nothing.
  EXPECT_EQ(testing::ReadPpm(folder_ / "after.ppm").pixels, blank);
}

TEST_F(InvertCommands, NoBandChangesNothing) {
  struct Case {
    const char* answer;
    std::vector<std::string> lines;
  };
  // A cancelled dialog ends silently, while accepting it without a band brings the warning.
  const Case cases[] = {
      {"band cancel", {}},
      {"band none", {"message \"" + std::string(kNoBandChosenMessage) + "\" caption=\"Zandrel\" icon=warning"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A first invert of band 5 leaves a result that the refused second run must keep.
    const testing::SessionRun run =
        testing::RunSession(folder_, load_ + "band 5\ncommand 32814\nsize 200 200\n" + c.answer +
                                         "\ncommand 32814\nstate\nscreenshot none.ppm\ndump result r.raw\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> expected = c.lines;
    // The refused run must leave lastOp at 2 and selBand at 5, as the first run set them.
    expected.push_back(State(2, 5));
    EXPECT_EQ(run.OutLines(), expected);
    EXPECT_EQ(testing::ReadPpm(folder_ / "none.ppm").pixels, std::vector<std::uint32_t>(200 * 200, kWhite));
    EXPECT_EQ(testing::ReadFile(folder_ / "r.raw"), Negative(5));
  }
}

}  // namespace
}  // namespace zandrel
