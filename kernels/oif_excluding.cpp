// The OIF's statistics over the samples a mask leaves in: plain loops, one accumulator chain a
// task, each taking its terms in storage order over the counted positions only.
#include <vector>

#include "kernels/oif.h"
#include "kernels/parallel_tasks.h"

namespace zandrel {

void AccumulateOifSumsExcluding(std::span<const std::uint8_t* const> bands, const std::uint8_t* excluded,
                                OifSums& sums) {
  sums = OifSums{};
  if (bands.empty() || bands.size() > static_cast<std::size_t>(kBandCount)) return;
  const int m = static_cast<int>(bands.size());
  sums.bandCount = m;
  std::int64_t counted = 0;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) counted += excluded[i] == 0 ? 1 : 0;
  sums.samples = counted;
  RunTasksInParallel(m, [&](int a) {
    std::uint64_t total = 0;  // exact: at most 255 x 2^22
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      if (excluded[i] == 0) total += bands[a][i];
    sums.sum[a] = static_cast<double>(total);
  });
  double mean[kBandCount] = {};
  for (int a = 0; a < m; ++a) mean[a] = counted > 0 ? sums.sum[a] / static_cast<double>(counted) : 0.0;
  // Chain 0 .. m-1: the squares of band a; then the products of the pairs a < b.
  std::vector<std::pair<int, int>> chains;
  for (int a = 0; a < m; ++a) chains.emplace_back(a, a);
  for (int a = 0; a < m; ++a)
    for (int b = a + 1; b < m; ++b) chains.emplace_back(a, b);
  RunTasksInParallel(static_cast<int>(chains.size()), [&](int c) {
    const auto [a, b] = chains[static_cast<std::size_t>(c)];
    const std::uint8_t* x = bands[a];
    const std::uint8_t* y = bands[b];
    double sum = 0;
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      if (excluded[i] == 0) sum += (x[i] - mean[a]) * (y[i] - mean[b]);
    (a == b ? sums.sq[a] : sums.prod[a][b]) = sum;
  });
}

std::optional<OifTriple> FindOifTripleExcluding(std::span<const std::uint8_t* const> bands,
                                                const std::uint8_t* excluded) {
  OifSums sums;
  AccumulateOifSumsExcluding(bands, excluded, sums);
  if (sums.samples < 2) return std::nullopt;
  return ChooseOifTriple(sums);
}

}  // namespace zandrel
