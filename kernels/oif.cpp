// Optimum Index Factor: the means of a band list (first pass), the squared deviations and the
// products of deviations from the means (second pass), then the standard deviations, the
// covariances, the factor of every triple and the strict-greater search. Every sample counts;
// there is no border. At most seven bands; a longer list gives no triple.
//
// The order of the double operations is fixed: each accumulator takes its terms one per
// position, in storage order, rounded after every addition. The accumulators are independent
// chains, so each position feeds all of them before the next position comes; that keeps the
// order of every chain and lets the additions of different chains overlap. The loops over the
// bands are unrolled so that the chains stay in registers, where the compiler may pack
// neighbouring chains into one vector: still one term per chain per position. The build
// forbids fusing a multiply with an add.
#include "kernels/oif.h"

#include <cmath>
#include <cstdio>

namespace zandrel {
namespace {

constexpr double kInverseSampleCount = 2.384185791015625e-07;  // 1 / 4,194,304
constexpr double kSampleCountLessOne = 4194303.0;

template <int M>
void AccumulateBands(const std::uint8_t* const* bandList, OifSums& sums) {
  const std::uint8_t* bands[M];
  for (int a = 0; a < M; ++a) bands[a] = bandList[a];

  double sum[M] = {};
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
#pragma GCC unroll 7
    for (int a = 0; a < M; ++a) sum[a] += static_cast<double>(bands[a][i]);

  // deviation[a][v] is v - mean[a]: the very double that the subtraction gives, looked up.
  double deviation[M][256];
  for (int a = 0; a < M; ++a) {
    const double mean = sum[a] * kInverseSampleCount;
    for (int v = 0; v < 256; ++v) deviation[a][v] = static_cast<double>(v) - mean;
  }

  double sq[M] = {};
  double prod[M][M] = {};
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    double d[M];
#pragma GCC unroll 7
    for (int a = 0; a < M; ++a) d[a] = deviation[a][bands[a][i]];
#pragma GCC unroll 7
    for (int a = 0; a < M; ++a) sq[a] += d[a] * d[a];
#pragma GCC unroll 7
    for (int a = 0; a < M; ++a)
#pragma GCC unroll 7
      for (int b = a + 1; b < M; ++b) prod[a][b] += d[a] * d[b];
  }

  sums = OifSums{};
  sums.bandCount = M;
  for (int a = 0; a < M; ++a) {
    sums.sum[a] = sum[a];
    sums.sq[a] = sq[a];
    for (int b = a + 1; b < M; ++b) sums.prod[a][b] = prod[a][b];
  }
}

}  // namespace

void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums) {
  switch (bands.size()) {
    case 1:
      return AccumulateBands<1>(bands.data(), sums);
    case 2:
      return AccumulateBands<2>(bands.data(), sums);
    case 3:
      return AccumulateBands<3>(bands.data(), sums);
    case 4:
      return AccumulateBands<4>(bands.data(), sums);
    case 5:
      return AccumulateBands<5>(bands.data(), sums);
    case 6:
      return AccumulateBands<6>(bands.data(), sums);
    case 7:
      return AccumulateBands<7>(bands.data(), sums);
    default:
      sums = OifSums{};
  }
}

std::optional<OifTriple> ChooseOifTriple(const OifSums& sums) {
  const int m = sums.bandCount;
  if (m < 3 || m > kBandCount) return std::nullopt;
  double sd[kBandCount];
  double cov[kBandCount][kBandCount] = {};
  for (int a = 0; a < m; ++a) sd[a] = std::sqrt(sums.sq[a] / kSampleCountLessOne);
  for (int a = 0; a < m; ++a)
    for (int b = a + 1; b < m; ++b) cov[a][b] = sums.prod[a][b] / kSampleCountLessOne;

  std::optional<OifTriple> best;
  double bestOif = 0.0;
  for (int a = 0; a < m; ++a) {
    for (int b = a + 1; b < m; ++b) {
      for (int c = b + 1; c < m; ++c) {
        const double rab = cov[a][b] / (sd[a] * sd[b]);
        const double rac = cov[a][c] / (sd[a] * sd[c]);
        const double rbc = cov[b][c] / (sd[b] * sd[c]);
        const double oif = ((sd[a] + sd[b]) + sd[c]) / ((std::fabs(rab) + std::fabs(rac)) + std::fabs(rbc));
        // Strictly greater: a tie keeps the earlier triple and a NaN never wins.
        if (oif > bestOif) {
          bestOif = oif;
          best = OifTriple{a, b, c};
        }
      }
    }
  }
  return best;
}

std::optional<OifTriple> FindOifTriple(std::span<const std::uint8_t* const> bands) {
  OifSums sums;
  AccumulateOifSums(bands, sums);
  return ChooseOifTriple(sums);
}

}  // namespace zandrel
