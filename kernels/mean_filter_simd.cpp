// Runtime dispatch of the mean filter kernel: compiled for every x86-64 instruction set that
// Highway supports, the best one this machine has is chosen on the first call.
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/mean_filter-inl.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "kernels/mean_filter-inl.h"

#if HWY_ONCE
#include "kernels/neighbourhood_filters.h"

namespace zandrel {

HWY_EXPORT(MeanInner);

void MeanInnerSamples(const std::uint8_t* source, std::uint8_t* destination) {
  HWY_DYNAMIC_DISPATCH(MeanInner)(source, destination);
}

}  // namespace zandrel
#endif  // HWY_ONCE
