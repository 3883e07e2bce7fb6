// Optimum Index Factor: the means of a band list (first pass), the squared deviations and the
// products of deviations from the means (second pass), then the standard deviations, the
// covariances, the factor of every triple and the strict-greater search. Every sample counts;
// there is no border. At most seven bands; a longer list gives no triple.
//
// The order of the double operations is fixed: each accumulator takes its terms one per
// position, in storage order, rounded after every addition. The accumulators are independent
// chains, so they may run side by side: the 28 chains of seven bands (7 sums of squares, 21
// products) are shared out among seven threads by the lines {t, t+1, t+3} (mod 7) of the Fano
// plane, which cover every pair of bands exactly once. Thread t takes the squares of band t and
// the products of the pairs on its line: at most four chains over three bands, which stay in
// registers, and each thread reads only three planes. Shorter lists drop the bands past their
// end. The first pass sums bytes in integers, which is exact, so its doubles are the same as
// those of adding one sample after another. The build forbids fusing a multiply with an add.
#include "kernels/oif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernels/oif_chains.h"
#include "kernels/parallel_tasks.h"

namespace zandrel {
namespace {

constexpr double kInverseSampleCount = 2.384185791015625e-07;  // 1 / 4,194,304

// The offsets of a line of the Fano plane: their differences are 1, 2 and 3 (mod 7), once each.
constexpr int kLineOffsets[kChainBandLimit] = {0, 1, 3};
constexpr int kLineCount = kBandCount;

// The chains of one line and, for each, the accumulator of OifSums that receives its sum.
struct LineWork {
  DeviationChains chains;
  double* targets[kChainLimit] = {};
};

// The bands and chains of line t over a list of m bands: the squares of band t when it is in the
// list, and the products of the pairs of the line's bands that are.
LineWork MakeLineWork(int t, int m, const std::uint8_t* const* bands, const double* mean, OifSums& sums) {
  LineWork work;
  DeviationChains& chains = work.chains;
  int listIndex[kChainBandLimit];
  for (int offset : kLineOffsets) {
    const int a = (t + offset) % kLineCount;
    if (a >= m) continue;
    listIndex[chains.bandCount] = a;
    chains.bands[chains.bandCount] = bands[a];
    chains.means[chains.bandCount] = mean[a];
    ++chains.bandCount;
  }
  // Band t comes first on its line; its squares belong to this line alone.
  chains.squares = t < m;
  int count = 0;
  if (chains.squares) work.targets[count++] = &sums.sq[t];
  for (int i = 0; i < chains.bandCount; ++i)
    for (int j = i + 1; j < chains.bandCount; ++j) {
      const int a = std::min(listIndex[i], listIndex[j]);
      const int b = std::max(listIndex[i], listIndex[j]);
      work.targets[count++] = &sums.prod[a][b];
    }
  return work;
}

}  // namespace

void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums) {
  sums = OifSums{};
  if (bands.empty() || bands.size() > static_cast<std::size_t>(kBandCount)) return;
  const int m = static_cast<int>(bands.size());
  sums.bandCount = m;

  RunTasksInParallel(m, [&](int a) { sums.sum[a] = static_cast<double>(SumOfSamples(bands[a])); });
  double mean[kBandCount];
  for (int a = 0; a < m; ++a) mean[a] = sums.sum[a] * kInverseSampleCount;

  LineWork lines[kLineCount];
  int lineCount = 0;
  for (int t = 0; t < kLineCount; ++t) {
    const LineWork work = MakeLineWork(t, m, bands.data(), mean, sums);
    if (ChainCount(work.chains) > 0) lines[lineCount++] = work;
  }
  RunTasksInParallel(lineCount, [&](int i) {
    AccumulateDeviationChains(lines[i].chains);
    for (int c = 0; c < ChainCount(lines[i].chains); ++c) *lines[i].targets[c] = lines[i].chains.sums[c];
  });
}

std::optional<OifTriple> ChooseOifTriple(const OifSums& sums) {
  const int m = sums.bandCount;
  if (m < 3 || m > kBandCount) return std::nullopt;
  // 4,194,303 for the whole plane.
  const double samplesLessOne = static_cast<double>(sums.samples - 1);
  double sd[kBandCount];
  double cov[kBandCount][kBandCount] = {};
  for (int a = 0; a < m; ++a) sd[a] = std::sqrt(sums.sq[a] / samplesLessOne);
  for (int a = 0; a < m; ++a)
    for (int b = a + 1; b < m; ++b) cov[a][b] = sums.prod[a][b] / samplesLessOne;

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
