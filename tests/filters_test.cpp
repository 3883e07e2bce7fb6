// The five 3 x 3 filters: SortWindow, the exact division by 9, the filters' examples, whole-plane
// equality of the fast kernels with a per-sample reference on every instruction set this machine
// runs, and the "Histogram" commands in a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "kernels/neighbourhood_filters.h"
#include "kernels/plane.h"
#include "ops/filter_table.h"
#include "res/resource_ids.h"
#include "document/op_code.h"
#include "tests/session_support.h"
#include "tests/support/sort_window.h"

namespace zandrel {
namespace {

// An int copy of the plane's side, so that loops and window offsets such as r - 1 work in signed
// arithmetic.
constexpr int kSide = kPlaneSide;
using Plane = std::vector<std::uint8_t>;

// Gives a whole plane of one value; the tests use it as a flat source, as a black background and
// as an output buffer.
Plane MakePlane(std::uint8_t value = 0) { return Plane(kPlaneSamples, value); }
// Row-major index of a sample: At(1, 0) is 2048. The row is widened before the multiplication, and
// nothing is range checked, so callers keep r and c within 0..2047.
std::size_t At(int r, int c) { return static_cast<std::size_t>(r) * kSide + c; }
// True on the outermost ring of samples, which have no full 3 x 3 window and which the filters
// therefore copy from the source.
bool OnBorder(int r, int c) { return r == 0 || c == 0 || r == kSide - 1 || c == kSide - 1; }

// Tells ReferenceFilter which rule to apply, and the lone-sample test which value to expect.
enum class Kind { Mean, Median, WeightedMedian, Minimum, Maximum };

// Ties a fast kernel to its reference rule and to what a session shows for its command, so that
// one table drives both the kernel tests and the command tests.
struct Filter {
  const char* name;
  Kind kind;
  PlaneFilter fast;
  // The number that the session's state line must show as lastOp once the filter has run.
  OpCode op;
  unsigned command;
  // Whether the command prints "cursor wait" and "cursor arrow" in the session's output; of the
  // five, the mean alone does not.
  bool waitCursor;
};

// ConstantCase and EqualityCase keep pointers to these rows, so the table must outlive the test
// run. A new row joins the constant, lone-sample, whole-plane and command tests by itself, but a
// new Kind also needs its own rule in ReferenceFilter and in the lone-sample test, whose
// conditional chains end in a default.
const Filter kFilters[] = {
    {"Mean", Kind::Mean, MeanFilter, OP_MEAN, ID_FILTER_MEAN, false},
    {"Median", Kind::Median, MedianFilter, OP_MEDIAN, ID_FILTER_MEDIAN, true},
    {"WeightedMedian", Kind::WeightedMedian, WeightedMedianFilter, OP_WEIGHTED_MEDIAN, ID_FILTER_WEIGHTED_MEDIAN, true},
    {"Minimum", Kind::Minimum, MinimumFilter, OP_MIN, ID_FILTER_MINIMUM, true},
    {"Maximum", Kind::Maximum, MaximumFilter, OP_MAX, ID_FILTER_MAXIMUM, true},
};

// The filter as the straightforward definition states it: copy the border, then for every inner
// sample fill the rank window, sort it with SortWindow and take the filter's entry; the mean adds
// the nine samples and divides by 9.
Plane ReferenceFilter(Kind kind, const Plane& source) {
  Plane result = MakePlane();
  // One pass covers all four sides. Each corner is written twice, both times with the same source
  // sample.
  for (int i = 0; i < kSide; ++i) {
    result[At(0, i)] = source[At(0, i)];
    result[At(kSide - 1, i)] = source[At(kSide - 1, i)];
    result[At(i, kSide - 1)] = source[At(i, kSide - 1)];
    result[At(i, 0)] = source[At(i, 0)];
  }
  // Starting at 1 and ending at kSide - 2 keeps every window inside the plane, so s below needs no
  // bounds check.
  for (int r = 1; r < kSide - 1; ++r) {
    for (int c = 1; c < kSide - 1; ++c) {
      // Reads a neighbour relative to the centre, and from the source rather than the result, so
      // samples already filtered never feed into later windows.
      const auto s = [&](int dr, int dc) { return source[At(r + dr, c + dc)]; };
      if (kind == Kind::Mean) {
        // The sum reaches 9 x 255 = 2295, far beyond a byte. The division truncates: a lone 255
        // gives 255 / 9 = 28.
        std::int32_t sum = 0;
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) sum += s(dr, dc);
        }
        result[At(r, c)] = static_cast<std::uint8_t>(sum / 9);
        continue;
      }
      // Sized for the weighted median, which puts in the centre three times, four edge neighbours
      // twice and four corners once: 3 + 8 + 4 = 15. The other rank filters fill nine entries.
      std::uint8_t window[15];
      int count = 0;
      if (kind == Kind::WeightedMedian) {
        for (int copy = 0; copy < 3; ++copy) window[count++] = s(0, 0);
        for (int copy = 0; copy < 2; ++copy) {
          window[count++] = s(-1, 0);
          window[count++] = s(1, 0);
          window[count++] = s(0, -1);
          window[count++] = s(0, 1);
        }
        window[count++] = s(-1, -1);
        window[count++] = s(-1, 1);
        window[count++] = s(1, -1);
        window[count++] = s(1, 1);
      } else {
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) window[count++] = s(dr, dc);
        }
      }
      SortWindow(window, count);
      // Entries count from 0 in ascending order: 4 is the middle of nine and 7 the middle of
      // fifteen. The last alternative, 8, is the maximum, the top of nine.
      const int entry = kind == Kind::Median ? 4 : kind == Kind::WeightedMedian ? 7 : kind == Kind::Minimum ? 0 : 8;
      result[At(r, c)] = window[entry];
    }
  }
  return result;
}

// Runs body once for every instruction set that is both compiled in and supported here, with the
// kernels' dispatch limited to that one.
template <class Body>
void ForEachTarget(Body body) {
  // Highway lists here the targets that are both built in and usable on this processor, so the
  // number of rounds differs between machines.
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    // Overrides Highway's detection, so the kernels called by body dispatch to this one target.
    hwy::SetSupportedTargetsForTest(target);
    body();
  }
  // Zero brings back normal detection. Without it, the tests that run later in the same process
  // would stay on the last target of the loop.
  hwy::SetSupportedTargetsForTest(0);
}

Plane RunFast(const Filter& filter, const Plane& source) {
  // The output starts at 0xA5 instead of 0, so a sample the kernel forgets to write stands out
  // even where the right answer is black.
  Plane result = MakePlane(0xA5);
  filter.fast(source.data(), result.data());
  return result;
}

::testing::AssertionResult SamePlanes(const Plane& actual, const Plane& expected) {
  std::size_t mismatches = 0;
  std::size_t first = 0;
  // Counts every difference but keeps only the first index: mismatches++ runs only for samples
  // that differ, and it yields 0 just once.
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    if (actual[i] != expected[i] && mismatches++ == 0) first = i;
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  // The flat index is turned back into a position, so 2049 reads as row 1 column 1. The int{}
  // casts make the bytes print as numbers, not as characters.
  return ::testing::AssertionFailure() << mismatches << " samples differ; first at row " << first / kSide << " column "
                                       << first % kSide << ": " << int{actual[first]} << " instead of "
                                       << int{expected[first]};
}

// SortWindow.

struct SortCase {
  const char* name;
  // Its size is the count handed to SortWindow: nine or fifteen in the cases below.
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> sorted;
};

// GoogleTest finds this overload by argument type and shows the case's name in place of a dump of
// its bytes.
void PrintTo(const SortCase& test, std::ostream* os) { *os << test.name; }

class SortWindowTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortWindowTest, SortsExactlyCountBytes) {
  const SortCase& test = GetParam();
  std::vector<std::uint8_t> bytes = test.input;
  bytes.push_back(0);  // a byte after the window, which must stay as it is
  SortWindow(bytes.data(), static_cast<int>(test.input.size()));
  // The extra 0 is the smallest byte, so sorting one byte too many would pull it to the front. For
  // the reversed case that would leave 0..8 after pop_back instead of 1..9, and the comparison
  // fails.
  bytes.pop_back();
  EXPECT_EQ(bytes, test.sorted);
}

// Covers both window lengths in use, 9 and 15. The case of extremes fails if bytes are compared as
// signed, since 128 to 255 would then sort before 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortWindowTest,
    ::testing::Values(SortCase{"AlreadySorted", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                      SortCase{"Reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      SortCase{"AllEqual", {7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7}},
                      SortCase{"ExtremesAreUnsigned",
                               {255, 0, 128, 255, 1, 0, 127, 129, 254},
                               {0, 0, 1, 127, 128, 129, 254, 255, 255}},
                      SortCase{"SmallestLast", {1, 2, 3, 4, 5, 6, 7, 8, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                      SortCase{"LargestFirst", {255, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 255}},
                      SortCase{"FifteenReversed",
                               {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                      SortCase{"FifteenWithRepeats",
                               {200, 200, 200, 3, 3, 90, 90, 3, 3, 90, 90, 0, 255, 17, 200},
                               {0, 3, 3, 3, 3, 17, 90, 90, 90, 90, 200, 200, 200, 200, 255}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// The fixed seed repeats the same windows on every run, so a reported trial can be reproduced.
TEST(SortWindow, AgreesWithStdSortOnRandomWindows) {
  std::mt19937 random(11);
  for (const int count : {9, 15}) {
    // Ranges 2 and 4 crowd the windows with equal values; 256 spreads them over all bytes.
    for (const int range : {2, 4, 256}) {
      for (int trial = 0; trial < 2000; ++trial) {
        std::array<std::uint8_t, 15> bytes{};
        for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(random() % range);
        // The array always has fifteen entries and only the first count are sorted. With a count
        // of 9 the last six stay 0, and comparing whole arrays also checks that SortWindow left
        // them alone.
        std::array<std::uint8_t, 15> expected = bytes;
        std::sort(expected.begin(), expected.begin() + count);
        SortWindow(bytes.data(), count);
        ASSERT_EQ(bytes, expected) << "count " << count << ", trial " << trial;
      }
    }
  }
}

// The sums are few enough to try each one, the largest included, against plain integer division.
TEST(MeanDivision, IsExactForEveryWindowSum) {
  for (std::uint32_t sum = 0; sum <= kLargestWindowSum; ++sum) ASSERT_EQ(DivideSumByNine(sum), sum / 9) << sum;
}

// The examples, on this machine's best instruction set (the whole-plane tests below cover the
// others).

struct ConstantCase {
  // Points into kFilters; not owned.
  const Filter* filter;
  std::uint8_t value;
};

void PrintTo(const ConstantCase& test, std::ostream* os) { *os << test.filter->name << " on " << int{test.value}; }

class ConstantBandTest : public ::testing::TestWithParam<ConstantCase> {};

// The source is its own expected result: nine equal samples v average to 9v / 9 = v, every rank
// entry is v, and the border is copied.
TEST_P(ConstantBandTest, GivesTheValueEverywhere) {
  const ConstantCase& test = GetParam();
  const Plane source = MakePlane(test.value);
  EXPECT_TRUE(SamePlanes(RunFast(*test.filter, source), source));
}

std::vector<ConstantCase> ConstantCases() {
  std::vector<ConstantCase> cases;
  for (const Filter& filter : kFilters) {
    // Black, a middle grey and white for each filter: 5 x 3 = 15 cases.
    for (const std::uint8_t value : {0, 128, 255}) cases.push_back({&filter, value});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFilters, ConstantBandTest, ::testing::ValuesIn(ConstantCases()),
                         [](const ::testing::TestParamInfo<ConstantCase>& info) {
                           // Joins filter and value, as in Mean_128, because names within a suite
                           // must be unique and may hold only letters, digits and underscores.
                           return std::string(info.param.filter->name) + "_" + std::to_string(info.param.value);
                         });

// One sample of 255 in a black band. Inner samples whose window holds it become 28 for the mean
// (255 / 9 truncated) and 255 for the maximum, and stay 0 for the other three; the border is the
// band's, so a bright border sample stays.
struct BrightCase {
  const char* name;
  int row;
  int column;
};

void PrintTo(const BrightCase& test, std::ostream* os) { *os << test.name; }

class LoneBrightSampleTest : public ::testing::TestWithParam<BrightCase> {};

TEST_P(LoneBrightSampleTest, FollowsEachFilterRule) {
  const BrightCase& test = GetParam();
  Plane source = MakePlane();
  source[At(test.row, test.column)] = 255;
  for (const Filter& filter : kFilters) {
    SCOPED_TRACE(filter.name);
    // The rank filters follow from counting. Even at the centre of the weighted window the 255
    // fills only three of fifteen entries, so entry 7 is still 0.
    const std::uint8_t seen = filter.kind == Kind::Mean ? 28 : filter.kind == Kind::Maximum ? 255 : 0;
    Plane expected = MakePlane();
    for (int r = test.row - 1; r <= test.row + 1; ++r) {
      for (int c = test.column - 1; c <= test.column + 1; ++c) {
        // Only inner samples see the bright one. For a bright sample at (0, 100) these are row 1,
        // columns 99 to 101; for one at (0, 0) it is (1, 1) alone.
        if (r >= 0 && c >= 0 && r < kSide && c < kSide && !OnBorder(r, c)) expected[At(r, c)] = seen;
      }
    }
    // A border sample is copied, so it stays 255 for every filter, the minimum included.
    if (OnBorder(test.row, test.column)) expected[At(test.row, test.column)] = 255;
    EXPECT_TRUE(SamePlanes(RunFast(filter, source), expected));
  }
}

// The positions (2, 2) and (2045, 2045) make the affected windows reach the first and last inner
// rows and columns, 1 and 2046. The border cases check the copied ring and the inner samples next
// to it.
INSTANTIATE_TEST_SUITE_P(
    Positions, LoneBrightSampleTest,
    ::testing::Values(BrightCase{"NearTopLeft", 2, 2}, BrightCase{"Middle", 1023, 1500},
                      BrightCase{"NearBottomRight", 2045, 2045}, BrightCase{"NearTheRowEnd", 700, 2043},
                      BrightCase{"WhereVectorsHalve", 5, 2017}, BrightCase{"OnTheTopBorder", 0, 100},
                      BrightCase{"OnTheBottomBorder", 2047, 5}, BrightCase{"OnTheLeftBorder", 17, 0},
                      BrightCase{"OnTheRightBorder", 300, 2047}, BrightCase{"InTheTopLeftCorner", 0, 0}),
    [](const ::testing::TestParamInfo<BrightCase>& info) { return std::string(info.param.name); });

// One window, centred at (100, 200) of a black band: the centre, the edge neighbours (above,
// below, left, right) and the corner neighbours (above left, above right, below left, below right).
struct WindowCase {
  const char* name;
  std::uint8_t centre;
  std::array<std::uint8_t, 4> edges;
  std::array<std::uint8_t, 4> corners;
  std::uint8_t weightedMedian;
  std::uint8_t median;
};

void PrintTo(const WindowCase& test, std::ostream* os) { *os << test.name; }

class WeightedMedianWindowTest : public ::testing::TestWithParam<WindowCase> {};

// Runs both medians on the same window, to show where the weights change the answer. Only the
// sample at (100, 200) is checked.
TEST_P(WeightedMedianWindowTest, TakesEntrySevenOfTheWeightedWindow) {
  const WindowCase& test = GetParam();
  constexpr int r = 100;
  constexpr int c = 200;
  Plane source = MakePlane();
  source[At(r, c)] = test.centre;
  source[At(r - 1, c)] = test.edges[0];
  source[At(r + 1, c)] = test.edges[1];
  source[At(r, c - 1)] = test.edges[2];
  source[At(r, c + 1)] = test.edges[3];
  source[At(r - 1, c - 1)] = test.corners[0];
  source[At(r - 1, c + 1)] = test.corners[1];
  source[At(r + 1, c - 1)] = test.corners[2];
  source[At(r + 1, c + 1)] = test.corners[3];
  Plane result = MakePlane();
  WeightedMedianFilter(source.data(), result.data());
  EXPECT_EQ(result[At(r, c)], test.weightedMedian);
  // Overwrites the weighted result in the same buffer, so the check above has to come first.
  MedianFilter(source.data(), result.data());
  EXPECT_EQ(result[At(r, c)], test.median);
}

// In CentreOutweighsTheCorners the weighted window holds six 0s, three 50s and six 200s, so entry
// 7 is 50; the plain window has five 0s, so entry 4 is 0. In EdgesOutweighTheCentre four 0s and
// three 10s fill entries 0 to 6, which makes entry 7 a 100, while the plain median is the 10 after
// four 0s.
INSTANTIATE_TEST_SUITE_P(
    Windows, WeightedMedianWindowTest,
    ::testing::Values(
        WindowCase{"CentreAndEdgesAgreeCornersAllDiffer", 90, {90, 90, 90, 90}, {0, 30, 200, 255}, 90, 90},
        WindowCase{"CentreAndEdgesAgreeCornersBlack", 255, {255, 255, 255, 255}, {0, 0, 0, 0}, 255, 255},
        WindowCase{"CentreAndEdgesAgreeCornersWhite", 0, {0, 0, 0, 0}, {255, 255, 255, 255}, 0, 0},
        WindowCase{"CentreOutweighsTheCorners", 50, {200, 200, 200, 0}, {0, 0, 0, 0}, 50, 0},
        WindowCase{"EdgesOutweighTheCentre", 10, {100, 100, 100, 100}, {0, 0, 0, 0}, 100, 10}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// Whole planes: every sample of every fast filter equals the reference, on every instruction set.

Plane FillPlane(const std::function<std::uint8_t(int, int)>& value) {
  Plane plane = MakePlane();
  // Calls value exactly once per sample, row by row. Callers with a random generator depend on
  // this order for a repeatable plane.
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) plane[At(r, c)] = value(r, c);
  }
  return plane;
}

// Values run from 0 to range - 1, and the same seed always gives the same plane. A small range
// makes many equal neighbours.
Plane RandomPlane(unsigned seed, unsigned range) {
  std::mt19937 random(seed);
  return FillPlane([&](int, int) { return static_cast<std::uint8_t>(random() % range); });
}

// The plane cut into 3 x 3 blocks: block(row, column, i) gives sample i = 0..8, in row-major
// order, of the block in that block row and column; i = 4 is the block's centre.
Plane BlockPlane(const std::function<std::uint8_t(int, int, int)>& block) {
  // 2048 / 3 gives 682 blocks, which cover rows and columns 0 to 2045; the two left over on each
  // axis are filled with 77. The last block centre is at 2044, so each centre is an inner sample
  // whose window is exactly its block.
  constexpr int blocksPerSide = kSide / 3;
  return FillPlane([&](int r, int c) {
    if (r / 3 >= blocksPerSide || c / 3 >= blocksPerSide) return std::uint8_t{77};
    // Sample (4, 5), for example, is in block (1, 1) with i = 1 x 3 + 2 = 5.
    return block(r / 3, c / 3, (r % 3) * 3 + c % 3);
  });
}

struct PlaneCase {
  const char* name;
  // A plain function pointer, so the lambdas below capture nothing. Each plane is built when its
  // test runs, instead of all of them being held for the whole run.
  Plane (*make)();
};

// The gradients span 0 to 255 across the plane, and the diagonal ramps wrap around modulo 256
// through the cast. Each name becomes part of a test name.
const PlaneCase kPlanes[] = {
    {"Random", [] { return RandomPlane(1, 256); }},
    {"RandomFewValues", [] { return RandomPlane(2, 4); }},
    {"RandomExtremes",
     [] {
       // Made once, outside the per-sample lambda, so the draws continue from sample to sample; a
       // generator made inside would repeat its first value.
       std::mt19937 random(3);
       return FillPlane([&](int, int) { return random() % 2 ? std::uint8_t{255} : std::uint8_t{0}; });
     }},
    {"Constant", [] { return MakePlane(201); }},
    {"HorizontalGradient",
     [] { return FillPlane([](int, int c) { return static_cast<std::uint8_t>(c * 255 / 2047); }); }},
    {"VerticalGradient", [] { return FillPlane([](int r, int) { return static_cast<std::uint8_t>(255 - r / 8); }); }},
    {"AllValuesDiagonalRamps",
     [] { return FillPlane([](int r, int c) { return static_cast<std::uint8_t>(r + 3 * c); }); }},
    {"Checkerboard",
     [] { return FillPlane([](int r, int c) { return (r + c) % 2 ? std::uint8_t{255} : std::uint8_t{0}; }); }},
    {"WideCheckerboard",
     [] { return FillPlane([](int r, int c) { return (r / 2 + c / 3) % 2 ? std::uint8_t{240} : std::uint8_t{15}; }); }},
    {"LoneBrightSample",
     [] {
       Plane p = MakePlane();
       p[At(1000, 2040)] = 255;
       return p;
     }},
    // Every 3 x 3 pattern of 0 and 255 in every block column and every block row (pattern
    // row + 7 x column, modulo 512). A min/max network that gives the right rank for every 0/1
    // window gives it for every window (0-1 principle), so this plane proves the median and
    // weighted-median networks for all byte values, in the vectors and in the tail.
    {"EveryBinaryWindow",
     [] {
       // The expression groups as ((pattern % 512) >> i) & 1, so bit i decides sample i. Block row
       // 3, column 2 has pattern 17, bits 0 and 4, which lights the top left sample and the
       // centre. There are 682 blocks each way and 7 is odd, so all 512 patterns turn up along
       // each block row as well as along each block column.
       return BlockPlane([](int row, int column, int i) {
         return (row + 7 * column) % 512 >> i & 1 ? std::uint8_t{255} : std::uint8_t{0};
       });
     }},
    // Block centres with every window sum 0..2295: k neighbours of 255 around a centre v.
    {"EveryWindowSum",
     [] {
       // Numbers the blocks consecutively. Nine successive blocks share a centre value and differ
       // in their count of bright neighbours, so 256 x 9 = 2304 blocks, less than four block rows,
       // go through every combination.
       return BlockPlane([](int row, int column, int i) {
         const int block = row * (kSide / 3) + column;
         if (i == 4) return static_cast<std::uint8_t>(block / 9 % 256);
         // Skips the centre to number the neighbours 0..7, then lights the first block % 9 of
         // them. Block 1000 has centre 111 and one bright neighbour: the sum is 366 and the mean
         // 40.
         return (i < 4 ? i : i - 1) < block % 9 ? std::uint8_t{255} : std::uint8_t{0};
       });
     }},
};

// Both pointers refer to the static tables above and own nothing.
struct EqualityCase {
  const PlaneCase* plane;
  const Filter* filter;
};

void PrintTo(const EqualityCase& test, std::ostream* os) { *os << test.filter->name << " on " << test.plane->name; }

class WholePlaneTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(WholePlaneTest, FastFilterEqualsTheReference) {
  const EqualityCase& test = GetParam();
  const Plane source = test.plane->make();
  // Worked out once, before the target is switched, and then compared with the kernel's output on
  // each target.
  const Plane expected = ReferenceFilter(test.filter->kind, source);
  ForEachTarget([&] { EXPECT_TRUE(SamePlanes(RunFast(*test.filter, source), expected)); });
}

std::vector<EqualityCase> EqualityCases() {
  std::vector<EqualityCase> cases;
  for (const PlaneCase& plane : kPlanes) {
    // Pairs each of the 12 planes with each of the 5 filters, 60 cases in all.
    for (const Filter& filter : kFilters) cases.push_back({&plane, &filter});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllPlanes, WholePlaneTest, ::testing::ValuesIn(EqualityCases()),
                         [](const ::testing::TestParamInfo<EqualityCase>& info) {
                           return std::string(info.param.plane->name) + "_" + info.param.filter->name;
                         });

// The "Histogram" commands in a session: the band choice, the cursor, the state and the result.

// File Open of seven bands: band 4 from band.raw, the others from other.raw.
std::string SevenBandLoad() {
  std::vector<std::string> files(kBandCount, "other.raw");
  // The list counts from 0, so index 3 is band 4. Having its own file there lets the command test
  // tell whether the chosen band was the one filtered.
  files[3] = "band.raw";
  return testing::FileOpenScript(files);
}

// Only the last operation and the chosen band vary. The rest is fixed to a session with nothing
// picked or awaited and all seven bands loaded, so a command that disturbs any of these fails the
// comparison.
std::string StateLine(int lastOp, int selBand) {
  return "state lastOp=" + std::to_string(lastOp) + " selBand=" + std::to_string(selBand) +
         " waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 allLoaded=1 fileName=other.raw";
}

// Needed because the command test takes Filter itself as its parameter.
void PrintTo(const Filter& filter, std::ostream* os) { *os << filter.name; }

class FilterCommandTest : public ::testing::TestWithParam<Filter> {};

TEST_P(FilterCommandTest, FiltersTheChosenBandIntoTheResult) {
  const Filter& filter = GetParam();
  testing::TempFolder folder;
  const Plane band = RandomPlane(5, 256);
  testing::WriteFile(folder / "band.raw", band);
  testing::WriteFile(folder / "other.raw", {9});
  const std::string command = "command " + std::to_string(filter.command) + "\n";
  // Sends the command twice: first with the band choice cancelled, then with band 4 chosen. A
  // state line after each shows what it changed.
  const testing::SessionRun run =
      testing::RunSession(folder, SevenBandLoad() + "band cancel\n" + command + "state\nband 4\n" + command +
                                      "state\ndump result result.raw\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The cancelled attempt must leave lastOp and selBand at 0 and print nothing else. The whole
  // output is compared, so a stray cursor or message line fails too.
  std::vector<std::string> expected = {StateLine(0, 0)};
  if (filter.waitCursor) {
    expected.push_back("cursor wait");
    expected.push_back("cursor arrow");
  }
  expected.push_back(StateLine(filter.op, 4));
  EXPECT_EQ(run.OutLines(), expected);
  // The kernel tests call the filters directly; this checks that the command passes the chosen
  // band to the right one and keeps its output as the result.
  EXPECT_TRUE(SamePlanes(testing::ReadFile(folder / "result.raw"), ReferenceFilter(filter.kind, band)));
}

INSTANTIATE_TEST_SUITE_P(AllFilters, FilterCommandTest, ::testing::ValuesIn(kFilters),
                         [](const ::testing::TestParamInfo<Filter>& info) { return std::string(info.param.name); });

// Takes a picture after each of three commands in one session and compares them by pixels: the
// second must leave the first picture as it was, the third must change it.
TEST(FilterCommand, DisplayPictureDrawsOnlyItsOwnFiltersResult) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "band.raw", RandomPlane(6, 256));
  testing::WriteFile(folder / "other.raw", {9});
  const testing::SessionRun run = testing::RunSession(
      folder, SevenBandLoad() +
                  "size 300 200\nband 4\ncommand 32852\nscreenshot plot.ppm\ncommand 32848\nscreenshot after_min.ppm\n"
                  "command 32853\nscreenshot after_median.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The baseline for both comparisons. Random band data makes it very unlikely that a different
  // plane would draw the same picture.
  const testing::Picture plot = testing::ReadPpm(folder / "plot.ppm");
  EXPECT_EQ(testing::ReadPpm(folder / "after_min.ppm").pixels, plot.pixels);
  EXPECT_NE(testing::ReadPpm(folder / "after_median.ppm").pixels, plot.pixels);
}

}  // namespace
}  // namespace zandrel
