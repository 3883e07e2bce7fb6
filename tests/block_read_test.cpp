// The planes read from their blocks hold, sample for sample before the stretch, what GDAL's own
// average resampling (RasterIO with GRIORA_Average, or the copy of a window of exactly 2048) gives
// for the same window: across window sizes and offsets, types, nodata and Landsat fill (with
// means that land on the nodata value), tiles of odd sizes, partial edge tiles, strips, and
// compressions. Whatever the reader cannot take in the same way goes to GDAL, and says so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "scene/gdal/block_read.h"
#include "scene/gdal/dataset_pool.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/load_plan.h"
#include "scene/gdal/step_cache.h"
#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;
using namespace gdal;

std::uint32_t Noise(int b, int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    static_cast<std::uint32_t>(b + 3) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

// Values of a type: a smooth field with noise, runs of `invalid`, and where `nearInvalid`, a band of
// values just around it, so that some means land on it.
std::function<double(int, int, int)> Field(GDALDataType type, std::optional<double> invalid, bool nearInvalid) {
  return [=](int, int x, int y) {
    if (invalid && (x / 5 + y / 3) % 17 == 0) return *invalid;
    if (invalid && nearInvalid && (x / 11 + y / 7) % 5 == 0) return *invalid + static_cast<double>(Noise(1, x, y) % 3) - 1;
    const double v = 2000 + 1500 * std::sin(x / 41.0) * std::cos(y / 33.0) + (Noise(2, x, y) & 1023);
    if (type == GDT_Byte) return std::fmod(v, 250.0) + 2;
    if (type == GDT_Int16) return v - 3000;
    return v;
  };
}

struct BlockCase {
  const char* name;
  int width, height;
  GDALDataType type;
  std::optional<double> noData;  // the file's own
  bool landsatFill;              // zero is fill, the file saying nothing
  bool nearInvalid;
  std::vector<std::string> options;
  SceneWindow window;
};

void PrintTo(const BlockCase& test, std::ostream* out) { *out << test.name; }

const std::vector<std::string> kTiles256 = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE",
                                           "PREDICTOR=2"};

const BlockCase kCases[] = {
    {"UInt16FillJustWider", 2300, 2200, GDT_UInt16, std::nullopt, true, false, kTiles256, {1, 3, 2049}},
    {"UInt16FillLandsatRatio", 3000, 2900, GDT_UInt16, std::nullopt, true, false, kTiles256, {17, 40, 2855}},
    {"UInt16NoDataHalved", 4200, 4100, GDT_UInt16, 0.0, false, true, kTiles256, {100, 3, 4096}},
    {"UInt16NoDataAtTheTop", 2600, 2600, GDT_UInt16, 65535.0, false, true, kTiles256, {0, 0, 2600}},
    {"UInt16NoNoData", 2500, 2500, GDT_UInt16, std::nullopt, false, false, kTiles256, {7, 11, 2477}},
    {"Int16NoDataNegative", 2700, 2700, GDT_Int16, -9999.0, false, true, kTiles256, {5, 9, 2691}},
    {"Int16NoDataNearMeans", 2600, 2600, GDT_Int16, -2.0, false, true, kTiles256, {3, 1, 2593}},
    {"ByteNoDataReplaced", 2400, 2400, GDT_Byte, 100.0, false, true, kTiles256, {0, 0, 2400}},
    {"ByteCopied", 2100, 2100, GDT_Byte, std::nullopt, false, false, kTiles256, {20, 40, 2048}},
    {"UInt16FillCopied", 2100, 2100, GDT_UInt16, std::nullopt, true, false, kTiles256, {33, 5, 2048}},
    {"OddTilesEdgeReached", 2333, 2311, GDT_UInt16, std::nullopt, true, false,
     {"TILED=YES", "BLOCKXSIZE=144", "BLOCKYSIZE=48", "COMPRESS=LZW", "PREDICTOR=2"}, {0, 0, 2311}},
    {"LargeTilesEdgeReached", 2700, 2650, GDT_UInt16, 0.0, false, false,
     {"TILED=YES", "BLOCKXSIZE=512", "BLOCKYSIZE=512", "COMPRESS=ZSTD"}, {49, 0, 2650}},
    {"StripsOfSevenRows", 2400, 2300, GDT_UInt16, std::nullopt, true, false,
     {"TILED=NO", "BLOCKYSIZE=7", "COMPRESS=PACKBITS"}, {150, 1, 2150}},
    {"StripsOfOneRowUncompressed", 2300, 2300, GDT_Int16, -9999.0, false, false, {"TILED=NO", "BLOCKYSIZE=1"},
     {2, 2, 2297}},
    {"ByteStripsJpeg", 2400, 2400, GDT_Byte, std::nullopt, false, false,
     {"TILED=NO", "BLOCKYSIZE=16", "COMPRESS=JPEG"}, {10, 10, 2390}},
};

// GDAL's average (or copy) of the job's window into its type, the band's nodata or Landsat's fill
// marked: the reference the block read must equal.
std::vector<std::uint8_t> GdalSamples(const std::string& reference, const PlaneJob& job) {
  GDALDatasetH dataset = GDALOpen(reference.c_str(), GA_ReadOnly);
  EXPECT_NE(dataset, nullptr);
  const GDALDataType type = PlaneSampleType(job);
  std::vector<std::uint8_t> samples(kPlaneSamples * static_cast<std::size_t>(GDALGetDataTypeSizeBytes(type)));
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = job.window.width > kPlaneSide ? GRIORA_Average : GRIORA_NearestNeighbour;
  const int x = static_cast<int>(job.window.x), y = static_cast<int>(job.window.y);
  const int size = static_cast<int>(job.window.width);
  EXPECT_EQ(GDALRasterIOEx(GDALGetRasterBand(dataset, 1), GF_Read, x, y, size, size, samples.data(), kPlaneSide,
                           kPlaneSide, type, 0, 0, &extra),
            CE_None);
  GDALClose(dataset);
  return samples;
}

class BlockReads : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockReads, HoldGdalsAverageOfTheWindow) {
  const BlockCase& test = GetParam();
  TempFolder folder;
  RasterLayout layout;
  layout.width = test.width, layout.height = test.height, layout.type = test.type, layout.noData = test.noData;
  layout.value = Field(test.type, test.landsatFill ? std::optional<double>(0) : test.noData, test.nearInvalid);
  layout.creationOptions = test.options;
  const std::string file = folder / "band.tif";
  WriteRaster(file, layout);
  // The reference reads the same samples with the fill marked as nodata in the file itself.
  std::string reference = file;
  if (test.landsatFill) {
    layout.noData = 0.0;
    reference = folder / "marked.tif";
    WriteRaster(reference, layout);
  }
  StartGdal();
  SceneRequest request{{file}, {"1", "0", "0", "0", "0", "0", "0"}, test.window, {}};
  std::variant<LoadPlan, SceneLoadError> planned = PlanLoad(request);
  ASSERT_TRUE(std::holds_alternative<LoadPlan>(planned)) << std::get<SceneLoadError>(planned).reason;
  const LoadPlan& plan = std::get<LoadPlan>(planned);
  PlaneJob job = plan.jobs.at(0);
  job.source.zeroIsFill = test.landsatFill;
  {
    std::string reason;
    const PooledDataset dataset(job.source, reason);
    ASSERT_TRUE(dataset) << reason;
    const std::optional<std::string> refusal = BlockReadRefusal(job, dataset.get());
    ASSERT_FALSE(refusal.has_value()) << *refusal;
  }
  const std::vector<std::uint8_t> expected = GdalSamples(reference, job);
  // Read by four threads taking the units in turn, as a load's readers do.
  std::vector<std::uint8_t> samples(expected.size(), 0xA5);
  BlockRead read(job, plan.bands[0].blockWidth, plan.bands[0].blockHeight, samples.data(), PlaneRect{});
  std::atomic<int> next{0};
  {
    std::vector<std::jthread> readers;
    for (int r = 0; r < 4; ++r)
      readers.emplace_back([&] {
        std::string reason;
        const PooledDataset dataset(job.source, reason);
        for (int unit = next++; unit < read.Units(); unit = next++)
          EXPECT_TRUE(read.ReadUnit(unit, dataset.get(), {}, reason)) << reason;
      });
  }
  const std::size_t bytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(PlaneSampleType(job)));
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    if (std::memcmp(&samples[i * bytes], &expected[i * bytes], bytes) != 0 && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at row " << first / kPlaneSide << ", column " << first % kPlaneSide;
  // Not a flat plane, and with samples of nothing valid where the window has runs of it.
  std::size_t equalToFirst = 0;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) equalToFirst += std::memcmp(&samples[i * bytes], &samples[0], bytes) == 0;
  EXPECT_LT(equalToFirst, kPlaneSamples / 2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlockReads, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The debug line of every plane of a load, from standard error.
std::string DebugLines(const SceneRequest& request) {
  ::setenv("ZANDREL_DEBUG_READ", "1", 1);
  ::testing::internal::CaptureStderr();
  SceneLoadResult result = LoadScene(request);
  const std::string lines = ::testing::internal::GetCapturedStderr();
  ::unsetenv("ZANDREL_DEBUG_READ");
  EXPECT_TRUE(result) << SceneLoadMessage(result.Error());
  return lines;
}

// Which reader each kind of band goes to, and the line that says so.
TEST(BlockReadChoice, EachBandSaysHowItIsRead) {
  TempFolder folder;
  struct Choice {
    const char* name;
    GDALDataType type;
    std::vector<std::string> options;
    int bands;
    SceneWindow window;
    const char* says;
  };
  const Choice choices[] = {
      {"tiles", GDT_UInt16, kTiles256, 1, {0, 0, 2200}, "from its blocks"},
      {"float", GDT_Float32, kTiles256, 1, {0, 0, 2200}, "(its type is Float32)"},
      {"enlarged", GDT_UInt16, kTiles256, 1, {0, 0, 1000}, "(its window is narrower than the plane)"},
      {"pixels", GDT_UInt16, {"TILED=YES", "INTERLEAVE=PIXEL"}, 2, {0, 0, 2200},
       "(its file interleaves the bands by pixel)"},
      {"separate", GDT_UInt16, {"TILED=YES", "INTERLEAVE=BAND"}, 2, {0, 0, 2200}, "from its blocks"},
  };
  for (const Choice& choice : choices) {
    RasterLayout layout;
    layout.width = 2300, layout.height = 2300, layout.type = choice.type, layout.bands = choice.bands;
    layout.value = Field(GDT_UInt16, std::nullopt, false);
    layout.creationOptions = choice.options;
    const std::string file = folder / (std::string(choice.name) + ".tif");
    WriteRaster(file, layout);
    TakeKeptPlanes();
    const std::string lines = DebugLines({{file}, {"1", "0", "0", "0", "0", "0", "0"}, choice.window, {}});
    EXPECT_NE(lines.find("zandrel: plane 1 (" + file + ", band 1): "), std::string::npos) << lines;
    EXPECT_NE(lines.find(choice.says), std::string::npos) << choice.name << ": " << lines;
  }
  // A VRT is read by GDAL.
  RasterLayout layout;
  layout.width = 2300, layout.height = 2300, layout.type = GDT_UInt16;
  layout.value = Field(GDT_UInt16, std::nullopt, false);
  const std::string part = folder / "part.tif", vrt = folder / "stack.vrt";
  WriteRaster(part, layout);
  WriteSeparateVrt(vrt, {part});
  const std::string lines = DebugLines({{vrt}, {"1", "0", "0", "0", "0", "0", "0"}, SceneWindow{0, 0, 2300}, {}});
  EXPECT_NE(lines.find("(it is read by GDAL's VRT driver)"), std::string::npos) << lines;
  // Nothing without the variable.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadScene({{vrt}, {"1", "0", "0", "0", "0", "0", "0"}, SceneWindow{0, 0, 2300}, {}}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The footprints as GDAL's average takes them, against the rule written out in double.
TEST(PlaneFootprints, FollowGdalsRule) {
  for (int size : {2048, 2049, 2100, 3000, 4096, 7600, 7601, 65536}) {
    const std::vector<Footprint> footprints = PlaneFootprints(size);
    const double ratio = static_cast<double>(size) / kPlaneSide;
    double total = 0;
    for (int j = 0; j < kPlaneSide; ++j) {
      const double start = j * ratio, stop = (j + 1) * ratio;
      const int first = static_cast<int>(start + 1e-8);
      const int end = std::min(static_cast<int>(std::ceil(stop - 1e-8)), size);
      const double firstWeight = end == first + 1 ? 1.0 : 1 - (start - first);
      const double lastWeight = 1 - (end - stop);
      const Footprint& f = footprints[static_cast<std::size_t>(j)];
      ASSERT_EQ(f.first, first) << size << " " << j;
      ASSERT_EQ(f.end, end) << size << " " << j;
      ASSERT_EQ(f.firstWeight, firstWeight * kWholeWeight) << size << " " << j;
      if (end > first + 1) {
        ASSERT_EQ(f.lastWeight, lastWeight * kWholeWeight) << size << " " << j;
      }
      for (int p = f.first; p < f.end; ++p) total += f.WeightOf(p);
    }
    // Every pixel of the window weighs 1 in all.
    EXPECT_EQ(total, static_cast<double>(size) * kWholeWeight) << size;
  }
}

}  // namespace
}  // namespace zandrel
