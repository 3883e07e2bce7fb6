// The grey display of a plane beside OpenCV's nearest-neighbour resize to the same size.
#include <benchmark/benchmark.h>

#include <random>

#include "kernels/plane_picture.h"
#include "platform/client_picture.h"
#include "kernels/plane.h"

#ifdef ZANDREL_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace zandrel;

const BandPlane& RandomPlane() {
  static BandPlane plane = [] {
    BandPlane p{};
    std::mt19937 random(7);
    for (auto& sample : p) sample = static_cast<std::uint8_t>(random());
    return p;
  }();
  return plane;
}

void BM_GreyPicture(benchmark::State& state) {
  ClientPicture picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const BandPlane& plane = RandomPlane();
  for (auto _ : state) {
    DrawPlanePicture({picture.Row(0), picture.Width(), picture.Height()}, plane.data(), plane.data(), plane.data());
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
BENCHMARK(BM_GreyPicture)->Args({1004, 804})->Args({2052, 2052})->Args({3000, 2000});

#ifdef ZANDREL_WITH_OPENCV
void BM_OpenCvNearestResize(benchmark::State& state) {
  const BandPlane& plane = RandomPlane();
  const cv::Mat source(kPlaneSide, kPlaneSide, CV_8UC1, const_cast<std::uint8_t*>(plane.data()));
  cv::Mat target;
  for (auto _ : state) {
    cv::resize(source, target, cv::Size(static_cast<int>(state.range(0)) - 4, static_cast<int>(state.range(1)) - 4), 0,
               0, cv::INTER_NEAREST);
    benchmark::DoNotOptimize(target.data);
  }
}
BENCHMARK(BM_OpenCvNearestResize)->Args({1004, 804})->Args({2052, 2052})->Args({3000, 2000});
#endif

}  // namespace
