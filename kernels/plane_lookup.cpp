#include "kernels/plane_lookup.h"

#include <cstring>

#include "kernels/plane.h"

namespace zandrel {

// Two samples per look-up: a table of all 65,536 sample pairs (128 KiB, held in the L2 cache)
// halves the look-ups, and each step loads eight samples and stores eight results in one word
// each, which also makes the mapping safe in place. About twice as fast as a byte loop.
//
// Measured against the other ways on the x86-64 machines this is built on (AVX2 on 128-bit
// execution units): a byte-shuffle look-up over 16 sub-tables of 16 entries (16 shuffles and 15
// blends per vector, or 16 compares and selects) takes 1.5 to 3 times as long; four threads
// reach a plane copy on an idle machine but lose to one thread on a busy one, where the slowest
// thread decides. One thread stays within twice a plane copy.
void MapThroughTable(const std::uint8_t* source, std::uint8_t* destination, const LookupTable& table) {
  std::uint16_t pairs[65536];
  for (unsigned pair = 0; pair < 65536; ++pair)
    pairs[pair] = static_cast<std::uint16_t>(table[pair & 0xFF] | (table[pair >> 8] << 8));
  static_assert(kPlaneSamples % 8 == 0);
  for (std::size_t i = 0; i < kPlaneSamples; i += 8) {
    std::uint64_t in;
    std::memcpy(&in, source + i, 8);
    const std::uint64_t out = std::uint64_t{pairs[in & 0xFFFF]} | std::uint64_t{pairs[(in >> 16) & 0xFFFF]} << 16 |
                              std::uint64_t{pairs[(in >> 32) & 0xFFFF]} << 32 | std::uint64_t{pairs[in >> 48]} << 48;
    std::memcpy(destination + i, &out, 8);
  }
}

}  // namespace zandrel
