// The passes of the Optimum Index Factor, compiled once per instruction set.
//
// Pass 1 sums bytes in integers: eight at a time into 64-bit lanes, exact in any order.
// Pass 2 keeps the accumulators of up to four chains in the lanes of vector registers and adds
// one term to every lane per position, in storage order: each lane is one chain, rounded after
// every addition, exactly as a plain loop per accumulator would add. The lanes stop at four, the
// chains of one thread: wider vectors would only merge the work of threads, not shorten a chain.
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

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
