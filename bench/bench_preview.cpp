// The quick picture a zoom or pan step shows at once in the window while its window is read
// (display/preview_picture.h): the composite of the planes shown, moved and scaled into the new
// window, and the home view's planes where they do not reach, at three client sizes. What a step
// costs before the user sees it, beside BM_ColourComposite, the exact picture once read.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "display/preview_picture.h"
#include "platform/window.h"

namespace {

using namespace zandrel;
using namespace zandrel::bench;

class Canvas : public CWnd {
 public:
  Canvas(int width, int height) { ResizeClient(width, height); }
  bool OnCmdMsg(unsigned, CommandAction) override { return false; }
};

// A pan by a quarter of a window of 1,900 over a scene whose home view is 7,600 across.
void BM_PreviewPicture(benchmark::State& state) {
  Canvas view(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const BandPlane* bands = CorrelatedBands();
  const std::vector<PreviewLayer> layers = {{SceneWindow{2850, 2950, 1900}, bands}, {SceneWindow{0, 100, 7600}, bands}};
  const SceneWindow target{3325, 2950, 1900};
  for (auto _ : state) {
    DrawPreviewPicture(view, layers, target, 4, 3, 2);
    benchmark::DoNotOptimize(view.Picture().Row(0));
  }
}
BENCHMARK(BM_PreviewPicture)->Args({1004, 804})->Args({2008, 1608})->Args({3000, 2000})->Unit(benchmark::kMicrosecond);

}  // namespace
