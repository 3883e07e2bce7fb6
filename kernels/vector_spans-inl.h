// Row spans in whole vectors, compiled once per instruction set: the vector part of a filter row
// runs at full width, then once at each halved width down to 8 bytes, so that the scalar loop
// that finishes the row has fewer than 8 bytes' worth of samples left.
#if defined(ZANDREL_KERNELS_VECTOR_SPANS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZANDREL_KERNELS_VECTOR_SPANS_INL_H_
#undef ZANDREL_KERNELS_VECTOR_SPANS_INL_H_
#else
#define ZANDREL_KERNELS_VECTOR_SPANS_INL_H_
#endif

#include <cstddef>

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {

// Calls body(d, c) for c = begin, begin + Lanes(d), ... while a whole vector of d fits before
// end, then goes on with vectors of half the width; gives the first index not done.
template <class D, class Body>
HWY_INLINE std::size_t ForEachVector(D d, std::size_t begin, std::size_t end, const Body& body) {
  namespace hn = hwy::HWY_NAMESPACE;
  std::size_t c = begin;
  for (; c + hn::Lanes(d) <= end; c += hn::Lanes(d)) body(d, c);
  if constexpr (hn::MaxLanes(D()) * sizeof(hn::TFromD<D>) > 8) {
    return ForEachVector(hn::Half<D>(), c, end, body);
  } else {
    return c;
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
