// A zoom or pan step that moves the window by a whole number of plane samples takes the last
// step's samples moved and reads only the exposed strips; its planes and stretches equal, bit for
// bit, those of a fresh load of the same window: for every kind of step (each direction, diagonal,
// a move of a plane or more, a move that is not whole, a change of size or stretch), for planes read
// from their blocks and by GDAL, shrunk, copied and enlarged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/gdal/band_reader.h"
#include "scene/gdal/step_cache.h"
#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;

std::uint32_t Noise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

struct Step {
  SceneWindow window;
  bool moved;  // taken from the last step's samples
  SceneStretch stretch{};
  bool keepStretch = true;  // the first load's ranges, as the view's steps read them
};

struct StepsCase {
  const char* name;
  GDALDataType type;
  int width, height;
  std::optional<double> noData;
  std::vector<std::string> bands;  // of a Landsat product when landsat
  bool landsat;
  SceneWindow first;
  std::vector<Step> steps;
};

void PrintTo(const StepsCase& test, std::ostream* out) { *out << test.name; }

// A window of 2560 moves by whole plane samples in steps of 5 pixels (4 samples).
const StepsCase kCases[] = {
    {"LandsatFillFromBlocks", GDT_UInt16, 3200, 3100, std::nullopt, {"0", "0", "B4", "0", "0", "0", "B7"}, true,
     {100, 100, 2560},
     {{{140, 100, 2560}, true},    // right
      {{115, 100, 2560}, true},    // left
      {{115, 200, 2560}, true},    // down
      {{115, 5, 2560}, true},      // up
      {{300, 400, 2560}, true},    // diagonal, down right
      {{250, 450, 2560}, true},    // diagonal, down left
      {{303, 450, 2560}, false},   // 3 pixels: 2.4 plane samples, not whole
      {{303, 450, 2560}, true, {2, 98}, false},  // the same window, a new stretch: no read at all
      {{0, 0, 2570}, false},       // another size
      {{0, 0, 2560}, false},       // back to the first size: nothing kept of it
      {{600, 500, 2560}, true}}},  // a move of 480 samples
    {"Float32NoDataByGdal", GDT_Float32, 2700, 2700, -9999.0, {"1", "0", "0", "0", "0", "0", "0"}, false,
     {0, 0, 2304},
     {{{9, 0, 2304}, true}, {{9, 99, 2304}, true}, {{0, 90, 2304}, true}, {{396, 396, 2304}, true}}},
    {"ByteCopiedWindow", GDT_Byte, 4300, 2300, std::nullopt, {"1", "0", "0", "0", "0", "0", "0"}, false,
     {0, 0, 2048},
     {{{1, 0, 2048}, true},
      {{1, 1, 2048}, true},
      {{0, 2, 2048}, true},
      {{2047, 200, 2048}, true},   // 2,047 samples: a strip of all but one column
      {{0, 200, 2048}, true},      // back by as much
      {{2048, 0, 2048}, false},    // a plane: everything is new
      {{0, 252, 2048}, false},     // a plane the other way
      {{5, 252, 2048}, true, {2, 98, true}, false}}},  // a Byte band stretched when a stretch is asked for
    {"EnlargedSteps", GDT_UInt16, 1500, 1500, 0.0, {"1", "0", "0", "0", "0", "0", "0"}, false,
     {0, 0, 1000},
     {{{125, 0, 1000}, true}, {{125, 250, 1000}, true}, {{0, 0, 1000}, true}, {{7, 0, 1000}, false}}},
};

std::vector<std::string> Files(const StepsCase& test, const TempFolder& folder) {
  RasterLayout layout;
  layout.width = test.width, layout.height = test.height, layout.type = test.type, layout.noData = test.noData;
  layout.creationOptions = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE"};
  layout.value = [type = test.type, landsat = test.landsat, noData = test.noData](int b, int x, int y) {
    if ((landsat || noData) && (x / 9 + y / 4) % 23 == 0) return landsat ? 0.0 : *noData;
    if (landsat && x < 200 + y / 5) return 0.0;
    const double v = 5000 + 3000 * std::sin(x / 57.0 + b) * std::cos(y / 45.0) + (Noise(x + b, y) & 2047);
    return type == GDT_Byte ? std::fmod(v, 251.0) : type == GDT_Float32 ? v / 3 - 1000 : v;
  };
  if (!test.landsat) {
    WriteRaster(folder / "band.tif", layout);
    return {folder / "band.tif"};
  }
  LandsatProduct product;
  product.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  const std::string metadata = WriteLandsatMetadata(folder.Path().string(), product);
  for (const char* suffix : {"4", "7"}) {
    const int band = std::atoi(suffix);
    RasterLayout banded = layout;
    banded.value = [value = layout.value, band](int, int x, int y) { return value(band, x, y); };
    WriteRaster(folder / LandsatBandFile(product, suffix), banded);
  }
  return {metadata};
}

struct Loaded {
  LoadedScene scene;
  std::string lines;
};

Loaded Load(const SceneRequest& request) {
  ::setenv("ZANDREL_DEBUG_READ", "1", 1);
  ::testing::internal::CaptureStderr();
  SceneLoadResult result = LoadScene(request);
  Loaded loaded{{}, ::testing::internal::GetCapturedStderr()};
  ::unsetenv("ZANDREL_DEBUG_READ");
  EXPECT_TRUE(result) << SceneLoadMessage(result.Error());
  if (result) loaded.scene = std::move(result.Scene());
  return loaded;
}

class SceneSteps : public ::testing::TestWithParam<StepsCase> {};

TEST_P(SceneSteps, EqualAFreshLoadBitForBit) {
  const StepsCase& test = GetParam();
  TempFolder folder;
  SceneRequest request{Files(test, folder), test.bands, test.first, {}};
  gdal::TakeKeptPlanes();
  const Loaded first = Load(request);
  ASSERT_TRUE(first.scene.planes);
  for (const Step& step : test.steps) {
    const std::string where = std::to_string(step.window.x) + "," + std::to_string(step.window.y) + "," +
                              std::to_string(step.window.size);
    SceneRequest stepped = request;
    stepped.window = step.window;
    stepped.stretch = step.stretch;
    if (step.keepStretch) stepped.fixedStretch = first.scene.stretches;
    const Loaded moved = Load(stepped);
    // The fresh load of the same window, with nothing kept; then what the step read is kept again.
    gdal::KeptPlanes kept = gdal::TakeKeptPlanes();
    const Loaded fresh = Load(stepped);
    gdal::KeepPlanes(std::move(kept));
    ASSERT_TRUE(moved.scene.planes && fresh.scene.planes) << where;
    const bool enlargedByNearest =
        step.window.size >= kPlaneSide || gdal::PlaneResampling({0, 0, static_cast<double>(step.window.size),
                                                                 static_cast<double>(step.window.size)}) ==
                                              GRIORA_NearestNeighbour;
    EXPECT_EQ(moved.lines.find("the last step's samples") != std::string::npos, step.moved && enlargedByNearest)
        << where << ": " << moved.lines;
    EXPECT_EQ(fresh.lines.find("the last step's samples"), std::string::npos) << where;
    for (int k = 0; k < kBandCount; ++k) {
      EXPECT_EQ(moved.scene.stretches[k], fresh.scene.stretches[k]) << where << " plane " << k + 1;
      std::size_t differing = 0, at = 0;
      for (std::size_t i = 0; i < kPlaneSamples; ++i)
        if (moved.scene.planes[k][i] != fresh.scene.planes[k][i] && differing++ == 0) at = i;
      EXPECT_EQ(differing, 0u) << where << " plane " << k + 1 << ": first at row " << at / kPlaneSide << ", column "
                               << at % kPlaneSide;
    }
    EXPECT_EQ(moved.scene.window, fresh.scene.window);
  }
  // The planes are not trivial: the first load's first plane spans the grey range.
  const auto& plane = first.scene.planes[test.landsat ? 2 : 0];
  const auto [low, high] = std::minmax_element(plane.begin(), plane.end());
  EXPECT_LT(int{*low} + 100, int{*high});
}

INSTANTIATE_TEST_SUITE_P(Steps, SceneSteps, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file changed between two steps is read afresh, not moved.
TEST(SceneStepsOfAChangedFile, ReadAfresh) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = 2600, layout.height = 2600, layout.type = GDT_UInt16;
  layout.creationOptions = {"TILED=YES", "COMPRESS=DEFLATE"};
  layout.value = [](int, int x, int y) { return static_cast<double>(1000 + (Noise(x, y) & 4095)); };
  const std::string file = folder / "band.tif";
  WriteRaster(file, layout);
  SceneRequest request{{file}, {"1", "0", "0", "0", "0", "0", "0"}, SceneWindow{0, 0, 2560}, {}};
  gdal::TakeKeptPlanes();
  ASSERT_TRUE(Load(request).scene.planes);
  layout.value = [](int, int x, int y) { return static_cast<double>(30000 + (Noise(y, x) & 4095)); };
  WriteRaster(file, layout);
  request.window = SceneWindow{5, 0, 2560};
  const Loaded stepped = Load(request);
  EXPECT_EQ(stepped.lines.find("the last step's samples"), std::string::npos) << stepped.lines;
  gdal::TakeKeptPlanes();
  const Loaded fresh = Load(request);
  ASSERT_TRUE(stepped.scene.planes && fresh.scene.planes);
  EXPECT_TRUE(stepped.scene.planes[0] == fresh.scene.planes[0]);
}

// A step cancelled while it reads gives nothing back and keeps nothing: the next step reads afresh
// and equals a fresh load.
TEST(SceneStepsCancelled, KeepNothing) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = 3000, layout.height = 3000, layout.type = GDT_UInt16;
  layout.creationOptions = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE"};
  layout.value = [](int, int x, int y) { return static_cast<double>(1000 + (Noise(x, y) & 4095)); };
  const std::string file = folder / "band.tif";
  WriteRaster(file, layout);
  SceneRequest request{{file}, {"1", "0", "0", "0", "0", "0", "0"}, SceneWindow{0, 0, 2560}, {}};
  gdal::TakeKeptPlanes();
  ASSERT_TRUE(Load(request).scene.planes);
  request.window = SceneWindow{5, 0, 2560};
  SceneLoadProgress progress;
  progress.Cancel();
  SceneLoadResult cancelled = LoadScene(request, &progress);
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.Error().cancelled);
  request.window = SceneWindow{10, 0, 2560};
  const Loaded stepped = Load(request);
  EXPECT_EQ(stepped.lines.find("the last step's samples"), std::string::npos) << stepped.lines;
  EXPECT_NE(stepped.lines.find("from its blocks"), std::string::npos) << stepped.lines;
  gdal::TakeKeptPlanes();
  const Loaded fresh = Load(request);
  ASSERT_TRUE(stepped.scene.planes && fresh.scene.planes);
  EXPECT_TRUE(stepped.scene.planes[0] == fresh.scene.planes[0]);
}

}  // namespace
}  // namespace zandrel
