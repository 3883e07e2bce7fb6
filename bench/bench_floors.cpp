// What this machine can do at best, measured in the same run as the kernels: every kernel row
// is read beside the floor that bounds it. Each floor is a program of its own, compiled for
// every x86-64 instruction set that Highway supports (AVX-512 VBMI included) and run in the best
// one this machine has, so no kernel can beat its floor by using a wider vector.
//   plane copy          a table map or a picture reads a plane and writes one: vector loads and
//                       stores of the full width, four a step
//   streaming read      the first pass of the OIF reads the seven planes once: vector loads of
//                       the full width ORed into four registers
//   dependent additions each OIF accumulator is a chain of 4,194,304 additions, each waiting
//                       for the one before: a full vector of such chains
//   one store a sample  a histogram count updates one counter per sample: a store per sample
//                       with no load and no wait (counters take scalar stores at any width)
#define HWY_WANT_AVX3_DL 1

#include <cstddef>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/bench_floors.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "kernels/plane.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace bench {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void CopyPlaneVectors(const std::uint8_t* HWY_RESTRICT source, std::uint8_t* HWY_RESTRICT destination) {
  const hn::ScalableTag<std::uint8_t> d;
  const std::size_t step = hn::Lanes(d);
  static_assert(kPlaneSamples % (4 * HWY_MAX_BYTES) == 0);
  for (std::size_t i = 0; i < kPlaneSamples; i += 4 * step) {
    const auto a = hn::LoadU(d, source + i);
    const auto b = hn::LoadU(d, source + i + step);
    const auto c = hn::LoadU(d, source + i + 2 * step);
    const auto e = hn::LoadU(d, source + i + 3 * step);
    hn::StoreU(a, d, destination + i);
    hn::StoreU(b, d, destination + i + step);
    hn::StoreU(c, d, destination + i + 2 * step);
    hn::StoreU(e, d, destination + i + 3 * step);
  }
}

// The OR of every byte of the planes, so that no load can be left out.
std::uint8_t ReadPlaneVectors(const std::uint8_t* const* planes, int count) {
  const hn::ScalableTag<std::uint8_t> d;
  const std::size_t step = hn::Lanes(d);
  auto a = hn::Zero(d), b = hn::Zero(d), c = hn::Zero(d), e = hn::Zero(d);
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* HWY_RESTRICT plane = planes[k];
    for (std::size_t i = 0; i < kPlaneSamples; i += 4 * step) {
      a = hn::Or(a, hn::LoadU(d, plane + i));
      b = hn::Or(b, hn::LoadU(d, plane + i + step));
      c = hn::Or(c, hn::LoadU(d, plane + i + 2 * step));
      e = hn::Or(e, hn::LoadU(d, plane + i + 3 * step));
    }
  }
  HWY_ALIGN std::uint8_t lanes[HWY_MAX_BYTES];
  hn::Store(hn::Or(hn::Or(a, b), hn::Or(c, e)), d, lanes);
  std::uint8_t seen = 0;
  for (std::size_t i = 0; i < step; ++i) seen = static_cast<std::uint8_t>(seen | lanes[i]);
  return seen;
}

// 4,194,304 additions of step into every lane, each waiting for the one before.
double DependentVectorAdditions(double step) {
  const hn::ScalableTag<double> d;
  const auto term = hn::Set(d, step);
  auto sum = hn::Zero(d);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) sum = hn::Add(sum, term);
  return hn::GetLane(sum);
}

}  // namespace HWY_NAMESPACE
}  // namespace bench
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_support.h"

namespace zandrel {
namespace bench {

HWY_EXPORT(CopyPlaneVectors);
HWY_EXPORT(ReadPlaneVectors);
HWY_EXPORT(DependentVectorAdditions);

namespace {

void BM_Floor_PlaneCopy(benchmark::State& state) {
  const BandPlane& source = RandomPlane();
  BandPlane& target = ScratchPlane();
  for (auto _ : state) {
    HWY_DYNAMIC_DISPATCH(CopyPlaneVectors)(source.data(), target.data());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_Floor_PlaneCopy)->Unit(benchmark::kMicrosecond);

void BM_Floor_ReadSevenPlanes(benchmark::State& state) {
  const std::uint8_t* planes[kBandCount];
  for (int k = 0; k < kBandCount; ++k) planes[k] = CorrelatedBands()[k].data();
  for (auto _ : state) benchmark::DoNotOptimize(HWY_DYNAMIC_DISPATCH(ReadPlaneVectors)(planes, kBandCount));
  SetPlaneBytes(state, kBandCount);
}
BENCHMARK(BM_Floor_ReadSevenPlanes)->Unit(benchmark::kMicrosecond);

void BM_Floor_DependentAdditions(benchmark::State& state) {
  double step = 0.5;
  benchmark::DoNotOptimize(step);
  for (auto _ : state) benchmark::DoNotOptimize(HWY_DYNAMIC_DISPATCH(DependentVectorAdditions)(step));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneSamples));
}
BENCHMARK(BM_Floor_DependentAdditions)->Unit(benchmark::kMicrosecond);

// One byte store per sample of the sample itself, the samples taken from 8-byte words as the
// count takes them, into eight bytes on eight cache lines of their own: the store stream of a
// count that updates a counter per sample, without the loads of the counters and without ever
// waiting for an earlier store.
void BM_Floor_CountOnOneThread(benchmark::State& state) {
  const BandPlane& plane = RandomPlane();
  static volatile std::uint8_t sink[8 * 64];
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPlaneSamples; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, plane.data() + i, 8);
      _Pragma("GCC unroll 8") for (int k = 0; k < 8; ++k) sink[64 * k] = static_cast<std::uint8_t>(eight >> (8 * k));
    }
    benchmark::DoNotOptimize(sink[0]);
  }
  SetPlaneBytes(state);
}
BENCHMARK(BM_Floor_CountOnOneThread)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zandrel
#endif  // HWY_ONCE
