// The byte store rule: truncation toward zero to 32 bits, the low eight bits, and 0 for
// everything that has no 32-bit integer value.
#include "kernels/byte_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

namespace zandrel {
namespace {

// Feeds doubles to StoreByte and compares the byte that comes back, in two ways. A table of named
// rows drives a parameterized test over fractions, the edges of the 32-bit range and values that
// are not finite, while a plain loop takes the whole numbers from -70000 to 70000 and works out
// each expected byte with 64-bit arithmetic.
struct StoreCase {
  const char* name;
  double value;
  int expected;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Some rows past the 32-bit range tell a stored 0 from plain wrapping: 2^31 plus 1 has low byte 1
// and 2^32 minus 1 has low byte 255, yet both must give 0.
const StoreCase kStoreCases[] = {
    {"zero", 0.0, 0},
    {"negative zero", -0.0, 0},
    {"below one", 0.999999, 0},
    {"above minus one", -0.999999, 0},
    {"one", 1.0, 1},
    {"fraction truncated", 200.75, 200},
    {"top grey", 255.0, 255},
    {"just below 256", 255.999, 255},
    {"256 wraps", 256.0, 0},
    {"257.5 wraps", 257.5, 1},
    {"minus one", -1.0, 255},
    {"minus 1.5 truncates to minus one", -1.5, 255},
    {"minus 255", -255.0, 1},
    {"minus 256", -256.0, 0},
    {"minus 257", -257.0, 255},
    {"largest 32-bit integer", 2147483647.0, 255},
    {"fraction below 2^31", 2147483647.5, 255},
    {"2^31 is out of range", 2147483648.0, 0},
    {"2^31 plus 1 is out of range", 2147483649.0, 0},
    {"2^32 minus 1 is out of range", 4294967295.0, 0},
    {"2^32 plus 1 is out of range", 4294967297.0, 0},
    {"smallest 32-bit integer", -2147483648.0, 0},
    {"one above the smallest", -2147483647.0, 1},
    {"fraction beyond minus 2^31 truncates into range", -2147483648.5, 0},
    {"minus 2^31 minus 1 is out of range", -2147483649.0, 0},
    {"minus 2^31 minus 255 is out of range", -2147483903.0, 0},
    {"huge", 1e300, 0},
    {"huge negative", -1e300, 0},
    {"largest double", std::numeric_limits<double>::max(), 0},
    {"positive infinity", kInfinity, 0},
    {"negative infinity", -kInfinity, 0},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    {"negative not a number", -std::numeric_limits<double>::quiet_NaN(), 0},
    {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 0},
    {"negative subnormal", -std::numeric_limits<double>::denorm_min(), 0},
};

class ByteStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ByteStoreTest, StoresTheLowEightBitsOfTheTruncation) {
  const StoreCase& c = GetParam();
  EXPECT_EQ(StoreByte(c.value), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Values, ByteStoreTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) {
                           std::string name;
                           // GoogleTest wants only letters, digits and underscores here, so "257.5
                           // wraps" becomes 257_5_wraps. Names must stay unique after the
                           // replacement.
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Every whole number in a wide band around zero, against modular arithmetic on 64 bits.
TEST(ByteStore, WholeNumbersWrapModulo256) {
  for (long long k = -70000; k <= 70000; ++k) {
    // The % operator keeps the sign of k: -1 % 256 is -1, and adding 256 before reducing again
    // gives 255. For k = 0 the second % brings 256 back to 0.
    const int expected = static_cast<int>(((k % 256) + 256) % 256);
    ASSERT_EQ(StoreByte(static_cast<double>(k)), expected) << k;
  }
}

}  // namespace
}  // namespace zandrel
