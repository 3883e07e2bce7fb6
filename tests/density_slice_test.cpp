// Density slicing: the slice table for the listed edge cases and for random slice lists
// against a per-entry search, and the commands 32816, 32817 and 32818 end to end: the dialogs
// in order, the error box, cancel at every dialog, and the m_lastOp checks.
#include "kernels/density_slice.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/choose_band.h"
#include "kernels/plane.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The grey values from..to (inclusive) hold value.
using Ranges = std::vector<std::tuple<int, int, int>>;

SliceTable TableOf(const Ranges& ranges) {
  SliceTable table{};
  for (const auto& [from, to, value] : ranges)
    for (int g = from; g <= to; ++g) table[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(value);
  return table;
}

TEST(SliceTable, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<Slice> slices;
    std::int32_t total;
    Ranges expected;
  };
  const Case cases[] = {
      {"one slice of 256", {{256, 77}}, 256, {{0, 255, 77}}},
      {"a threshold at 100", {{100, 0}, {156, 255}}, 256, {{0, 99, 0}, {100, 255, 255}}},
      {"the last slice cut off", {{200, 1}, {100, 2}}, 300, {{0, 199, 1}, {200, 255, 2}}},
      {"an empty slice sets nothing", {{128, 10}, {0, 20}, {128, 30}}, 256, {{0, 127, 10}, {128, 255, 30}}},
      {"slices after 256 ignored", {{256, 5}, {50, 9}}, 306, {{0, 255, 5}}},
      // 256 stores as the brightest grey, not as its low byte 0.
      {"value 256 is white", {{10, 256}, {246, 0}}, 256, {{0, 9, 255}, {10, 255, 0}}},
      {"one grey per slice",
       [] {
         std::vector<Slice> slices;
         for (int g = 0; g < 255; ++g) slices.push_back({1, 254 - g});
         slices.push_back({1, 200});
         return slices;
       }(),
       256,
       [] {
         Ranges ranges;
         for (int g = 0; g < 255; ++g) ranges.push_back({g, g, 254 - g});
         ranges.push_back({255, 255, 200});
         return ranges;
       }()},
      {"too small in total", {{100, 3}, {100, 4}, {50, 5}}, 250, {{0, 99, 3}, {100, 199, 4}, {200, 249, 5}}},
      {"negative sizes count as empty", {{-5, 9}, {256, 8}}, 251, {{0, 255, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TotalSliceSize(c.slices), c.total);
    EXPECT_EQ(BuildSliceTable(c.slices), TableOf(c.expected));
  }
}

// For each grey value, the slice whose range holds it, searched from the first slice.
SliceTable SearchEachGrey(const std::vector<Slice>& slices) {
  SliceTable table{};
  for (int g = 0; g < 256; ++g) {
    int end = 0;
    for (const Slice& slice : slices) {
      end += slice.size;
      if (g < end) {
        table[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(slice.value > 255 ? 255 : slice.value);
        break;
      }
    }
  }
  return table;
}

TEST(SliceTable, RandomSliceListsMatchAPerGreySearch) {
  std::mt19937 generator(21);
  for (int trial = 0; trial < 500; ++trial) {
    const int count = 1 + static_cast<int>(generator() % 255);
    const int largest = static_cast<int>(generator() % 257);
    std::vector<Slice> slices;
    for (int k = 0; k < count; ++k) {
      // Many empty and small slices, some up to 256, values over the whole box range.
      const int size = generator() % 3 == 0 ? 0 : static_cast<int>(generator() % (largest + 1));
      slices.push_back({size, static_cast<int>(generator() % 257)});
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_EQ(BuildSliceTable(slices), SearchEachGrey(slices));
  }
}

// Band 2 is random; band 5 is band 2 thresholded at 100 (0 below, 255 from 100), the result of
// two slices of sizes 100 and 156 with values 0 and 255, so ShowBand(5) shows what 32818 must.
class DensitySliceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 generator(8);
    for (int k = 0; k < kBandCount; ++k) {
      std::vector<std::uint8_t> plane(kPlaneSamples);
      for (auto& sample : plane) sample = static_cast<std::uint8_t>(generator());
      if (k == 1) band2_ = plane;
      if (k == 4)
        for (std::size_t i = 0; i < kPlaneSamples; ++i) plane[i] = band2_[i] < 100 ? 0 : 255;
      if (k == 2) band3_ = plane;
      const std::string name = "band" + std::to_string(k + 1) + ".raw";
      testing::WriteFile(folder_ / name, plane);
      load_ += "file " + name + "\n";
    }
    load_ += "key Ctrl+O\n";
  }

  static std::string State(int lastOp, int selBand) {
    return "state lastOp=" + std::to_string(lastOp) + " selBand=" + std::to_string(selBand) +
           " waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 allLoaded=1 fileName=band7.raw";
  }

  std::vector<std::uint8_t> Negative3() const {
    std::vector<std::uint8_t> negative(band3_.size());
    for (std::size_t i = 0; i < band3_.size(); ++i) negative[i] = static_cast<std::uint8_t>(255 - band3_[i]);
    return negative;
  }

  testing::TempFolder folder_;
  std::vector<std::uint8_t> band2_;
  std::vector<std::uint8_t> band3_;
  std::string load_;
};

TEST_F(DensitySliceCommands, CalculationsComputeSilentlyThenHistogramAndDisplayShowTheResult) {
  const testing::SessionRun run = testing::RunSession(
      folder_, load_ + "size 400 300\nslices 2\nslice 100 0\nslice 156 255\nband 2\n" +
                   "command \"Image Processing > Density Slicing > Calculations\"\nscreenshot silent.ppm\nstate\n" +
                   "dump result r.raw\ncommand 32817\nscreenshot plot.ppm\nsize 400 300\ncommand 32818\n" +
                   "screenshot shown.ppm\nsize 400 300\ncommand 32777\nscreenshot band5.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> expected = {State(3, 2), "cursor wait", "cursor arrow", "cursor wait", "cursor arrow"};
  EXPECT_EQ(run.OutLines(), expected);
  std::vector<std::uint8_t> threshold(kPlaneSamples);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) threshold[i] = band2_[i] < 100 ? 0 : 255;
  EXPECT_EQ(testing::ReadFile(folder_ / "r.raw"), threshold);
  const std::vector<std::uint32_t> blank(400 * 300, kWhite);
  EXPECT_EQ(testing::ReadPpm(folder_ / "silent.ppm").pixels, blank);
  EXPECT_NE(testing::ReadPpm(folder_ / "plot.ppm").pixels, blank);
  EXPECT_EQ(testing::ReadPpm(folder_ / "shown.ppm").pixels, testing::ReadPpm(folder_ / "band5.ppm").pixels);
}

TEST_F(DensitySliceCommands, HistogramAndDisplayDoNothingUnlessSlicingWroteTheResult) {
  const std::string both = "size 300 200\ncommand 32817\ncommand 32818\nscreenshot ";
  const testing::SessionRun run = testing::RunSession(
      folder_, load_ + both + "fresh.ppm\nslices 1\nslice 256 9\nband 4\ncommand 32816\nband 1\ncommand 32814\n" +
                   both + "after_invert.ppm\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), std::vector<std::string>{State(2, 1)});
  const std::vector<std::uint32_t> blank(300 * 200, kWhite);
  EXPECT_EQ(testing::ReadPpm(folder_ / "fresh.ppm").pixels, blank);
  EXPECT_EQ(testing::ReadPpm(folder_ / "after_invert.ppm").pixels, blank);
}

// Each run follows an invert of band 3 (lastOp 2, selBand 3) that it must leave standing. The
// answers stop where the command must stop: a dialog it opened beyond them would end the
// session with status 2, and so would an answer it left unused.
TEST_F(DensitySliceCommands, ErrorsAndCancelsEndTheCommandWithNothingChanged) {
  const std::string errorLine = "message \"Slice Sizes is less thatn 256\\nTry Again.\" caption=\"Error\" icon=error";
  const std::string noBandLine =
      "message \"" + std::string(kNoBandChosenMessage) + "\" caption=\"Zandrel\" icon=warning";
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"sizes short of 256", "slices 3\nslice 100 0\nslice 100 0\nslice 50 0\n", {errorLine}},
      {"one slice of 255", "slices 1\nslice 255 40\n", {errorLine}},
      {"number cancelled", "slices cancel\n", {}},
      {"first slice cancelled", "slices 3\nslice cancel\n", {}},
      {"last slice cancelled", "slices 3\nslice 100 1\nslice 100 2\nslice cancel\n", {}},
      {"band cancelled", "slices 2\nslice 200 1\nslice 56 2\nband cancel\n", {}},
      {"no band chosen", "slices 1\nslice 256 9\nband none\n", {noBandLine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::SessionRun run =
        testing::RunSession(folder_, load_ + "band 3\ncommand 32814\nsize 100 100\n" + c.answers +
                                         "command 32816\nstate\nscreenshot none.ppm\ndump result r.raw\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> expected = c.lines;
    expected.push_back(State(2, 3));
    EXPECT_EQ(run.OutLines(), expected);
    EXPECT_EQ(testing::ReadPpm(folder_ / "none.ppm").pixels, std::vector<std::uint32_t>(100 * 100, kWhite));
    EXPECT_EQ(testing::ReadFile(folder_ / "r.raw"), Negative3());
  }
}

TEST_F(DensitySliceCommands, EverySliceDialogOpensShowingZero) {
  // OK on the untouched second dialog gives size 0 and value 0, so the sizes total 200; had it
  // kept the first slice's 200 and 5, the total would pass and the band dialog would open.
  const testing::SessionRun run =
      testing::RunSession(folder_, load_ + "slices 2\nslice 200 5\ndialog 133 ok\ncommand 32816\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> expected = {
      "message \"Slice Sizes is less thatn 256\\nTry Again.\" caption=\"Error\" icon=error", State(0, 0)};
  EXPECT_EQ(run.OutLines(), expected);
}

}  // namespace
}  // namespace zandrel
