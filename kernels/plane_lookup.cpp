// The table map that every table-driven operation ends in (slicing, the transfer functions,
// equalization, the radiometric and contrast clicks): each sample becomes its table entry, in
// storage order. A point map, so there is no border; any count of samples, in place or not.
// Compiled for every x86-64 instruction set that Highway supports, AVX-512 VBMI included
// (plane_lookup-inl.h), the best one this machine has is chosen on the first call.
//
// One thread: with VBMI the map runs at about the speed of a plane copy, and threads would
// only add their start-up and, on a busy machine, wait for the slowest.

// Highway compiles the Ice Lake set (AVX-512 VBMI and the rest) only on request.
#define HWY_WANT_AVX3_DL 1

#include <cstdint>
#include <vector>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/plane_lookup-inl.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "kernels/plane_lookup-inl.h"

#if HWY_ONCE
#include "kernels/plane.h"
#include "kernels/plane_lookup.h"

namespace zandrel {

HWY_EXPORT(MapSamples);

void MapSamplesThroughTable(const std::uint8_t* source, std::uint8_t* destination, std::size_t count,
                            const LookupTable& table) {
  HWY_DYNAMIC_DISPATCH(MapSamples)(source, destination, count, table);
}

void MapThroughTable(const std::uint8_t* source, std::uint8_t* destination, const LookupTable& table) {
  MapSamplesThroughTable(source, destination, kPlaneSamples, table);
}

std::vector<std::int64_t> TableMapInstructionSets() {
  std::vector<std::int64_t> sets;
  // HWY_TARGETS of this file, which has the VBMI set; a lower bit is a better set.
  for (std::int64_t bits = hwy::SupportedTargets() & HWY_TARGETS; bits != 0; bits &= bits - 1)
    sets.push_back(bits & -bits);
  return sets;
}

}  // namespace zandrel
#endif  // HWY_ONCE
