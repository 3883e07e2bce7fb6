// The grey picture and the colour composite of planes at three client sizes, beside OpenCV's
// nearest-neighbour resize to the same size. Floor: BM_Floor_PlaneCopy (the 1004 x 804 picture
// writes 3.2 MB, a plane copy reads and writes 4 MiB).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "kernels/plane.h"
#include "kernels/plane_picture.h"
#include "platform/client_picture.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;
using namespace zandrel::bench;

// One plane serves as all three colour channels, so the grey picture takes the same
// DrawPlanePicture call as the composite. The picture is made outside the loop, which keeps its
// allocation out of the timing.
void BM_GreyPicture(benchmark::State& state) {
  ClientPicture picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const BandPlane& plane = RandomPlane();
  for (auto _ : state) {
    DrawPlanePicture({picture.Row(0), picture.Width(), picture.Height()}, plane.data(), plane.data(), plane.data());
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
// Each pair is the client width, then the height.
BENCHMARK(BM_GreyPicture)->Args({1004, 804})->Args({2052, 2052})->Args({3000, 2000})->Unit(benchmark::kMicrosecond);

void BM_ColourComposite(benchmark::State& state) {
  ClientPicture picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const BandPlane* bands = CorrelatedBands();
  for (auto _ : state) {
    // The array counts from 0, so these are bands 4, 3 and 2.
    DrawPlanePicture({picture.Row(0), picture.Width(), picture.Height()}, bands[3].data(), bands[2].data(),
                     bands[1].data());
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
BENCHMARK(BM_ColourComposite)->Args({1004, 804})->Args({2052, 2052})->Args({3000, 2000})->Unit(benchmark::kMicrosecond);

#ifdef ZANDREL_WITH_OPENCV
void BM_OpenCvNearestResize(benchmark::State& state) {
  const BandPlane& plane = RandomPlane();
  // The Mat wraps the plane's memory without copying it. The const_cast is needed by the
  // constructor only, since resize just reads its source.
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(plane.data()));
  cv::Mat target;
  for (auto _ : state) {
    // Each side is 4 less than the client size: 1004 x 804 gives 1000 x 800. The first call
    // allocates target and later ones reuse it, as the size stays the same.
    cv::resize(source, target, cv::Size(static_cast<int>(state.range(0)) - 4, static_cast<int>(state.range(1)) - 4), 0,
               0, cv::INTER_NEAREST);
    benchmark::DoNotOptimize(target.data);
  }
}
BENCHMARK(BM_OpenCvNearestResize)->Args({1004, 804})->Args({2052, 2052})->Args({3000, 2000})->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
