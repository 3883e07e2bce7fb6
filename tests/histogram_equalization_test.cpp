// Histogram equalization: the mapping of whole planes against whole-number arithmetic, the
// worked examples, and the command end to end in session scripts.
#include "kernels/histogram_equalization.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using Plane = std::vector<std::uint8_t>;

// floor(255 C[x] / N) in 64-bit integers, straight from the samples.
Plane ReferenceEqualize(const Plane& band) {
  // The reference shares no counting or table code with the kernels, so a mistake there cannot
  // cancel itself out in the comparison.
  long long counts[256] = {};
  for (const std::uint8_t sample : band) ++counts[sample];
  long long mapping[256];
  long long atOrBelow = 0;
  for (int x = 0; x < 256; ++x) {
    atOrBelow += counts[x];
    // The division comes last so that only the final value is truncated. With half the samples at
    // or below x, 255 / 2 = 127.5 becomes 127. The divisor is the full plane size, so the band
    // must hold exactly kPlaneSamples samples for the largest value present to reach 255.
    mapping[x] = 255 * atOrBelow / static_cast<long long>(kPlaneSamples);
  }
  Plane result(band.size());
  for (std::size_t i = 0; i < band.size(); ++i) result[i] = static_cast<std::uint8_t>(mapping[band[i]]);
  return result;
}

// What the command does to the result plane: count the copy, build the table, map in place.
Plane Equalize(const Plane& band) {
  Plane result = band;
  Histogram256 counts;
  CountPlane(result.data(), counts);
  // Source and destination are the same plane. The table is built from the finished counts before
  // the mapping starts, so overwriting samples cannot disturb it.
  MapThroughTable(result.data(), result.data(), EqualizationTable(counts));
  return result;
}

// Calls sampleAt once per sample in rising index order, so a callable that draws from a seeded
// generator gives the same plane on every run.
Plane Filled(const std::function<std::uint8_t(std::size_t)>& sampleAt) {
  Plane plane(kPlaneSamples);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) plane[i] = sampleAt(i);
  return plane;
}

struct Case {
  const char* name;
  Plane band;
  // Lists only the grey values worth working by hand; the whole plane is compared with the
  // reference as well.
  std::vector<std::pair<int, int>> mapped;  // grey value in the band, its value afterwards
};

TEST(HistogramEqualization, WorkedExamples) {
  // A constant band maps to 255 whatever its value, because all samples are at or below it. In the
  // uniform case 7 is odd, so i * 7 runs through all 256 values in every 256 samples, and x maps
  // to floor(255 (x + 1) / 256): 100 gives 100.6, hence 100.
  const std::vector<Case> cases = {
      {"constant 0", Filled([](std::size_t) { return 0; }), {{0, 255}}},
      {"constant 77", Filled([](std::size_t) { return 77; }), {{77, 255}}},
      {"constant 255", Filled([](std::size_t) { return 255; }), {{255, 255}}},
      {"half 0, half 255", Filled([](std::size_t i) { return i < kPlaneSamples / 2 ? 0 : 255; }), {{0, 127}, {255, 255}}},
      {"uniform, 16,384 of each", Filled([](std::size_t i) { return static_cast<std::uint8_t>(i * 7); }),
       {{0, 0}, {1, 1}, {100, 100}, {254, 254}, {255, 255}}},
      // N / 255 = 16,448.25: a darkest value with 16,448 samples maps to 0, with 16,449 to 1.
      {"darkest share just below 1/255", Filled([](std::size_t i) { return i < 16448 ? 10 : 200; }),
       {{10, 0}, {200, 255}}},
      {"darkest share just above 1/255", Filled([](std::size_t i) { return i < 16449 ? 10 : 200; }),
       {{10, 1}, {200, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Plane result = Equalize(c.band);
    std::size_t firstOf[256];
    // kPlaneSamples is one past the last index and stands for a value that does not occur in the
    // band.
    std::fill(std::begin(firstOf), std::end(firstOf), kPlaneSamples);
    // Walking backwards lets the lowest index of each value be the last one written, so it is the
    // one that stays.
    for (std::size_t i = kPlaneSamples; i-- > 0;) firstOf[c.band[i]] = i;
    for (const auto& [before, after] : c.mapped) {
      // Must stop the test here: for an absent value the next line would index past the end of the
      // result.
      ASSERT_LT(firstOf[before], kPlaneSamples) << "value " << before << " is not in the band";
      EXPECT_EQ(result[firstOf[before]], after) << "value " << before;
    }
    EXPECT_EQ(result, ReferenceEqualize(c.band));
  }
}

// A constant band: the histogram that the command plots has its only count at 255.
TEST(HistogramEqualization, ConstantBandLeavesOnlyBin255) {
  const Plane result = Equalize(Filled([](std::size_t) { return 42; }));
  Histogram256 counts;
  // Counts the mapped plane, not the input: all samples were 42 before and should be 255 now.
  CountPlane(result.data(), counts);
  for (int x = 0; x < 255; ++x) EXPECT_EQ(counts[x], 0) << "x = " << x;
  EXPECT_EQ(counts[255], static_cast<std::int32_t>(kPlaneSamples));
}

TEST(HistogramEqualization, RandomAndSkewedPlanesMatchTheReference) {
  // The first three planes draw from this one generator in list order, so adding or moving an
  // entry changes the samples of those after it.
  std::mt19937 random(99);
  const std::vector<std::pair<const char*, Plane>> planes = {
      {"uniform random", Filled([&](std::size_t) { return static_cast<std::uint8_t>(random()); })},
      {"dark skew", Filled([&](std::size_t) {
         // The smaller of two uniform draws leans dark: it reaches 128 only when both do, about
         // one time in four.
         const unsigned a = random() & 0xFF, b = random() & 0xFF;
         return static_cast<std::uint8_t>(a < b ? a : b);
       })},
      {"few values", Filled([&](std::size_t) { return static_cast<std::uint8_t>(60 + 30 * (random() % 4)); })},
      {"gradient rows", Filled([](std::size_t i) { return static_cast<std::uint8_t>((i / kPlaneSide) / 9); })},
  };
  for (const auto& [name, band] : planes) EXPECT_EQ(Equalize(band), ReferenceEqualize(band)) << name;
}

}  // namespace

namespace testing {
namespace {

// Seven band files of different, uneven grey distributions.
class EqualizeCommandTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The tests share the folder and the planes, and only read the planes;
  // files that sessions dump there stay visible to later sessions, so each is read back before its
  // name is used again.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    bands_ = new std::vector<Plane>;
    for (int k = 1; k <= kBandCount; ++k) {
      // A seed per band makes the planes differ, so equalizing the wrong band cannot pass
      // unnoticed.
      std::mt19937 random(static_cast<unsigned>(100 + k));
      Plane band(kPlaneSamples);
      for (auto& sample : band) {
        const unsigned a = random() & 0xFF, b = random() & 0xFF;
        // Odd bands keep the smaller draw and are dark, even bands keep the larger and are bright.
        sample = static_cast<std::uint8_t>(k % 2 == 1 ? (a < b ? a : b) : (a > b ? a : b));
      }
      // The file has to be written before the move below empties the plane.
      WriteFile(*folder_ / ("band" + std::to_string(k) + ".raw"), band);
      bands_->push_back(std::move(band));
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete bands_;
  }
  static std::string LoadScript() {
    std::string script;
    for (int k = 1; k <= kBandCount; ++k) script += "file band" + std::to_string(k) + ".raw\n";
    // The file lines answer the choosers that Ctrl+O opens, so they stand before the key line.
    return script + "key Ctrl+O\n";
  }

  static TempFolder* folder_;
  static std::vector<Plane>* bands_;
};

TempFolder* EqualizeCommandTest::folder_ = nullptr;
std::vector<Plane>* EqualizeCommandTest::bands_ = nullptr;

TEST_F(EqualizeCommandTest, EqualizesTheChosenBandAndDisplaysIt) {
  // One bright and one dark band.
  for (const int band : {2, 5}) {
    SCOPED_TRACE(band);
    // The dump comes straight after the equalization and the state line, before the last two
    // commands, so result.raw holds the plane as command 32854 left it.
    const std::string script = LoadScript() + "band " + std::to_string(band) +
                               "\ncommand 32854\nstate\ndump result result.raw\ncommand 32827\ncommand 32855\n";
    const SessionRun run = RunSession(*folder_, script);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // rfind with position 0 matches only at the start of the line. The space after the number
    // keeps band 2 from matching a longer number such as 25.
    EXPECT_EQ(lines[0].rfind("state lastOp=14 selBand=" + std::to_string(band) + " ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "cursor wait");
    EXPECT_EQ(lines[2], "cursor arrow");
    // Bands are numbered from 1, the vector from 0: band 5 is element 4.
    EXPECT_EQ(ReadFile(*folder_ / "result.raw"), ReferenceEqualize((*bands_)[static_cast<std::size_t>(band - 1)]));
  }
}

// After y=log(x) on band 7, a cancelled band dialog or OK with no band changes nothing, and the
// display of equalization still draws nothing.
TEST_F(EqualizeCommandTest, CancelledBandDialogChangesNothing) {
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told ? "no band" : "cancelled");
    // The first band line answers the logarithm's dialog, the second one the equalization's. The
    // dump between them is the plane that must survive.
    const std::string script = LoadScript() + "band 7\ncommand 32833\ndump result before.raw\n" +
                               (told ? "band none\n" : "band cancel\n") +
                               "command 32854\nstate\ndump result after.raw\ncommand 32855\n";
    const SessionRun run = RunSession(*folder_, script);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    // Only the case with no band prints a message ahead of the state line. A cursor line from
    // command 32855 would also break this count.
    ASSERT_EQ(lines.size(), told ? 2u : 1u) << run.out;
    if (told) {
      EXPECT_EQ(lines[0].rfind("message \"No band was chosen", 0), 0u) << lines[0];
    }
    // Operation 7 and band 7 are what the logarithm left, so neither field may have moved on.
    EXPECT_EQ(lines.back().rfind("state lastOp=7 selBand=7 ", 0), 0u) << lines.back();
    EXPECT_EQ(ReadFile(*folder_ / "after.raw"), ReadFile(*folder_ / "before.raw"));
  }
}

}  // namespace
}  // namespace testing
}  // namespace zandrel
