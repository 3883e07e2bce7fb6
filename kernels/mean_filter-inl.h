// The 3 x 3 mean filter over the inner samples of a plane, compiled once per instruction set.
// Each output row sums every column of its three source rows once into 16-bit column sums,
// then adds three neighbouring column sums and divides by 9 exactly by a multiply and shift,
// in whole vectors (ForEachVector); the scalar loop finishes the tail of a row. The caller
// copies the border.
#if defined(ZANDREL_KERNELS_MEAN_FILTER_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZANDREL_KERNELS_MEAN_FILTER_INL_H_
#undef ZANDREL_KERNELS_MEAN_FILTER_INL_H_
#else
#define ZANDREL_KERNELS_MEAN_FILTER_INL_H_
#endif

#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "kernels/neighbourhood_filters.h"
#include "kernels/vector_spans-inl.h"
#include "kernels/plane.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void MeanInner(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  constexpr std::size_t side = kPlaneSide;
  const hn::ScalableTag<std::uint16_t> d16;
  // Sum of the three samples of each column of the current window rows: at most 765.
  std::uint16_t columnSum[side];
  for (std::size_t r = 1; r + 1 < side; ++r) {
    const std::uint8_t* above = source + (r - 1) * side;
    const std::uint8_t* centre = source + r * side;
    const std::uint8_t* below = source + (r + 1) * side;
    std::size_t c = ForEachVector(d16, 0, side, [&](auto dv, std::size_t x) {
      const hn::Rebind<std::uint8_t, decltype(dv)> d8;
      const auto sum =
          hn::Add(hn::Add(hn::PromoteTo(dv, hn::LoadU(d8, above + x)), hn::PromoteTo(dv, hn::LoadU(d8, centre + x))),
                  hn::PromoteTo(dv, hn::LoadU(d8, below + x)));
      hn::StoreU(sum, dv, columnSum + x);
    });
    for (; c < side; ++c) columnSum[c] = static_cast<std::uint16_t>(above[c] + centre[c] + below[c]);
    std::uint8_t* out = destination + r * side;
    c = ForEachVector(d16, 1, side - 1, [&](auto dv, std::size_t x) {
      const hn::Rebind<std::uint8_t, decltype(dv)> d8;
      const hn::RebindToSigned<decltype(dv)> signed16;
      const auto sum = hn::Add(hn::Add(hn::LoadU(dv, columnSum + x - 1), hn::LoadU(dv, columnSum + x)),
                               hn::LoadU(dv, columnSum + x + 1));
      // The quotient is at most 255, so the saturating narrowing keeps it unchanged.
      const auto quotient = hn::MulHigh(sum, hn::Set(dv, static_cast<std::uint16_t>(kNinthMultiplier)));
      hn::StoreU(hn::DemoteTo(d8, hn::BitCast(signed16, quotient)), d8, out + x);
    });
    for (; c + 1 < side; ++c) {
      out[c] = DivideSumByNine(static_cast<std::uint32_t>(columnSum[c - 1]) + columnSum[c] + columnSum[c + 1]);
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
