// Runtime dispatch of the passes of the Optimum Index Factor: compiled for every x86-64
// instruction set that Highway supports, the best one this machine has is chosen on the first
// call.
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/oif_chains-inl.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "kernels/oif_chains-inl.h"

#if HWY_ONCE
namespace zandrel {

HWY_EXPORT(SumOfSamplesVector);
HWY_EXPORT(AccumulateDeviationChainsVector);

std::uint64_t SumOfSamples(const std::uint8_t* plane) { return HWY_DYNAMIC_DISPATCH(SumOfSamplesVector)(plane); }

void AccumulateDeviationChains(DeviationChains& chains) {
  HWY_DYNAMIC_DISPATCH(AccumulateDeviationChainsVector)(chains);
}

}  // namespace zandrel
#endif  // HWY_ONCE
