// The table map alone in every instruction set it is compiled for that this machine runs, best
// first, on a random plane and a random table: the row of the set the operations use and the
// rows of the sets an older processor would use. Floor: BM_Floor_PlaneCopy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "hwy/targets.h"
#include "kernels/plane.h"
#include "kernels/plane_lookup.h"

namespace {

using namespace zandrel;
using namespace zandrel::bench;

LookupTable RandomTable() {
  std::mt19937 random(3);
  LookupTable table;
  for (auto& entry : table) entry = static_cast<std::uint8_t>(random());
  return table;
}

void MapInOneSet(benchmark::State& state, std::int64_t set) {
  const BandPlane& source = RandomPlane();
  BandPlane& result = ScratchPlane();
  const LookupTable table = RandomTable();
  hwy::SetSupportedTargetsForTest(set);
  for (auto _ : state) {
    MapThroughTable(source.data(), result.data(), table);
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  hwy::SetSupportedTargetsForTest(0);
  SetPlaneBytes(state);
}

const bool kRegistered = [] {
  for (const std::int64_t set : TableMapInstructionSets())
    benchmark::RegisterBenchmark((std::string("BM_TableMap/") + hwy::TargetName(set)).c_str(), MapInOneSet, set)
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
