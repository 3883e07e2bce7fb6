// The four transfer functions: their tables against references that do not evaluate the kernels'
// double expressions (y=(x)/n from how its double steps round, the others in long double; only
// an entry the long double value leaves open goes to the definition's double steps, one at a
// time), for thousands of n; the worked values and the scales and divisors, each one table;
// y=(x)/n on a whole plane; and the commands end to end in session scripts.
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

static_assert(std::numeric_limits<long double>::digits >= 64, "the references need a 64-bit significand");

// ---- References ---------------------------------------------------------------------------
// y=(x)/n follows from how its two double steps round; the other three are evaluated in long
// double, and only where that leaves two bytes open do the double steps decide.

// The byte store rule written out differently: whole-number part, range test, modulo 256.
int StoredByte(long double value) {
  if (std::isnan(value) || std::isinf(value)) return 0;
  const long double whole = std::trunc(value);
  if (whole < -2147483648.0L || whole > 2147483647.0L) return 0;
  const auto integer = static_cast<long long>(whole);
  return static_cast<int>(((integer % 256) + 256) % 256);
}

// y=(x)/n from how its two double steps round.
// -1 < n < 1 (d = 1): y is the ceiling of x n rounded once to double. The product of an 8-bit
// x and a 53-bit n is exact in long double's 64 bits, so its conversion is that one rounding.
// |n| >= 1 (d = m = |n|): the exact quotient is x, with the sign of n. The double steps give
// q = RN(p / m), p = RN(x m). With e = p - x m (exact in long double), p / m = x + e / m: q
// passes x upward exactly when e / m exceeds half the gap above x, and falls below x exactly
// when -e / m exceeds half the gap below it (a tie rounds to x, whose last significand bit is
// 0). For n > 0, y = ceil(q) is x + 1 when q > x, else x; for n < 0 every step is negated and
// y = -floor(q) is -x when q >= x, else 1 - x.
int DivNByRounding(int x, double n) {
  if (std::isnan(n)) return 0;
  if (!(std::fabs(n) >= 1.0)) {
    const double product = static_cast<double>(static_cast<long double>(x) * n);
    return StoredByte(std::ceil(static_cast<long double>(product)));
  }
  const double m = std::fabs(n);
  if (std::isinf(m) || x == 0) return 0;  // x infinity / infinity is not a number; 0 / m is 0
  const long double exact = static_cast<long double>(x) * m;
  const double p = static_cast<double>(exact);  // infinite beyond the largest double
  if (std::isinf(p)) return 0;
  const long double e = static_cast<long double>(p) - exact;
  const double xd = x;
  const long double halfGapAbove = (static_cast<long double>(std::nextafter(xd, 512.0)) - xd) / 2;
  const long double halfGapBelow = (xd - static_cast<long double>(std::nextafter(xd, 0.0))) / 2;
  if (n > 0) return StoredByte(e > m * halfGapAbove ? x + 1 : x);
  return StoredByte(-e > m * halfGapBelow ? 1 - x : -x);
}

// The value a table entry stores, in long double from the definition, and how far from it the
// kernel's double steps may land: a few units in the last place of double, and for exp the
// rounding of its arguments to double, which moves exp(a) by up to |a| half-units more.
struct Exact {
  long double value = 0;
  long double margin = 0;
};

constexpr long double kUnitInTheLastPlace = 0x1p-52L;
constexpr long double kPowerMargin = 8 * kUnitInTheLastPlace;  // pow, a division, a product
constexpr long double kLargestDouble = std::numeric_limits<double>::max();

// quotient x 255, where the quotient (of a function's value by the largest one) has the given
// relative margin. A quotient of exactly one is the same value divided by itself, or one by one,
// in double as in long double: it stores 255 exactly.
Exact Scaled(long double quotient, long double relativeMargin) {
  if (quotient == 1) return {255, 0};
  const long double value = quotient * 255;
  return {value, std::fabs(value) * relativeMargin};
}

// y=(x)^n: D = 255^n for n >= 0, 1 for n < 0; D beyond the largest double makes the plane black.
Exact PowNExact(int i, double n) {
  const long double divisor = n >= 0 ? std::pow(255.0L, static_cast<long double>(n)) : 1.0L;
  if (divisor > kLargestDouble) return {};
  const long double power = std::pow(static_cast<long double>(i), static_cast<long double>(n));
  if (power > kLargestDouble) return {};  // 0 to a negative power
  return Scaled(power / divisor, kPowerMargin);
}

// y=log(x): entry 0 is 0, entry i is log(i) / log(255) x 255.
Exact LogExact(int i) {
  if (i == 0) return {};
  return Scaled(std::log(static_cast<long double>(i)) / std::log(255.0L), kPowerMargin);
}

// y=exp(nx): D = exp(255 n) for n >= 0, 1 for n < 0; D beyond the largest double makes it black.
Exact ExpNExact(int i, double n) {
  const long double argument = static_cast<long double>(i) * n, top = 255.0L * n;
  const long double divisor = n >= 0 ? std::exp(top) : 1.0L;
  if (divisor > kLargestDouble) return {};
  const long double roundedArguments = std::fabs(argument) + (n >= 0 ? std::fabs(top) : 0);
  return Scaled(std::exp(argument) / divisor, kPowerMargin + roundedArguments * kUnitInTheLastPlace);
}

// The bytes the kernel may store for an exact value: one, unless an integer lies within the
// margin (then the double steps decide).
struct Bytes {
  int low;
  int high;
  bool Decided() const { return low == high; }
  bool Holds(int byte) const { return byte == low || byte == high; }
};

Bytes BytesOf(const Exact& exact) {
  if (std::isnan(exact.value)) return {0, 0};
  return {StoredByte(exact.value - exact.margin), StoredByte(exact.value + exact.margin)};
}

// Where the long double value leaves two bytes open, the double steps decide: the definition
// evaluated plainly in double, one step at a time in the order it gives, settles those entries.
int PowNStepByStep(int i, double n) {
  double divisor = 1.0;
  if (n >= 0.0) divisor = std::pow(255.0, n);
  const double power = std::pow(static_cast<double>(i), n);
  const double quotient = power / divisor;
  const double scaled = quotient * 255.0;
  return StoredByte(scaled);
}

int LogStepByStep(int i) {
  if (i == 0) return 0;
  const double quotient = std::log(static_cast<double>(i)) / std::log(255.0);
  const double scaled = quotient * 255.0;
  return StoredByte(scaled);
}

int ExpNStepByStep(int i, double n) {
  double divisor = 1.0;
  if (n >= 0.0) divisor = std::exp(n * 255.0);
  const double product = static_cast<double>(i) * n;
  const double quotient = std::exp(product) / divisor;
  const double scaled = quotient * 255.0;
  return StoredByte(scaled);
}

// ---- The four tables ------------------------------------------------------------------------

enum class Transfer { DivN, PowN, Log, ExpN };

LookupTable TableOf(Transfer transfer, double n) {
  switch (transfer) {
    case Transfer::DivN:
      return DivNTable(n);
    case Transfer::PowN:
      return PowNTable(n);
    case Transfer::Log:
      return LogTable();
    case Transfer::ExpN:
      return ExpNTable(n);
  }
  return {};
}

Bytes ReferenceBytes(Transfer transfer, int x, double n) {
  switch (transfer) {
    case Transfer::DivN: {
      const int y = DivNByRounding(x, n);
      return {y, y};
    }
    case Transfer::PowN:
      return BytesOf(PowNExact(x, n));
    case Transfer::Log:
      return BytesOf(LogExact(x));
    case Transfer::ExpN:
      return BytesOf(ExpNExact(x, n));
  }
  return {-1, -1};
}

int StepByStep(Transfer transfer, int x, double n) {
  switch (transfer) {
    case Transfer::DivN:
      return DivNByRounding(x, n);  // never open
    case Transfer::PowN:
      return PowNStepByStep(x, n);
    case Transfer::Log:
      return LogStepByStep(x);
    case Transfer::ExpN:
      return ExpNStepByStep(x, n);
  }
  return -1;
}

// Values of n that stress the double arithmetic: random bit patterns (every exponent, subnormals,
// infinities, not-a-number), random reals around the interesting range, random powers of ten and
// picked values.
struct ManyN {
  std::vector<double> picked = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                1.1,
                                -1.1,
                                0.5,
                                -0.5,
                                2.0,
                                0.1,
                                0.3,
                                0.7,
                                0.9999,
                                1.0001,
                                3.7,
                                255.0,
                                256.0,
                                1e-300,
                                -1e-300,
                                1e300,
                                -1e300,
                                1e308,
                                8421504.0,
                                2147483647.0 / 255.0,
                                2147483648.0 / 255.0,
                                1.0 / 3.0,
                                -1.0 / 3.0,
                                10.0 / 9.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::vector<double> bitPatterns, nearTheRange, powersOfTen;
  ManyN() {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> near(-4.0, 4.0);
    std::uniform_real_distribution<double> exponent(-320.0, 308.0);
    for (int k = 0; k < 3000; ++k) bitPatterns.push_back(std::bit_cast<double>(random()));
    for (int k = 0; k < 3000; ++k) nearTheRange.push_back(near(random));
    for (int k = 0; k < 1000; ++k) powersOfTen.push_back((k % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, exponent(random)));
  }
};

const ManyN& TheManyN() {
  static const ManyN values;
  return values;
}

struct ReferenceCase {
  const char* name;
  Transfer transfer;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class TransferTable : public ::testing::TestWithParam<ReferenceCase> {};

// Every entry of the table holds a byte of the reference, for every n; where the long double
// value leaves two bytes open, the double steps of the definition decide. Over reals around the
// range of interest the long double value decides all but a few entries in a thousand.
TEST_P(TransferTable, EveryEntryIsTheReferencesByteForManyN) {
  const ReferenceCase c = GetParam();
  const ManyN& many = TheManyN();
  const std::pair<const char*, const std::vector<double>*> groups[] = {{"picked", &many.picked},
                                                                       {"bit patterns", &many.bitPatterns},
                                                                       {"reals near the range", &many.nearTheRange},
                                                                       {"powers of ten", &many.powersOfTen}};
  for (const auto& [group, values] : groups) {
    long entries = 0, open = 0;
    // y=log(x) has no n: one table.
    if (c.transfer == Transfer::Log && values != &many.picked) continue;
    for (const double n : c.transfer == Transfer::Log ? std::vector<double>{0.0} : *values) {
      const LookupTable table = TableOf(c.transfer, n);
      for (int x = 0; x < 256; ++x) {
        const Bytes expected = ReferenceBytes(c.transfer, x, n);
        ASSERT_TRUE(expected.Holds(table[x])) << group << ": n = " << n << ", x = " << x << " stores " << int{table[x]}
                                              << ", not " << expected.low << " or " << expected.high;
        ++entries;
        if (expected.Decided()) continue;
        ++open;
        ASSERT_EQ(table[x], StepByStep(c.transfer, x, n)) << group << ": n = " << n << ", x = " << x << ", open";
      }
    }
    if (std::string(group) == "reals near the range") {
      EXPECT_LE(open * 1000, entries) << open << " of " << entries << " entries left open";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Functions, TransferTable,
                         ::testing::Values(ReferenceCase{"DivN", Transfer::DivN}, ReferenceCase{"PowN", Transfer::PowN},
                                           ReferenceCase{"Log", Transfer::Log}, ReferenceCase{"ExpN", Transfer::ExpN}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                           return std::string(info.param.name);
                         });

// One expected table entry: grey value x must map to y.
struct Entry {
  int x;
  int y;
};

// Tables worked out by hand, with integer arithmetic where the products are exact, or given
// with the operations' definitions; `every` gives all 256 entries when set.
struct WorkedCase {
  const char* name;
  Transfer transfer;
  double n;
  std::vector<Entry> entries;
  std::function<int(int)> every;
};

void PrintTo(const WorkedCase& c, std::ostream* out) { *out << c.name; }

int Keeps(int x) { return x; }
int Negates(int x) { return (256 - x) % 256; }
int Black(int) { return 0; }
int White(int) { return 255; }
int OnlyOneLit(int x) { return x == 1 ? 255 : 0; }
int WhiteButZero(int x) { return x == 0 ? 0 : 255; }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

const WorkedCase kWorkedCases[] = {
    {"DivN_OneKeeps", Transfer::DivN, 1.0, {}, Keeps},
    {"DivN_TwoKeeps", Transfer::DivN, 2.0, {}, Keeps},
    {"DivN_ThousandKeeps", Transfer::DivN, 1000.0, {}, Keeps},
    {"DivN_ZeroIsBlack", Transfer::DivN, 0.0, {}, Black},
    {"DivN_HalfRoundsUp",
     Transfer::DivN,
     0.5,
     {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {255, 128}},
     [](int x) { return (x + 1) / 2; }},
    {"DivN_QuarterRoundsUp", Transfer::DivN, 0.25, {}, [](int x) { return (x + 3) / 4; }},
    {"DivN_MinusOneNegates", Transfer::DivN, -1.0, {{0, 0}, {1, 255}, {255, 1}}, Negates},
    {"DivN_MinusTwoNegates", Transfer::DivN, -2.0, {}, Negates},
    {"DivN_MinusHalfHalvesTowardZeroAndNegates",
     Transfer::DivN,
     -0.5,
     {{2, 255}},
     [](int x) { return (256 - x / 2) % 256; }},
    {"DivN_OnePointOneLiftsSevenValues",
     Transfer::DivN,
     1.1,
     {{63, 64}, {64, 64}},
     [](int x) {
       const bool lifted = x == 63 || x == 121 || x == 126 || x == 237 || x == 242 || x == 247 || x == 252;
       return lifted ? x + 1 : x;
     }},
    {"DivN_NotANumberIsBlack", Transfer::DivN, kNaN, {}, Black},
    {"DivN_InfinityIsBlack", Transfer::DivN, kInfinity, {}, Black},
    {"PowN_Two", Transfer::PowN, 2.0, {{0, 0}, {16, 1}, {64, 16}, {128, 64}, {254, 253}, {255, 255}}, {}},
    {"PowN_OneKeeps", Transfer::PowN, 1.0, {}, Keeps},  // (x / 255) x 255 is x again for every x
    {"PowN_Half", Transfer::PowN, 0.5, {{0, 0}, {1, 15}, {64, 127}, {255, 255}}, {}},
    {"PowN_ZeroWhitensZeroToTheZeroCountingAsOne", Transfer::PowN, 0.0, {}, White},
    {"PowN_MinusZeroWhitens", Transfer::PowN, -0.0, {}, White},
    {"PowN_TinyWhitensAllButZero", Transfer::PowN, 1e-300, {}, WhiteButZero},
    {"PowN_MinusTinyWhitensAllButZero", Transfer::PowN, -1e-300, {}, WhiteButZero},
    {"PowN_128StillKeeps255", Transfer::PowN, 128.0, {{255, 255}, {0, 0}}, {}},
    {"PowN_128Point1OverflowsToBlack", Transfer::PowN, 128.1, {}, Black},
    {"PowN_ThousandOverflowsToBlack", Transfer::PowN, 1000.0, {}, Black},
    {"PowN_MinusOneLightsOneWhite", Transfer::PowN, -1.0, {{0, 0}, {1, 255}, {2, 127}, {4, 63}, {8, 31}}, {}},
    {"PowN_MinusHalf", Transfer::PowN, -0.5, {{0, 0}, {1, 255}, {4, 127}, {16, 63}}, {}},
    {"PowN_MinusThousandLightsOnlyOne", Transfer::PowN, -1000.0, {}, OnlyOneLit},
    {"PowN_NotANumberLightsOnlyOne", Transfer::PowN, kNaN, {}, OnlyOneLit},  // 1 to any power is 1
    {"PowN_InfinityIsBlack", Transfer::PowN, kInfinity, {}, Black},
    {"PowN_MinusInfinityLightsOnlyOne", Transfer::PowN, -kInfinity, {}, OnlyOneLit},
    {"Log", Transfer::Log, 0.0, {{0, 0}, {1, 0}, {2, 31}, {16, 127}, {100, 211}, {255, 255}}, {}},
    {"ExpN_Hundredth", Transfer::ExpN, 0.01, {{0, 19}, {100, 54}, {255, 255}}, {}},
    {"ExpN_MinusHundredth", Transfer::ExpN, -0.01, {{0, 255}, {100, 93}, {255, 19}}, {}},
    {"ExpN_ZeroWhitens", Transfer::ExpN, 0.0, {}, White},
    {"ExpN_TinyWhitens", Transfer::ExpN, 1e-300, {}, White},
    {"ExpN_ThreeOverflowsToBlack", Transfer::ExpN, 3.0, {}, Black},
    {"ExpN_2Point7834StillKeeps255", Transfer::ExpN, 2.7834, {{255, 255}, {0, 0}}, {}},
    {"ExpN_2Point7836OverflowsToBlack", Transfer::ExpN, 2.7836, {}, Black},
    {"ExpN_MinusThousandLightsOnlyZero", Transfer::ExpN, -1000.0, {}, [](int x) { return x == 0 ? 255 : 0; }},
    {"ExpN_NotANumberIsBlack", Transfer::ExpN, kNaN, {}, Black},
    {"ExpN_MinusInfinityIsBlack", Transfer::ExpN, -kInfinity, {}, Black},  // 0 x -infinity is not a number
};

class TransferWorkedValues : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(TransferWorkedValues, TableHoldsThem) {
  const WorkedCase& c = GetParam();
  const LookupTable table = TableOf(c.transfer, c.n);
  for (const Entry& e : c.entries) EXPECT_EQ(table[e.x], e.y) << "x = " << e.x;
  if (c.every) {
    for (int x = 0; x < 256; ++x) ASSERT_EQ(table[x], c.every(x)) << "x = " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, TransferWorkedValues, ::testing::ValuesIn(kWorkedCases),
                         [](const ::testing::TestParamInfo<WorkedCase>& info) { return std::string(info.param.name); });

// The scale and divisors against the definition's value: exact where it is a whole number,
// otherwise within a few units in the last place (and, for exp, the rounding of its argument
// 255 n to double).
struct DivisorCase {
  const char* name;
  double (*divisor)(double);
  double n;
  long double expected;   // infinity: the divisor overflows
  long double tolerance;  // relative
};

void PrintTo(const DivisorCase& c, std::ostream* out) { *out << c.name; }

long double ExpTolerance(double n) { return kPowerMargin + 255.0L * std::fabs(n) * kUnitInTheLastPlace; }

const DivisorCase kDivisorCases[] = {
    {"DivN_Zero", DivNScale, 0.0, 1, 0},
    {"DivN_Half", DivNScale, 0.5, 1, 0},
    {"DivN_MinusHalf", DivNScale, -0.5, 1, 0},
    {"DivN_JustBelowOne", DivNScale, 0.999, 1, 0},
    {"DivN_JustAboveMinusOne", DivNScale, -0.999, 1, 0},
    {"DivN_One", DivNScale, 1.0, 1, 0},
    {"DivN_MinusOne", DivNScale, -1.0, 1, 0},
    {"DivN_OnePointOne", DivNScale, 1.1, 1.1L, kUnitInTheLastPlace},
    {"DivN_MinusOnePointOne", DivNScale, -1.1, 1.1L, kUnitInTheLastPlace},
    {"DivN_MinusTwo", DivNScale, -2.0, 2, 0},
    {"DivN_ThreeHundred", DivNScale, 300.0, 300, 0},
    {"PowN_Zero", PowNDivisor, 0.0, 1, 0},
    {"PowN_One", PowNDivisor, 1.0, 255, 0},
    {"PowN_Two", PowNDivisor, 2.0, 65025, 0},
    {"PowN_Half", PowNDivisor, 0.5, std::sqrt(255.0L), kPowerMargin},
    {"PowN_MinusHalf", PowNDivisor, -0.5, 1, 0},
    {"PowN_MinusThree", PowNDivisor, -3.0, 1, 0},
    {"PowN_128Point1Overflows", PowNDivisor, 128.1, kInfinity, 0},
    {"ExpN_Zero", ExpNDivisor, 0.0, 1, 0},
    {"ExpN_MinusHundredth", ExpNDivisor, -0.01, 1, 0},
    {"ExpN_Hundredth", ExpNDivisor, 0.01, std::exp(255.0L * 0.01), ExpTolerance(0.01)},
    {"ExpN_One", ExpNDivisor, 1.0, std::exp(255.0L), ExpTolerance(1.0)},
    {"ExpN_2Point7836Overflows", ExpNDivisor, 2.7836, kInfinity, 0},
};

class TransferDivisors : public ::testing::TestWithParam<DivisorCase> {};

TEST_P(TransferDivisors, AreTheDefinitionsValue) {
  const DivisorCase& c = GetParam();
  const double divisor = c.divisor(c.n);
  if (std::isinf(c.expected)) {
    EXPECT_TRUE(std::isinf(divisor)) << divisor;
  } else {
    EXPECT_LE(std::fabs(divisor - c.expected), c.expected * c.tolerance) << divisor << " for " << c.expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TransferDivisors, ::testing::ValuesIn(kDivisorCases),
                         [](const ::testing::TestParamInfo<DivisorCase>& info) {
                           return std::string(info.param.name);
                         });

// The plane path against the reference for each of the 4,194,304 samples.
TEST(DivN, PlaneEqualsTheReferenceForEverySample) {
  std::vector<std::uint8_t> source(kPlaneSamples);
  std::mt19937 random(7);
  for (auto& sample : source) sample = static_cast<std::uint8_t>(random());
  for (int x = 0; x < 256; ++x) source[static_cast<std::size_t>(x) * 4099] = static_cast<std::uint8_t>(x);
  std::vector<std::uint8_t> result(kPlaneSamples);
  for (const double n : {1.1, 0.5, -1.0, -0.5, 0.0, 1.7, -2.3, 0.123456789, 1e-310, 123456.789}) {
    int expected[256];
    for (int x = 0; x < 256; ++x) expected[x] = DivNByRounding(x, n);
    DivideByN(source.data(), result.data(), n);
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      ASSERT_EQ(result[i], expected[source[i]]) << "n = " << n << ", sample " << i;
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

struct CommandCase {
  const char* name;
  const char* answers;
  unsigned command;
  unsigned display;
  int band;
  int opCode;
  zandrel::Transfer transfer;
  double n;
};

// The whole result plane against the reference per sample, the state the command leaves, and
// "Display Picture": its own command draws the result, another operation's draws nothing.
TEST_F(TransferCommandTest, HistogramCommandsFillTheResultFromTheChosenBand) {
  using zandrel::Transfer;
  const CommandCase cases[] = {
      {"y=(x)/n", "n 1.1\nband 3\n", ID_DIV_N_HISTOGRAM, ID_DIV_N_DISPLAY, 3, 5, Transfer::DivN, 1.1},
      {"y=(x)/n negative", "n -0.5\nband 6\n", ID_DIV_N_HISTOGRAM, ID_DIV_N_DISPLAY, 6, 5, Transfer::DivN, -0.5},
      {"y=(x)^n", "n 0.5\nband 5\n", ID_POW_N_HISTOGRAM, ID_POW_N_DISPLAY, 5, 6, Transfer::PowN, 0.5},
      {"y=(x)^n negative", "n -1\nband 2\n", ID_POW_N_HISTOGRAM, ID_POW_N_DISPLAY, 2, 6, Transfer::PowN, -1.0},
      {"y=log(x)", "band 7\n", ID_LOG_HISTOGRAM, ID_LOG_DISPLAY, 7, 7, Transfer::Log, 0.0},
      {"y=exp(nx)", "n 0.01\nband 1\n", ID_EXP_N_HISTOGRAM, ID_EXP_N_DISPLAY, 1, 8, Transfer::ExpN, 0.01},
      {"y=exp(nx) negative", "n -0.02\nband 4\n", ID_EXP_N_HISTOGRAM, ID_EXP_N_DISPLAY, 4, 8, Transfer::ExpN, -0.02},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = LoadScript() + c.answers + "command " + std::to_string(c.command) +
                               "\nstate\ndump result result.raw\ncommand 32853\ncommand " + std::to_string(c.display) +
                               "\n";
    const SessionRun run = RunSession(*folder_, script);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0].rfind(StatePrefix(c.opCode, c.band), 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "cursor wait");
    EXPECT_EQ(lines[2], "cursor arrow");
    const std::vector<std::uint8_t> result = ReadFile(*folder_ / "result.raw");
    const std::vector<std::uint8_t>& band = (*bands_)[static_cast<std::size_t>(c.band - 1)];
    ASSERT_EQ(result.size(), kPlaneSamples);
    std::vector<zandrel::Bytes> expected;
    for (int x = 0; x < 256; ++x) expected.push_back(zandrel::ReferenceBytes(c.transfer, x, c.n));
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      ASSERT_TRUE(expected[band[i]].Holds(result[i]))
          << "sample " << i << ": " << int{band[i]} << " became " << int{result[i]};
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
