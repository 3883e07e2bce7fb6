// The passes of the Optimum Index Factor, compiled once per instruction set.
//
// Pass 1 sums bytes in integers: eight at a time into 64-bit lanes, exact in any order.
// Pass 2 keeps the accumulators of up to four chains in the lanes of vector registers and adds
// one term to every lane per position, in storage order: each lane is one chain, rounded after
// every addition, exactly as a plain loop per accumulator would add. The lanes stop at four, the
// chains of one thread: wider vectors would only merge the work of threads, not shorten a chain.
//
// Each chain waits for its additions alone (two cycles each on the processors measured), so the
// rest of the work of a position must fit in that time even when another thread shares the
// core. With AVX2 the terms are made four positions at a time: the deviations of four samples of
// a band in one vector (the very doubles of the subtractions), the products of the chains'
// bands, and a 4 x 4 transpose into one vector of the chains' terms per position, some seven
// instructions a position; AVX-512 does the same for eight positions, some five a position.
// Narrower sets look the factors of each sample up in tables, some thirteen a position. On a
// Zen 5 a line of four chains takes 1.15 times its chain of additions, 1.4 to 1.8 with tables.
#if defined(ZANDREL_KERNELS_OIF_CHAINS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZANDREL_KERNELS_OIF_CHAINS_INL_H_
#undef ZANDREL_KERNELS_OIF_CHAINS_INL_H_
#else
#define ZANDREL_KERNELS_OIF_CHAINS_INL_H_
#endif

#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "kernels/oif_chains.h"
#include "kernels/plane.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

std::uint64_t SumOfSamplesVector(const std::uint8_t* HWY_RESTRICT plane) {
  const hn::ScalableTag<std::uint8_t> d8;
  const hn::Repartition<std::uint64_t, decltype(d8)> d64;
  const std::size_t step = hn::Lanes(d8);
  // Two running sums, so that one addition need not wait for the other.
  auto even = hn::Zero(d64);
  auto odd = hn::Zero(d64);
  static_assert(kPlaneSamples % 128 == 0);
  for (std::size_t i = 0; i < kPlaneSamples; i += 2 * step) {
    even = hn::Add(even, hn::SumsOf8(hn::LoadU(d8, plane + i)));
    odd = hn::Add(odd, hn::SumsOf8(hn::LoadU(d8, plane + i + step)));
  }
  return hn::GetLane(hn::SumOfLanes(d64, hn::Add(even, odd)));
}

#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL

// The chains of `kSquares` and `kBands` (DeviationChains::sums order) as pairs of bands; the
// lanes past the last chain multiply band 0 by itself and are dropped.
template <bool kSquares, int kBands>
struct ChainPairs {
  static constexpr int kCount = (kSquares ? 1 : 0) + kBands * (kBands - 1) / 2;
  static constexpr int First(int c) { return Pair(c, true); }
  static constexpr int Second(int c) { return Pair(c, false); }

 private:
  static constexpr int Pair(int c, bool first) {
    int index = 0;
    if (kSquares) {
      if (c == index) return 0;
      ++index;
    }
    for (int a = 0; a < kBands; ++a)
      for (int b = a + 1; b < kBands; ++b) {
        if (c == index) return first ? a : b;
        ++index;
      }
    return 0;
  }
};

#if HWY_TARGET == HWY_AVX2

// The deviations x - mean of four samples of a band, each the double of the plain subtraction.
HWY_INLINE hn::Vec<hn::FixedTag<double, 4>> Deviations(const std::uint8_t* HWY_RESTRICT samples,
                                                      hn::Vec<hn::FixedTag<double, 4>> mean) {
  const hn::FixedTag<double, 4> d;
  const hn::FixedTag<std::int32_t, 4> d32;
  const hn::FixedTag<std::uint8_t, 4> d8;
  return hn::Sub(hn::PromoteTo(d, hn::PromoteTo(d32, hn::LoadU(d8, samples))), mean);
}

// Adds the terms of four positions, lane c of terms[c] position j, in order of position.
HWY_INLINE void AddTerms(hn::Vec<hn::FixedTag<double, 4>>& sum, const hn::Vec<hn::FixedTag<double, 4>>* terms) {
  const hn::FixedTag<double, 4> d;
  const auto t01Even = hn::InterleaveLower(d, terms[0], terms[1]);  // positions 0 and 2
  const auto t01Odd = hn::InterleaveUpper(d, terms[0], terms[1]);   // positions 1 and 3
  const auto t23Even = hn::InterleaveLower(d, terms[2], terms[3]);
  const auto t23Odd = hn::InterleaveUpper(d, terms[2], terms[3]);
  sum = hn::Add(sum, hn::ConcatLowerLower(d, t23Even, t01Even));
  sum = hn::Add(sum, hn::ConcatLowerLower(d, t23Odd, t01Odd));
  sum = hn::Add(sum, hn::ConcatUpperUpper(d, t23Even, t01Even));
  sum = hn::Add(sum, hn::ConcatUpperUpper(d, t23Odd, t01Odd));
}

inline constexpr std::size_t kPositionsAStep = 4;
using PositionTag = hn::FixedTag<double, 4>;

#else  // AVX-512: eight positions a step

HWY_INLINE hn::Vec<hn::FixedTag<double, 8>> Deviations(const std::uint8_t* HWY_RESTRICT samples,
                                                      hn::Vec<hn::FixedTag<double, 8>> mean) {
  const hn::FixedTag<double, 8> d;
  const hn::FixedTag<std::int32_t, 8> d32;
  const hn::FixedTag<std::uint8_t, 8> d8;
  return hn::Sub(hn::PromoteTo(d, hn::PromoteTo(d32, hn::LoadU(d8, samples))), mean);
}

HWY_INLINE void AddTerms(hn::Vec<hn::FixedTag<double, 4>>& sum, const hn::Vec<hn::FixedTag<double, 8>>* terms) {
  const hn::FixedTag<double, 8> d;
  const hn::FixedTag<double, 4> d4;
  // Block k (128 bits) of t01Even holds chains 0 and 1 at position 2k, of t01Odd at 2k + 1.
  const __m512d t01Even = hn::InterleaveLower(d, terms[0], terms[1]).raw;
  const __m512d t01Odd = hn::InterleaveUpper(d, terms[0], terms[1]).raw;
  const __m512d t23Even = hn::InterleaveLower(d, terms[2], terms[3]).raw;
  const __m512d t23Odd = hn::InterleaveUpper(d, terms[2], terms[3]).raw;
  // Blocks k and k + 1 of the two as the terms of positions 2k and 2k + 2.
  const __m512i firstTwo = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  const __m512i lastTwo = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  const __m512d p02 = _mm512_permutex2var_pd(t01Even, firstTwo, t23Even);
  const __m512d p13 = _mm512_permutex2var_pd(t01Odd, firstTwo, t23Odd);
  const __m512d p46 = _mm512_permutex2var_pd(t01Even, lastTwo, t23Even);
  const __m512d p57 = _mm512_permutex2var_pd(t01Odd, lastTwo, t23Odd);
  const auto add = [&](__m256d term) { sum = hn::Add(sum, hn::Vec<decltype(d4)>{term}); };
  add(_mm512_castpd512_pd256(p02));
  add(_mm512_castpd512_pd256(p13));
  add(_mm512_extractf64x4_pd(p02, 1));
  add(_mm512_extractf64x4_pd(p13, 1));
  add(_mm512_castpd512_pd256(p46));
  add(_mm512_castpd512_pd256(p57));
  add(_mm512_extractf64x4_pd(p46, 1));
  add(_mm512_extractf64x4_pd(p57, 1));
}

inline constexpr std::size_t kPositionsAStep = 8;
using PositionTag = hn::FixedTag<double, 8>;

#endif

template <bool kSquares, int kBands>
void AccumulateByPositions(DeviationChains& chains) {
  using Pairs = ChainPairs<kSquares, kBands>;
  const PositionTag d;
  const hn::FixedTag<double, 4> d4;
  const std::uint8_t* bands[kBands];
  hn::Vec<PositionTag> means[kBands];
  for (int b = 0; b < kBands; ++b) {
    bands[b] = chains.bands[b];
    means[b] = hn::Set(d, chains.means[b]);
  }
  auto sum = hn::Zero(d4);
  static_assert(kPlaneSamples % kPositionsAStep == 0);
  for (std::size_t i = 0; i < kPlaneSamples; i += kPositionsAStep) {
    hn::Vec<PositionTag> deviation[kBands];
    _Pragma("GCC unroll 4")  // written out, the vectors stay in registers
    for (int b = 0; b < kBands; ++b) deviation[b] = Deviations(bands[b] + i, means[b]);
    // terms[c] lane j: the term of chain c at position i + j, one rounded product.
    hn::Vec<PositionTag> terms[kChainLimit];
    _Pragma("GCC unroll 4")
    for (int c = 0; c < kChainLimit; ++c) terms[c] = hn::Mul(deviation[Pairs::First(c)], deviation[Pairs::Second(c)]);
    AddTerms(sum, terms);
  }
  HWY_ALIGN double lanes[4];
  hn::Store(sum, d4, lanes);
  for (int c = 0; c < Pairs::kCount; ++c) chains.sums[c] = lanes[c];
}

void AccumulateDeviationChainsVector(DeviationChains& chains) {
  const bool squares = chains.squares;
  switch (chains.bandCount) {
    case 1:
      if (squares) AccumulateByPositions<true, 1>(chains);
      return;
    case 2:
      return squares ? AccumulateByPositions<true, 2>(chains) : AccumulateByPositions<false, 2>(chains);
    case 3:
      return squares ? AccumulateByPositions<true, 3>(chains) : AccumulateByPositions<false, 3>(chains);
    default:
      return;
  }
}

#else

// The bands of each chain in the order of DeviationChains::sums; -1 marks a lane with no chain.
struct ChainBands {
  int first[kChainLimit] = {-1, -1, -1, -1};
  int second[kChainLimit] = {-1, -1, -1, -1};
  int count = 0;
};

ChainBands BandsOfChains(const DeviationChains& chains) {
  ChainBands bands;
  if (chains.squares) {
    bands.first[0] = bands.second[0] = 0;
    bands.count = 1;
  }
  for (int a = 0; a < chains.bandCount; ++a)
    for (int b = a + 1; b < chains.bandCount; ++b) {
      bands.first[bands.count] = a;
      bands.second[bands.count] = b;
      ++bands.count;
    }
  return bands;
}

// One lane per chain. Lane c of factors[b][v] is what band b brings to chain c at a sample v:
// its deviation v - mean (the very double of the subtraction), the square of that for the chain
// of squares, or 1 where the chain does not involve band b. A chain's term is the product of
// its three factors; a factor 1 changes no bit, so each lane holds the one rounded product of
// the plain loop, and the additions are those of the plain loop lane by lane.
void AccumulateDeviationChainsVector(DeviationChains& chains) {
  const hn::CappedTag<double, kChainLimit> d;
  constexpr int kLanes = static_cast<int>(hn::MaxLanes(decltype(d)()));
  static_assert(kChainLimit % kLanes == 0);
  constexpr int kVectors = kChainLimit / kLanes;
  if (chains.bandCount < 1 || chains.bandCount > kChainBandLimit) return;

  const ChainBands chainBands = BandsOfChains(chains);
  HWY_ALIGN double factors[kChainBandLimit][256][kChainLimit];
  for (int b = 0; b < kChainBandLimit; ++b)
    for (int v = 0; v < 256; ++v)
      for (int c = 0; c < kChainLimit; ++c) {
        double factor = 1.0;
        if (b < chains.bandCount) {
          const double deviation = static_cast<double>(v) - chains.means[b];
          const bool first = chainBands.first[c] == b;
          const bool second = chainBands.second[c] == b;
          if (first && second) factor = deviation * deviation;
          else if (first || second) factor = deviation;
        }
        factors[b][v][c] = factor;
      }
  // A missing band reads band 0 again; its factors are all 1.
  const std::uint8_t* bands[kChainBandLimit];
  for (int b = 0; b < kChainBandLimit; ++b) bands[b] = chains.bands[b < chains.bandCount ? b : 0];

  hn::Vec<decltype(d)> sum[kVectors];
  for (int k = 0; k < kVectors; ++k) sum[k] = hn::Zero(d);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const double* f0 = factors[0][bands[0][i]];
    const double* f1 = factors[1][bands[1][i]];
    const double* f2 = factors[2][bands[2][i]];
    for (int k = 0; k < kVectors; ++k) {
      const auto term = hn::Mul(hn::Mul(hn::Load(d, f0 + k * kLanes), hn::Load(d, f1 + k * kLanes)),
                                hn::Load(d, f2 + k * kLanes));
      sum[k] = hn::Add(sum[k], term);
    }
  }
  HWY_ALIGN double lanes[kChainLimit];
  for (int k = 0; k < kVectors; ++k) hn::Store(sum[k], d, lanes + k * kLanes);
  for (int c = 0; c < chainBands.count; ++c) chains.sums[c] = lanes[c];
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
