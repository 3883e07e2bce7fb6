// Runtime dispatch of the rank filter kernels: compiled for every x86-64 instruction set that
// Highway supports, the best one this machine has is chosen on the first call.
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/rank_filters-inl.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "kernels/rank_filters-inl.h"

#if HWY_ONCE
#include "kernels/neighbourhood_filters.h"

namespace zandrel {

HWY_EXPORT(MedianInner);
HWY_EXPORT(WeightedMedianInner);
HWY_EXPORT(MinimumInner);
HWY_EXPORT(MaximumInner);

void MedianInnerSamples(const std::uint8_t* source, std::uint8_t* destination) {
  HWY_DYNAMIC_DISPATCH(MedianInner)(source, destination);
}

void WeightedMedianInnerSamples(const std::uint8_t* source, std::uint8_t* destination) {
  HWY_DYNAMIC_DISPATCH(WeightedMedianInner)(source, destination);
}

void MinimumInnerSamples(const std::uint8_t* source, std::uint8_t* destination) {
  HWY_DYNAMIC_DISPATCH(MinimumInner)(source, destination);
}

void MaximumInnerSamples(const std::uint8_t* source, std::uint8_t* destination) {
  HWY_DYNAMIC_DISPATCH(MaximumInner)(source, destination);
}

}  // namespace zandrel
#endif  // HWY_ONCE
