// The two passes of the Optimum Index Factor over one plane or a few, in the best instruction set
// this machine has. kernels/oif.cpp spreads the accumulators of a band list over threads with
// these.
#pragma once
#include <cstdint>

namespace zandrel {

// The sum of the 4,194,304 samples of a plane, exact: at most 255 x 2^22, below 2^31.
std::uint64_t SumOfSamples(const std::uint8_t* plane);

// The most bands and accumulators that one DeviationChains holds.
inline constexpr int kChainBandLimit = 3;
inline constexpr int kChainLimit = 4;

// Accumulator chains over the deviations x - mean of one to three bands: the squares of band 0
// when squares is set, then the products of the pairs of bands (0, 1), (0, 2) and (1, 2) that
// there are. Each chain adds one term per position in storage order, rounded after every
// addition; a term is (x - mean) x (x - mean), or (x_a - mean_a) x (x_b - mean_b).
struct DeviationChains {
  int bandCount = 0;
  const std::uint8_t* bands[kChainBandLimit] = {};
  double means[kChainBandLimit] = {};
  bool squares = false;
  double sums[kChainLimit] = {};  // the results, in the order above
};

// The number of chains: 1 for the squares, plus one per pair of bands.
constexpr int ChainCount(const DeviationChains& chains) {
  return (chains.squares ? 1 : 0) + chains.bandCount * (chains.bandCount - 1) / 2;
}

// Fills chains.sums; bandCount 1 to kChainBandLimit.
void AccumulateDeviationChains(DeviationChains& chains);

}  // namespace zandrel
