// What the benchmarks share: planes of random samples, made once per run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

#include "kernels/plane.h"

namespace zandrel::bench {

// A plane of uniformly random samples, the same in every file.
const BandPlane& RandomPlane();

// Seven bands of a common random signal plus noise of their own, so that they correlate
// partly, as the bands of a scene do.
const BandPlane* CorrelatedBands();

// A plane that the benchmarks may overwrite.
BandPlane& ScratchPlane();

// Reports the samples of one plane per iteration as bytes, so every row shows its throughput.
inline void SetPlaneBytes(benchmark::State& state, std::int64_t planes = 1) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * planes *
                          static_cast<std::int64_t>(kPlaneSamples));
}

}  // namespace zandrel::bench
