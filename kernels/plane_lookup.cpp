// Mapping a plane through a table. Two samples per look-up: a table of all 65,536 sample pairs
// (128 KiB, held in the second-level cache) halves the look-ups, and each step loads eight
// samples and stores eight results in one word each, which also makes the mapping safe in place.
// The plane is cut into parts mapped on threads of their own; the parts are disjoint, so the
// result is the same for any number of them. Four parts reach the time of a plane copy; more
// only wait for memory (measured: 2.1 ms on one thread, 0.9 ms on four, 1.2 ms on eight).
//
// Measured on the x86-64 machines this is built on (AVX2, 128-bit execution units): a byte-
// shuffle look-up over 16 sub-tables of 16 entries (16 shuffles and 15 blends per vector, or 16
// compares and selects) takes 1.5 to 3 times as long as the pair table, so the pair table stays.
#include "kernels/plane_lookup.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "kernels/parallel_tasks.h"
#include "kernels/plane.h"

namespace zandrel {
namespace {

constexpr int kMostParts = 4;

using PairTable = std::uint16_t[65536];

void MapSamples(const std::uint8_t* source, std::uint8_t* destination, std::size_t count, const PairTable& pairs) {
  for (std::size_t i = 0; i < count; i += 8) {
    std::uint64_t in;
    std::memcpy(&in, source + i, 8);
    const std::uint64_t out = std::uint64_t{pairs[in & 0xFFFF]} | std::uint64_t{pairs[(in >> 16) & 0xFFFF]} << 16 |
                              std::uint64_t{pairs[(in >> 32) & 0xFFFF]} << 32 | std::uint64_t{pairs[in >> 48]} << 48;
    std::memcpy(destination + i, &out, 8);
  }
}

}  // namespace

void MapThroughTable(const std::uint8_t* source, std::uint8_t* destination, const LookupTable& table) {
  // On the caller's stack, which outlives the parts: the caller waits for them.
  PairTable pairs;
  for (unsigned pair = 0; pair < 65536; ++pair)
    pairs[pair] = static_cast<std::uint16_t>(table[pair & 0xFF] | (table[pair >> 8] << 8));
  const int parts = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostParts);
  // Every part but the last has `length` samples, a multiple of 8; the last takes the rest.
  static_assert(kPlaneSamples % 8 == 0);
  const std::size_t length = (kPlaneSamples / static_cast<std::size_t>(parts)) & ~std::size_t{7};
  const PairTable& shared = pairs;
  RunTasksInParallel(parts, [&](int p) {
    const std::size_t begin = static_cast<std::size_t>(p) * length;
    const std::size_t end = p + 1 == parts ? kPlaneSamples : begin + length;
    MapSamples(source + begin, destination + begin, end - begin, shared);
  });
}

}  // namespace zandrel
