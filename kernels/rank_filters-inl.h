// The 3 x 3 rank filters over the inner samples of a plane, compiled once per instruction set:
// median, weighted median, minimum and maximum. All four first reduce the columns of the three
// source rows into row buffers, so that each column is handled once per output row instead of
// once for each of the three windows that share it. Each row is filtered in whole vectors
// (ForEachVector) and the scalar loop finishes its tail with the very same min/max lists.
// The caller copies the border.
#if defined(ZANDREL_KERNELS_RANK_FILTERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZANDREL_KERNELS_RANK_FILTERS_INL_H_
#undef ZANDREL_KERNELS_RANK_FILTERS_INL_H_
#else
#define ZANDREL_KERNELS_RANK_FILTERS_INL_H_
#endif

#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "kernels/vector_spans-inl.h"
#include "kernels/plane.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

constexpr std::size_t kSide = kPlaneSide;

// Min and max of single samples, for the tails.
struct SampleOps {
  static std::uint8_t Min(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
  static std::uint8_t Max(std::uint8_t a, std::uint8_t b) { return a < b ? b : a; }
};

// Min and max of whole vectors, lane by lane.
struct VectorOps {
  template <class V>
  static HWY_INLINE V Min(V a, V b) {
    return hn::Min(a, b);
  }
  template <class V>
  static HWY_INLINE V Max(V a, V b) {
    return hn::Max(a, b);
  }
};

// Leaves the smaller of a and b in a and the larger in b.
template <class Ops, class T>
HWY_INLINE void CompareExchange(T& a, T& b) {
  const T low = Ops::Min(a, b);
  b = Ops::Max(a, b);
  a = low;
}

// The 19-step median network of nine samples, in two parts. Steps 1..9 sort each of the three
// triples (p0, p1, p2), (p3, p4, p5), (p6, p7, p8); here a triple is one window column, sorted
// once per output row and shared by the three windows that contain it.
template <class Ops, class T>
HWY_INLINE void SortTriple(T& p0, T& p1, T& p2) {
  CompareExchange<Ops>(p1, p2);
  CompareExchange<Ops>(p0, p1);
  CompareExchange<Ops>(p1, p2);
}

// Steps 10..19: the median of nine from the three sorted triples. Results that no later step
// reads are dropped by the compiler, which leaves 12 min/max operations.
template <class Ops, class T>
HWY_INLINE T MedianOfSortedTriples(T p0, T p1, T p2, T p3, T p4, T p5, T p6, T p7, T p8) {
  CompareExchange<Ops>(p0, p3);
  CompareExchange<Ops>(p5, p8);
  CompareExchange<Ops>(p4, p7);
  CompareExchange<Ops>(p3, p6);
  CompareExchange<Ops>(p1, p4);
  CompareExchange<Ops>(p2, p5);
  CompareExchange<Ops>(p4, p7);
  CompareExchange<Ops>(p4, p2);
  CompareExchange<Ops>(p6, p4);
  CompareExchange<Ops>(p4, p2);
  return p4;
}

// Merges the sorted pairs a0 <= a1 and b0 <= b1 into s0 <= s1 <= s2 <= s3.
template <class Ops, class T>
HWY_INLINE void MergeSortedPairs(T a0, T a1, T b0, T b1, T& s0, T& s1, T& s2, T& s3) {
  s0 = Ops::Min(a0, b0);
  s3 = Ops::Max(a1, b1);
  const T inner0 = Ops::Max(a0, b0);
  const T inner1 = Ops::Min(a1, b1);
  s1 = Ops::Min(inner0, inner1);
  s2 = Ops::Max(inner0, inner1);
}

// Entry 7 of the sorted 15-entry weighted window, from the centre, the sorted edge neighbours
// e0..e3 (each entered twice) and the sorted corner neighbours k0..k3 (each entered once).
// The k-th smallest of two sorted lists is the least, over every way of taking k entries from
// the fronts of the two lists, of the largest entry taken; for the twelve edge and corner
// entries that gives their 5th and 8th smallest below (dominated terms left out). Adding the
// three centre entries makes entry 7 of all fifteen the centre clamped between those two.
template <class Ops, class T>
HWY_INLINE T WeightedMedianOfSorted(T centre, T e0, T e1, T e2, T e3, T k0, T k1, T k2, T k3) {
  const T fifth = Ops::Min(e2, Ops::Min(Ops::Max(e1, k0), Ops::Max(e0, k2)));
  const T eighth = Ops::Min(e3, Ops::Min(Ops::Max(e2, k1), Ops::Max(e1, k3)));
  return Ops::Min(Ops::Max(centre, fifth), eighth);
}

// Row r of the source (0..2047).
HWY_INLINE const std::uint8_t* SourceRow(const std::uint8_t* source, std::size_t r) { return source + r * kSide; }

void MedianInner(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  const hn::ScalableTag<std::uint8_t> d;
  // The sorted columns of the current window rows: low <= middle <= high.
  std::uint8_t low[kSide];
  std::uint8_t middle[kSide];
  std::uint8_t high[kSide];
  for (std::size_t r = 1; r + 1 < kSide; ++r) {
    const std::uint8_t* above = SourceRow(source, r - 1);
    const std::uint8_t* centre = SourceRow(source, r);
    const std::uint8_t* below = SourceRow(source, r + 1);
    std::size_t c = ForEachVector(d, 0, kSide, [&](auto dv, std::size_t x) {
      auto p0 = hn::LoadU(dv, above + x);
      auto p1 = hn::LoadU(dv, centre + x);
      auto p2 = hn::LoadU(dv, below + x);
      SortTriple<VectorOps>(p0, p1, p2);
      hn::StoreU(p0, dv, low + x);
      hn::StoreU(p1, dv, middle + x);
      hn::StoreU(p2, dv, high + x);
    });
    for (; c < kSide; ++c) {
      std::uint8_t p0 = above[c], p1 = centre[c], p2 = below[c];
      SortTriple<SampleOps>(p0, p1, p2);
      low[c] = p0;
      middle[c] = p1;
      high[c] = p2;
    }
    std::uint8_t* out = destination + r * kSide;
    c = ForEachVector(d, 1, kSide - 1, [&](auto dv, std::size_t x) {
      const auto m = MedianOfSortedTriples<VectorOps>(
          hn::LoadU(dv, low + x - 1), hn::LoadU(dv, middle + x - 1), hn::LoadU(dv, high + x - 1),
          hn::LoadU(dv, low + x), hn::LoadU(dv, middle + x), hn::LoadU(dv, high + x), hn::LoadU(dv, low + x + 1),
          hn::LoadU(dv, middle + x + 1), hn::LoadU(dv, high + x + 1));
      hn::StoreU(m, dv, out + x);
    });
    for (; c + 1 < kSide; ++c) {
      out[c] = MedianOfSortedTriples<SampleOps>(low[c - 1], middle[c - 1], high[c - 1], low[c], middle[c], high[c],
                                                low[c + 1], middle[c + 1], high[c + 1]);
    }
  }
}

void WeightedMedianInner(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  const hn::ScalableTag<std::uint8_t> d;
  // Each column's samples above and below the current row, as a sorted pair: the vertical edge
  // neighbours of the window centred on that column, and corner neighbours of the windows
  // beside it.
  std::uint8_t pairLow[kSide];
  std::uint8_t pairHigh[kSide];
  for (std::size_t r = 1; r + 1 < kSide; ++r) {
    const std::uint8_t* above = SourceRow(source, r - 1);
    const std::uint8_t* centre = SourceRow(source, r);
    const std::uint8_t* below = SourceRow(source, r + 1);
    std::size_t c = ForEachVector(d, 0, kSide, [&](auto dv, std::size_t x) {
      auto top = hn::LoadU(dv, above + x);
      auto bottom = hn::LoadU(dv, below + x);
      CompareExchange<VectorOps>(top, bottom);
      hn::StoreU(top, dv, pairLow + x);
      hn::StoreU(bottom, dv, pairHigh + x);
    });
    for (; c < kSide; ++c) {
      std::uint8_t top = above[c], bottom = below[c];
      CompareExchange<SampleOps>(top, bottom);
      pairLow[c] = top;
      pairHigh[c] = bottom;
    }
    std::uint8_t* out = destination + r * kSide;
    c = ForEachVector(d, 1, kSide - 1, [&](auto dv, std::size_t x) {
      auto left = hn::LoadU(dv, centre + x - 1);
      auto right = hn::LoadU(dv, centre + x + 1);
      CompareExchange<VectorOps>(left, right);
      hn::Vec<decltype(dv)> e0, e1, e2, e3, k0, k1, k2, k3;
      MergeSortedPairs<VectorOps>(hn::LoadU(dv, pairLow + x), hn::LoadU(dv, pairHigh + x), left, right, e0, e1, e2, e3);
      MergeSortedPairs<VectorOps>(hn::LoadU(dv, pairLow + x - 1), hn::LoadU(dv, pairHigh + x - 1),
                                  hn::LoadU(dv, pairLow + x + 1), hn::LoadU(dv, pairHigh + x + 1), k0, k1, k2, k3);
      hn::StoreU(WeightedMedianOfSorted<VectorOps>(hn::LoadU(dv, centre + x), e0, e1, e2, e3, k0, k1, k2, k3), dv,
                 out + x);
    });
    for (; c + 1 < kSide; ++c) {
      std::uint8_t left = centre[c - 1], right = centre[c + 1];
      CompareExchange<SampleOps>(left, right);
      std::uint8_t e0, e1, e2, e3, k0, k1, k2, k3;
      MergeSortedPairs<SampleOps>(pairLow[c], pairHigh[c], left, right, e0, e1, e2, e3);
      MergeSortedPairs<SampleOps>(pairLow[c - 1], pairHigh[c - 1], pairLow[c + 1], pairHigh[c + 1], k0, k1, k2, k3);
      out[c] = WeightedMedianOfSorted<SampleOps>(centre[c], e0, e1, e2, e3, k0, k1, k2, k3);
    }
  }
}

// The minimum (kLargest false) or the maximum (kLargest true) of the window, separably: first
// of each column's three samples, then of three neighbouring column results.
template <bool kLargest>
HWY_INLINE void ExtremumInner(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  const hn::ScalableTag<std::uint8_t> d;
  const auto pick = [](auto a, auto b) {
    if constexpr (kLargest) {
      return hn::Max(a, b);
    } else {
      return hn::Min(a, b);
    }
  };
  const auto pickSample = [](std::uint8_t a, std::uint8_t b) {
    if constexpr (kLargest) {
      return SampleOps::Max(a, b);
    } else {
      return SampleOps::Min(a, b);
    }
  };
  std::uint8_t column[kSide];
  for (std::size_t r = 1; r + 1 < kSide; ++r) {
    const std::uint8_t* above = SourceRow(source, r - 1);
    const std::uint8_t* centre = SourceRow(source, r);
    const std::uint8_t* below = SourceRow(source, r + 1);
    std::size_t c = ForEachVector(d, 0, kSide, [&](auto dv, std::size_t x) {
      hn::StoreU(pick(pick(hn::LoadU(dv, above + x), hn::LoadU(dv, centre + x)), hn::LoadU(dv, below + x)), dv,
                 column + x);
    });
    for (; c < kSide; ++c) column[c] = pickSample(pickSample(above[c], centre[c]), below[c]);
    std::uint8_t* out = destination + r * kSide;
    c = ForEachVector(d, 1, kSide - 1, [&](auto dv, std::size_t x) {
      hn::StoreU(pick(pick(hn::LoadU(dv, column + x - 1), hn::LoadU(dv, column + x)), hn::LoadU(dv, column + x + 1)),
                 dv, out + x);
    });
    for (; c + 1 < kSide; ++c) out[c] = pickSample(pickSample(column[c - 1], column[c]), column[c + 1]);
  }
}

void MinimumInner(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  ExtremumInner<false>(source, destination);
}

void MaximumInner(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  ExtremumInner<true>(source, destination);
}

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
