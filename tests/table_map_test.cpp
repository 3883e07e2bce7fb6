// The table map in every instruction set it is compiled for that this machine runs (VBMI, AVX-512,
// AVX2, SSE4, SSSE3, scalar), byte for byte against the plain loop out[i] = table[in[i]]: awkward
// lengths around every vector width, every grey value at every position of a vector, random and
// edge tables, buffers that start anywhere, in place, and nothing written past either end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "kernels/plane.h"
#include "kernels/plane_lookup.h"

namespace zandrel {
namespace {

// The reference: one sample at a time.
std::vector<std::uint8_t> PlainMap(const std::uint8_t* in, std::size_t count, const LookupTable& table) {
  std::vector<std::uint8_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = table[in[i]];
  return out;
}

LookupTable RandomTable(unsigned seed) {
  std::mt19937 random(seed);
  LookupTable table;
  for (auto& entry : table) entry = static_cast<std::uint8_t>(random());
  return table;
}

// A random order of the 256 values: every entry differs, so a wrong row or column shows.
LookupTable RandomPermutation(unsigned seed) {
  LookupTable table;
  std::iota(table.begin(), table.end(), std::uint8_t{0});
  std::shuffle(table.begin(), table.end(), std::mt19937(seed));
  return table;
}

LookupTable TableOf(std::uint8_t (*entry)(int)) {
  LookupTable table;
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = entry(v);
  return table;
}

struct NamedTable {
  std::string name;
  LookupTable table;
};

std::vector<NamedTable> Tables() {
  return {
      {"identity", TableOf([](int v) { return static_cast<std::uint8_t>(v); })},
      {"invert", TableOf([](int v) { return static_cast<std::uint8_t>(255 - v); })},
      {"all 0", TableOf([](int) { return std::uint8_t{0}; })},
      {"all 255", TableOf([](int) { return std::uint8_t{255}; })},
      // Row k (the high four bits) gives k, so a sample read from the wrong row shows.
      {"row number", TableOf([](int v) { return static_cast<std::uint8_t>(v >> 4); })},
      // Only the entries of 128 and up are set: the two halves of the table must not mix.
      {"upper half only", TableOf([](int v) { return static_cast<std::uint8_t>(v >= 128 ? v : 0); })},
      {"random permutation", RandomPermutation(5)},
      {"random entries 1", RandomTable(1)},
      {"random entries 2", RandomTable(2)},
  };
}

// Samples that run through all 256 values at every position modulo 256 (value (7 i + i / 256)),
// then random ones.
std::vector<std::uint8_t> Samples(std::size_t count, unsigned seed) {
  std::vector<std::uint8_t> samples(count);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::uint8_t>(i < 65536 ? 7 * i + i / 256 : random());
  return samples;
}

// Bytes before and after each destination that the map must leave alone.
constexpr std::size_t kGuard = 80;
constexpr std::uint8_t kGuardByte = 0xA5;

// Runs body once in every instruction set of the table map, then restores the normal choice.
template <class Body>
void ForEachInstructionSet(Body body) {
  const std::vector<std::int64_t> sets = TableMapInstructionSets();
  ASSERT_FALSE(sets.empty());
  for (const std::int64_t set : sets) {
    SCOPED_TRACE(hwy::TargetName(set));
    hwy::SetSupportedTargetsForTest(set);
    body();
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The compiled sets include the machine's best and always the scalar fallback.
TEST(TableMap, IsCompiledForThisMachinesBestSetAndTheScalarOne) {
  const std::vector<std::int64_t> sets = TableMapInstructionSets();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.back(), HWY_SCALAR);
  EXPECT_TRUE(std::is_sorted(sets.begin(), sets.end())) << "best first";
#if HWY_ARCH_X86 && defined(__GNUC__)
  __builtin_cpu_init();
  // Highway takes the VBMI set as the Ice Lake group: VBMI with the extensions that came with it.
  const bool iceLakeGroup = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                            __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("avx512bitalg") &&
                            __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("vpclmulqdq") &&
                            __builtin_cpu_supports("vaes") && __builtin_cpu_supports("gfni");
  if (iceLakeGroup) {
    EXPECT_EQ(sets.front(), HWY_AVX3_DL);
  }
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma") &&
      __builtin_cpu_supports("f16c") && __builtin_cpu_supports("aes") && __builtin_cpu_supports("pclmul")) {
    EXPECT_NE(std::find(sets.begin(), sets.end(), HWY_AVX2), sets.end());
  }
#endif
}

// Lengths around every vector width (16, 32, 64 and the 128 of two VBMI vectors) and the
// scalar set's switch to its pair table at 2^18, each at a few starting offsets of source and
// destination, with guard bytes on both sides of the destination.
TEST(TableMap, GivesThePlainLoopsBytesAtAwkwardLengthsAndOffsets) {
  const std::size_t lengths[] = {0,   1,   2,   7,   8,   15,  16,   17,   31,    32,     33,
                                 63,  64,  65,  100, 127, 128, 129,  191,  255,   256,    257,
                                 383, 384, 385, 999, 4097, 65535, 65536, 262143, 262144, 262151};
  const struct {
    std::size_t source;
    std::size_t destination;
  } offsets[] = {{0, 0}, {1, 0}, {0, 3}, {5, 13}, {63, 1}, {33, 62}};
  const std::vector<NamedTable> tables = Tables();
  const std::size_t longest = *std::max_element(std::begin(lengths), std::end(lengths));
  const std::vector<std::uint8_t> samples = Samples(longest + 64, 3);
  std::vector<std::uint8_t> destination(longest + 2 * kGuard + 64);
  ForEachInstructionSet([&] {
    for (const NamedTable& t : tables) {
      for (const std::size_t length : lengths) {
        for (const auto& offset : offsets) {
          // The long lengths at the first two offsets only: they add time, not cases.
          if (length > 4097 && offset.source + offset.destination > 1) continue;
          SCOPED_TRACE(t.name + ", " + std::to_string(length) + " samples, offsets " +
                       std::to_string(offset.source) + " and " + std::to_string(offset.destination));
          const std::uint8_t* in = samples.data() + offset.source;
          std::fill(destination.begin(), destination.end(), kGuardByte);
          std::uint8_t* out = destination.data() + kGuard + offset.destination;
          MapSamplesThroughTable(in, out, length, t.table);
          const std::vector<std::uint8_t> expected = PlainMap(in, length, t.table);
          ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out));
          const bool guardsKept =
              std::all_of(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(kGuard + offset.destination),
                          [](std::uint8_t b) { return b == kGuardByte; }) &&
              std::all_of(destination.begin() + static_cast<std::ptrdiff_t>(kGuard + offset.destination + length),
                          destination.end(), [](std::uint8_t b) { return b == kGuardByte; });
          ASSERT_TRUE(guardsKept) << "wrote outside the destination";
        }
      }
    }
  });
}

// In place: the source is overwritten with its map, at lengths that end in a tail and not.
TEST(TableMap, MapsInPlace) {
  const std::vector<NamedTable> tables = Tables();
  ForEachInstructionSet([&] {
    for (const NamedTable& t : tables) {
      for (const std::size_t length : {std::size_t{1}, std::size_t{77}, std::size_t{4096}, std::size_t{262151}}) {
        for (const std::size_t offset : {std::size_t{0}, std::size_t{9}}) {
          SCOPED_TRACE(t.name + ", " + std::to_string(length) + " samples at offset " + std::to_string(offset));
          std::vector<std::uint8_t> buffer = Samples(length + offset, 8);
          const std::vector<std::uint8_t> expected = PlainMap(buffer.data() + offset, length, t.table);
          MapSamplesThroughTable(buffer.data() + offset, buffer.data() + offset, length, t.table);
          ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset)));
        }
      }
    }
  });
}

// A whole plane of random samples through several random tables, as the operations map it.
TEST(TableMap, MapsAWholePlaneInEverySet) {
  auto plane = std::make_unique<BandPlane>();
  std::mt19937 random(17);
  for (auto& sample : *plane) sample = static_cast<std::uint8_t>(random());
  auto mapped = std::make_unique<BandPlane>();
  ForEachInstructionSet([&] {
    for (const unsigned seed : {11u, 12u}) {
      const LookupTable table = RandomTable(seed);
      const std::vector<std::uint8_t> expected = PlainMap(plane->data(), kPlaneSamples, table);
      mapped->fill(0);
      MapThroughTable(plane->data(), mapped->data(), table);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), mapped->begin())) << "table seed " << seed;
    }
  });
}

}  // namespace
}  // namespace zandrel
