// The Optimum Index Factor of a band triple: the sum of the three standard deviations divided
// by the sum of the absolute pairwise correlations. FindOifTriple gives the triple of a band
// list with the highest factor.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "kernels/plane.h"

namespace zandrel {

// The accumulators of the two passes over a list of up to seven bands, indexed by list index.
struct OifSums {
  int bandCount = 0;
  std::int64_t samples = static_cast<std::int64_t>(kPlaneSamples);  // the positions that count
  std::array<double, kBandCount> sum{};                           // first pass: the samples
  std::array<double, kBandCount> sq{};                            // second pass: (x - mean)^2
  std::array<std::array<double, kBandCount>, kBandCount> prod{};  // second pass, a < b only
};

// List indices a < b < c into the band list.
struct OifTriple {
  int a = 0;
  int b = 0;
  int c = 0;
  friend bool operator==(const OifTriple&, const OifTriple&) = default;
};

// Both passes over the planes (at most seven, each of kPlaneSamples samples), on several
// threads; every accumulator takes one term per position in storage order.
void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums);

// The triple with the strictly greatest OIF in lexicographic order, starting from 0.0: of equal
// factors the first wins, a factor that is not a number is never taken, and an infinite one is
// kept against any later one. Nothing when no factor is above 0.
std::optional<OifTriple> ChooseOifTriple(const OifSums& sums);

// AccumulateOifSums, then ChooseOifTriple.
std::optional<OifTriple> FindOifTriple(std::span<const std::uint8_t* const> bands);

// The same statistics over the positions that `excluded` does not mark (nonzero: a masked
// sample): the means over those positions, each accumulator one term per counted position in
// storage order, and the divisor their count less one. With nothing excluded they are the sums
// of AccumulateOifSums.
void AccumulateOifSumsExcluding(std::span<const std::uint8_t* const> bands, const std::uint8_t* excluded,
                                OifSums& sums);
std::optional<OifTriple> FindOifTripleExcluding(std::span<const std::uint8_t* const> bands,
                                                const std::uint8_t* excluded);

}  // namespace zandrel
