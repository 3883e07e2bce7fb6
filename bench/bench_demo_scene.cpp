// The demonstration scene of --demo: its seven planes made into a document.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/demo_scene.h"
#include "document/zandrel_doc.h"

namespace {

void BM_DemoScene(benchmark::State& state) {
  const auto document = std::make_unique<zandrel::CZandrelDoc>();
  for (auto _ : state) {
    zandrel::FillDemoScene(*document);
    benchmark::DoNotOptimize(document->m_band[0].data());
  }
}
BENCHMARK(BM_DemoScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
