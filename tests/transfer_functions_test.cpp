// The four transfer functions: their tables against straightforward per-value formulas and the
// hand-worked values, y=(x)/n on whole planes against the per-sample formula, and the commands
// end to end in session scripts.
#include "kernels/transfer_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "res/resource_ids.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

// The byte store rule written out differently: whole-number part, range test, modulo 256.
int ReferenceStore(double value) {
  // NaN and the infinities go first, because converting them to an integer below would be
  // undefined. They store as 0, which is how the overflowing cases in the tables turn black.
  if (std::isnan(value) || std::isinf(value)) return 0;
  const double whole = std::trunc(value);
  // The range test looks at the truncated value, so 2147483647.9 still passes and stores 255,
  // while 2147483648.0 stores 0.
  if (whole < -2147483648.0 || whole > 2147483647.0) return 0;
  const auto integer = static_cast<long long>(whole);
  // The remainder takes the sign of the dividend, so 256 is added before the second modulo: -1
  // gives -1, then 255; 300 gives 44; -256 gives 0.
  return static_cast<int>(((integer % 256) + 256) % 256);
}

// y=(x)/n for one sample, as the operation states it.
int ReferenceDivN(int x, double n) {
  double d = 1.0;
  // The test is written negated so that a NaN n falls into the fabs branch and the result stores
  // as 0. At n = 1 and n = -1 both branches give 1.
  if (!(n > -1.0 && n < 1.0)) d = std::fabs(n);
  // The order matters: multiply, then divide, each rounded to double. Folding this into x * (n /
  // d) would give exactly x for n = 1.1 and lose the values that rounding lifts, such as 63 to 64.
  const double product = x * n;
  const double quotient = product / d;
  // ceil acts before the store truncates. For x = 3, n = 0.5 gives 1.5, then 2; n = -0.5 gives
  // -1.5, then -1, which stores as 255.
  return ReferenceStore(std::ceil(quotient));
}

// Scales i^n so that the largest power on the range becomes 255. For i = 16 and n = 2 that is 256
// / 65025 * 255 = 1.004, stored as 1. For negative n, i = 0 gives an infinite power, which stores
// as 0.
int ReferencePowN(int i, double n) {
  const double divisor = n >= 0.0 ? std::pow(255.0, n) : 1.0;
  const double quotient = std::pow(static_cast<double>(i), n) / divisor;
  return ReferenceStore(quotient * 255.0);
}

// Zero is answered before its logarithm, which would be minus infinity. For i = 2 the quotient is
// 0.6931 / 5.5413 = 0.1251, and times 255 that is 31.9, stored as 31.
int ReferenceLog(int i) {
  if (i == 0) return 0;
  const double quotient = std::log(static_cast<double>(i)) / std::log(255.0);
  return ReferenceStore(quotient * 255.0);
}

// For n >= 0 the exponential peaks at i = 255, otherwise at i = 0 where it is 1, hence the two
// divisors. For n = 0.01 and i = 100 the quotient is e^1 / e^2.55 = 0.2122, stored as 54.
int ReferenceExpN(int i, double n) {
  const double divisor = n >= 0.0 ? std::exp(n * 255.0) : 1.0;
  const double quotient = std::exp(i * n) / divisor;
  return ReferenceStore(quotient * 255.0);
}

// Values of n that stress the double arithmetic: random bit patterns (every exponent, subnormals,
// infinities, not-a-number), random reals around the interesting range, and picked values.
std::vector<double> ManyN() {
  // The picks 2147483647 / 255 and 2147483648 / 255 put 255 * n at the edge of the signed 32-bit
  // range, so an integer conversion made before the division would show up.
  std::vector<double> values = {0.0,   -0.0,   1.0,    -1.0,  1.1,  -1.1,  0.5,    -0.5,   2.0,     0.1,
                                0.3,   0.7,    0.9999, 1.0001, 3.7, 255.0, 256.0,  1e-300, -1e-300, 1e300,
                                -1e300, 1e308, std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 8421504.0, 2147483647.0 / 255.0,
                                2147483648.0 / 255.0, 1.0 / 3.0, -1.0 / 3.0, 10.0 / 9.0};
  // The fixed seed gives every run the same list, so a reported n can be reproduced.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> near(-4.0, 4.0);
  // Drawing the decimal exponent rather than the value spreads the picks evenly over the
  // magnitudes, down to about 1e-320, which is subnormal. The sign alternates with k.
  std::uniform_real_distribution<double> exponent(-320.0, 308.0);
  for (int k = 0; k < 3000; ++k) values.push_back(std::bit_cast<double>(random()));
  for (int k = 0; k < 3000; ++k) values.push_back(near(random));
  for (int k = 0; k < 1000; ++k) values.push_back((k % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, exponent(random)));
  return values;
}

TEST(DivN, ScaleIsOneInsideMinusOneToOneAndTheMagnitudeOutside) {
  struct Case {
    double n;
    double d;
  };
  // The pairs 0.999 and 1.0, and 1.0 and 1.1, sit on both sides of the switch. The comparison is
  // exact because the scale is either 1 or n without its sign, with no rounding.
  const Case cases[] = {{0.0, 1.0},   {0.5, 1.0},  {-0.5, 1.0}, {0.999, 1.0}, {-0.999, 1.0},
                        {1.0, 1.0},   {-1.0, 1.0}, {1.1, 1.1},  {-1.1, 1.1},  {2.0, 2.0},
                        {-2.0, 2.0},  {300.0, 300.0}};
  for (const Case& c : cases) EXPECT_EQ(DivNScale(c.n), c.d) << "n = " << c.n;
}

// The table holds, for every grey value, exactly the byte that the per-sample formula gives.
TEST(DivN, TableEqualsThePerSampleFormulaForEveryValueAndManyN) {
  for (const double n : ManyN()) {
    const LookupTable table = DivNTable(n);
    // ASSERT ends the test at the first wrong entry, so one bad formula does not print a line for
    // each of the many n.
    for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], ReferenceDivN(x, n)) << "n = " << n << ", x = " << x;
  }
}

// Hand-worked tables where x * n and the quotient are exact, so integer arithmetic predicts them.
TEST(DivN, ExactCasesMatchIntegerArithmetic) {
  struct Case {
    const char* name;
    double n;
    std::function<int(int)> expected;
  };
  const std::vector<Case> cases = {
      {"n = 1 keeps the band", 1.0, [](int x) { return x; }},
      {"n = 2 keeps the band", 2.0, [](int x) { return x; }},
      {"n = 1000 keeps the band", 1000.0, [](int x) { return x; }},
      {"n = 0 gives black", 0.0, [](int) { return 0; }},
      {"n = 0.5 halves, rounding up", 0.5, [](int x) { return (x + 1) / 2; }},
      {"n = 0.25 quarters, rounding up", 0.25, [](int x) { return (x + 3) / 4; }},
      {"n = -1 negates", -1.0, [](int x) { return (256 - x) % 256; }},
      {"n = -2 negates", -2.0, [](int x) { return (256 - x) % 256; }},
      {"n = -0.5 halves toward zero and negates", -0.5, [](int x) { return (256 - x / 2) % 256; }},
      {"n = 1.1 lifts seven values by one", 1.1,
       [](int x) {
         // For these seven values the rounded product x * 1.1, divided by 1.1, lands just above x,
         // and ceil takes it to x + 1. They pin the rounding of doubles, so they change if the
         // order of operations does.
         const bool lifted = x == 63 || x == 121 || x == 126 || x == 237 || x == 242 || x == 247 || x == 252;
         return lifted ? x + 1 : x;
       }},
  };
  for (const Case& c : cases) {
    const LookupTable table = DivNTable(c.n);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], c.expected(x)) << c.name << ", x = " << x;
  }
}

// The plane path against the formula evaluated for each of the 4,194,304 samples.
TEST(DivN, PlaneEqualsThePerSampleFormula) {
  std::vector<std::uint8_t> source(kPlaneSamples);
  std::mt19937 random(7);
  for (auto& sample : source) sample = static_cast<std::uint8_t>(random());
  // Puts each grey value at a position of its own, so that none depends on the random fill. The
  // last index is 255 * 4099 = 1045245, well inside the plane.
  for (int x = 0; x < 256; ++x) source[static_cast<std::size_t>(x) * 4099] = static_cast<std::uint8_t>(x);
  std::vector<std::uint8_t> result(kPlaneSamples);
  // With n = 1e-310 every product for x > 0 is a tiny positive number that ceil raises to 1.
  // Treating subnormals as zero would give 0 instead.
  const double values[] = {1.1, 0.5, -1.0, -0.5, 0.0, 1.7, -2.3, 0.123456789, 1e-310, 123456.789};
  for (const double n : values) {
    DivideByN(source.data(), result.data(), n);
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      ASSERT_EQ(result[i], ReferenceDivN(source[i], n)) << "n = " << n << ", sample " << i;
  }
}

// One expected table entry: grey value x must map to y.
struct Entry {
  int x;
  int y;
};

// A case lists single entries, or leaves the list empty and gives one value for the whole table.
struct TableCase {
  const char* name;
  double n;
  std::vector<Entry> entries;  // worked out by hand
  int everyEntry;              // when not -1, the value of all 256 entries
};

TEST(PowN, DivisorIsTheTopOfTheRangeForNonNegativeNAndOneBelow) {
  EXPECT_EQ(PowNDivisor(0.0), 1.0);
  EXPECT_EQ(PowNDivisor(1.0), 255.0);
  EXPECT_EQ(PowNDivisor(2.0), 65025.0);
  EXPECT_EQ(PowNDivisor(-0.5), 1.0);
  EXPECT_EQ(PowNDivisor(-3.0), 1.0);
  // 255^128 is about 1.09e308 and still fits a double; 255^128.1 would be about 1.90e308, above
  // the maximum of about 1.80e308.
  EXPECT_TRUE(std::isinf(PowNDivisor(128.1)));
}

// For n = 0.5, x = 64 gives 8 / 15.969 * 255 = 127.75, stored as 127, since the store truncates.
// Once the divisor is infinite, finite powers divide to 0 and infinity over infinity is NaN, so
// every entry is 0.
TEST(PowN, WorkedValues) {
  const TableCase cases[] = {
      {"n = 2", 2.0, {{0, 0}, {16, 1}, {64, 16}, {128, 64}, {254, 253}, {255, 255}}, -1},
      {"n = 0.5", 0.5, {{0, 0}, {1, 15}, {64, 127}, {255, 255}}, -1},
      {"n = 0 whitens, 0^0 counting as 1", 0.0, {}, 255},
      {"n = 128 still keeps 255", 128.0, {{255, 255}, {0, 0}}, -1},
      {"n = 128.1 overflows to black", 128.1, {}, 0},
      {"n = 1000 overflows to black", 1000.0, {}, 0},
      {"n = -1: 1 is white, 0 is black", -1.0, {{0, 0}, {1, 255}, {2, 127}, {4, 63}, {8, 31}}, -1},
      {"n = -0.5", -0.5, {{0, 0}, {1, 255}, {4, 127}, {16, 63}}, -1},
      {"n = -1000: only 1 is lit", -1000.0, {{0, 0}, {1, 255}, {2, 0}, {255, 0}}, -1},
  };
  for (const TableCase& c : cases) {
    const LookupTable table = PowNTable(c.n);
    for (const Entry& e : c.entries) EXPECT_EQ(table[e.x], e.y) << c.name << ", x = " << e.x;
    if (c.everyEntry >= 0) {
      for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], c.everyEntry) << c.name << ", x = " << x;
    }
  }
}

// The list includes NaN, for which pow(1, n) is still 1, so entry 1 is expected to be 255 while
// the others are 0.
TEST(PowN, TableEqualsTheFormulaForManyN) {
  for (const double n : ManyN()) {
    const LookupTable table = PowNTable(n);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], ReferencePowN(x, n)) << "n = " << n << ", x = " << x;
  }
}

// For every n >= 0 short of overflow and every n < 0, 255^n or 1 bounds the powers, so the
// stored values never wrap: the table rises with x for n > 0 and falls for n < 0 from x = 1 on.
TEST(PowN, TableIsMonotonicWithoutWrapping) {
  for (const double n : {0.01, 0.3, 1.0, 1.7, 2.0, 9.0, 100.0, -0.01, -0.5, -1.0, -2.0, -9.0}) {
    const LookupTable table = PowNTable(n);
    // Starts at 2, which compares entries 1 and 2 first. For n < 0 entry 0 is 0 and entry 1 is
    // 255, so including that step would break the falling order.
    for (int x = 2; x < 256; ++x) {
      if (n > 0) {
        ASSERT_GE(table[x], table[x - 1]) << "n = " << n << ", x = " << x;
      } else {
        ASSERT_LE(table[x], table[x - 1]) << "n = " << n << ", x = " << x;
      }
    }
    // The peak is at x = 255 for n > 0 and at x = 1 for n < 0, where the power equals the divisor
    // and the quotient is exactly 1.
    EXPECT_EQ(table[n > 0 ? 255 : 1], 255) << "n = " << n;
  }
}

TEST(Log, WorkedValuesAndEveryEntry) {
  const LookupTable table = LogTable();
  // Entries 0 and 1 are both 0, the first by rule and the second because log(1) is 0. For 100 the
  // value is 4.6052 / 5.5413 * 255 = 211.9, stored as 211.
  const Entry entries[] = {{0, 0}, {1, 0}, {2, 31}, {16, 127}, {100, 211}, {255, 255}};
  for (const Entry& e : entries) EXPECT_EQ(table[e.x], e.y) << "x = " << e.x;
  for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], ReferenceLog(x)) << "x = " << x;
}

TEST(ExpN, DivisorIsTheLargestValueOnTheGreyRange) {
  EXPECT_EQ(ExpNDivisor(0.0), 1.0);
  EXPECT_EQ(ExpNDivisor(-0.01), 1.0);
  EXPECT_EQ(ExpNDivisor(0.01), std::exp(0.01 * 255.0));
  EXPECT_EQ(ExpNDivisor(1.0), std::exp(255.0));
  // The exponent 2.7836 * 255 = 709.82 lies just past the limit of about 709.78 where exp
  // overflows a double; 2.7834 * 255 = 709.77 stays below it.
  EXPECT_TRUE(std::isinf(ExpNDivisor(2.7836)));
}

// Changing the sign of n mirrors the ends: e^-2.55 * 255 = 19.9 gives 19 at x = 0 for n = 0.01 and
// at x = 255 for n = -0.01.
TEST(ExpN, WorkedValues) {
  const TableCase cases[] = {
      {"n = 0.01", 0.01, {{0, 19}, {100, 54}, {255, 255}}, -1},
      {"n = -0.01", -0.01, {{0, 255}, {100, 93}, {255, 19}}, -1},
      {"n = 0 whitens", 0.0, {}, 255},
      {"n = 3 overflows to black", 3.0, {}, 0},
      {"n = 2.7834 still keeps 255", 2.7834, {{255, 255}, {0, 0}}, -1},
      {"n = 2.7836 overflows to black", 2.7836, {}, 0},
      {"n = -1000: only 0 is lit", -1000.0, {{0, 255}, {1, 0}, {255, 0}}, -1},
  };
  for (const TableCase& c : cases) {
    const LookupTable table = ExpNTable(c.n);
    for (const Entry& e : c.entries) EXPECT_EQ(table[e.x], e.y) << c.name << ", x = " << e.x;
    if (c.everyEntry >= 0) {
      for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], c.everyEntry) << c.name << ", x = " << x;
    }
  }
}

// An n of minus infinity gives 0 even at x = 0, because 0 times infinity is NaN, whereas n = -1000
// gives 255 there.
TEST(ExpN, TableEqualsTheFormulaForManyN) {
  for (const double n : ManyN()) {
    const LookupTable table = ExpNTable(n);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], ReferenceExpN(x, n)) << "n = " << n << ", x = " << x;
  }
}

}  // namespace

namespace testing {
namespace {

// Seven different band files, loaded by File Open at the start of every session.
class TransferCommandTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Each band uses its number as seed, so the
  // contents differ between bands and a command that reads the wrong one is noticed.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    bands_ = new std::vector<std::vector<std::uint8_t>>;
    for (int k = 1; k <= kBandCount; ++k) {
      std::mt19937 random(static_cast<unsigned>(k));
      std::vector<std::uint8_t> band(kPlaneSamples);
      for (auto& sample : band) sample = static_cast<std::uint8_t>(random());
      // The file is written before the band is moved into the list, since the move gives its
      // samples away.
      WriteFile(*folder_ / ("band" + std::to_string(k) + ".raw"), band);
      bands_->push_back(std::move(band));
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete bands_;
  }

  // Names the files first and then presses the key that loads them. The script ends in a newline
  // so that callers can append further lines.
  static std::string LoadScript() {
    std::string script;
    for (int k = 1; k <= kBandCount; ++k) script += "file band" + std::to_string(k) + ".raw\n";
    return script + "key Ctrl+O\n";
  }
  // The trailing space closes the band number, so a prefix for band 1 cannot match a band 10.
  static std::string StatePrefix(int lastOp, int selBand) {
    return "state lastOp=" + std::to_string(lastOp) + " selBand=" + std::to_string(selBand) + " ";
  }

  // Static because GoogleTest builds a new fixture object for each test while the files and bands
  // are shared by all of them.
  static TempFolder* folder_;
  static std::vector<std::vector<std::uint8_t>>* bands_;
};

TempFolder* TransferCommandTest::folder_ = nullptr;
std::vector<std::vector<std::uint8_t>>* TransferCommandTest::bands_ = nullptr;

// The answers are script lines placed ahead of the command that uses them. The band counts from 1,
// and opCode is the lastOp value expected in the state line.
struct CommandCase {
  const char* name;
  const char* answers;
  unsigned command;
  unsigned display;
  int band;
  int opCode;
  std::function<int(int)> reference;
};

// The whole result plane against the formula per sample, the state the command leaves, and
// "Display Picture": its own command draws the result, another operation's draws nothing.
TEST_F(TransferCommandTest, HistogramCommandsFillTheResultFromTheChosenBand) {
  const std::vector<CommandCase> cases = {
      {"y=(x)/n", "n 1.1\nband 3\n", ID_DIV_N_HISTOGRAM, ID_DIV_N_DISPLAY, 3, 5, [](int x) { return zandrel::ReferenceDivN(x, 1.1); }},
      {"y=(x)/n negative", "n -0.5\nband 6\n", ID_DIV_N_HISTOGRAM, ID_DIV_N_DISPLAY, 6, 5,
       [](int x) { return zandrel::ReferenceDivN(x, -0.5); }},
      {"y=(x)^n", "n 0.5\nband 5\n", ID_POW_N_HISTOGRAM, ID_POW_N_DISPLAY, 5, 6, [](int x) { return zandrel::ReferencePowN(x, 0.5); }},
      {"y=(x)^n negative", "n -1\nband 2\n", ID_POW_N_HISTOGRAM, ID_POW_N_DISPLAY, 2, 6,
       [](int x) { return zandrel::ReferencePowN(x, -1.0); }},
      {"y=log(x)", "band 7\n", ID_LOG_HISTOGRAM, ID_LOG_DISPLAY, 7, 7, [](int x) { return zandrel::ReferenceLog(x); }},
      {"y=exp(nx)", "n 0.01\nband 1\n", ID_EXP_N_HISTOGRAM, ID_EXP_N_DISPLAY, 1, 8, [](int x) { return zandrel::ReferenceExpN(x, 0.01); }},
      {"y=exp(nx) negative", "n -0.02\nband 4\n", ID_EXP_N_HISTOGRAM, ID_EXP_N_DISPLAY, 4, 8,
       [](int x) { return zandrel::ReferenceExpN(x, -0.02); }},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The state and the result are taken before the two display commands, so they show what the
    // histogram command alone left behind.
    const std::string script = LoadScript() + c.answers + "command " + std::to_string(c.command) +
                               "\nstate\ndump result result.raw\ncommand 32853\ncommand " +
                               std::to_string(c.display) + "\n";
    const SessionRun run = RunSession(*folder_, script);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    // One state line and one wait and arrow pair are expected although two display commands run,
    // so just one of them may draw. A message or a second pair would change the count.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(lines[0].rfind(StatePrefix(c.opCode, c.band), 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "cursor wait");
    EXPECT_EQ(lines[2], "cursor arrow");
    const std::vector<std::uint8_t> result = ReadFile(*folder_ / "result.raw");
    const std::vector<std::uint8_t>& band = (*bands_)[static_cast<std::size_t>(c.band - 1)];
    // The size is checked before the loop, which indexes the result up to kPlaneSamples.
    ASSERT_EQ(result.size(), kPlaneSamples);
    // The formula depends on the grey value alone, so 256 evaluations serve all the samples.
    int expected[256];
    for (int x = 0; x < 256; ++x) expected[x] = c.reference(x);
    for (std::size_t i = 0; i < kPlaneSamples; ++i) ASSERT_EQ(result[i], expected[band[i]]) << "sample " << i;
  }
}

// Cancelling the n dialog or the band dialog, or OK with no band, leaves the document as the
// previous operation (y=log(x) on band 7) left it.
TEST_F(TransferCommandTest, CancelledDialogsChangeNothing) {
  struct Case {
    const char* name;
    const char* answers;
    unsigned command;
    bool told;  // OK with no band selected tells the user
  };
  const Case cases[] = {
      {"y=(x)/n, n cancelled", "n cancel\n", ID_DIV_N_HISTOGRAM, false},
      {"y=(x)/n, band cancelled", "n 2.5\nband cancel\n", ID_DIV_N_HISTOGRAM, false},
      {"y=(x)^n, n cancelled", "n cancel\n", ID_POW_N_HISTOGRAM, false},
      {"y=(x)^n, band cancelled", "n 2\nband cancel\n", ID_POW_N_HISTOGRAM, false},
      {"y=(x)^n, no band", "n 2\nband none\n", ID_POW_N_HISTOGRAM, true},
      {"y=log(x), band cancelled", "band cancel\n", ID_LOG_HISTOGRAM, false},
      {"y=log(x), no band", "band none\n", ID_LOG_HISTOGRAM, true},
      {"y=exp(nx), n cancelled", "n cancel\n", ID_EXP_N_HISTOGRAM, false},
      {"y=exp(nx), band cancelled", "n 0.01\nband cancel\n", ID_EXP_N_HISTOGRAM, false},
      {"y=exp(nx), no band", "n 0.01\nband none\n", ID_EXP_N_HISTOGRAM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier command consumes band 7 and its result is dumped before the answers of the case
    // appear, so those answers go to the command under test.
    const std::string script = LoadScript() + "band 7\ncommand 32833\ndump result before.raw\n" + c.answers +
                               "command " + std::to_string(c.command) + "\nstate\ndump result after.raw\n";
    const SessionRun run = RunSession(*folder_, script);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    // When the user is told, the message comes ahead of the state line, which is why the state is
    // read from the last line.
    ASSERT_EQ(lines.size(), c.told ? 2u : 1u) << run.out;
    if (c.told) {
      EXPECT_EQ(lines[0].rfind("message \"No band was chosen", 0), 0u) << lines[0];
    }
    EXPECT_EQ(lines.back().rfind(StatePrefix(7, 7), 0), 0u) << lines.back();
    EXPECT_EQ(ReadFile(*folder_ / "after.raw"), ReadFile(*folder_ / "before.raw"));
  }
}

}  // namespace
}  // namespace testing
}  // namespace zandrel
