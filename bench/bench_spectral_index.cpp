// NDVI over a full Landsat 8 scene (7,600 x 7,800, its default window of 7,600 x 7,600 source
// pixels) on all cores, beside the read of its two bands that bounds it, in the same run:
//   - `BM_NdviFullLandsatScene`: the scene import's spectral index, from the MTL's factors to
//     top-of-atmosphere reflectance, averaged onto the plane by the load's rule (GDAL's average
//     with its edge weights), QA_PIXEL left aside (`masked:0`) or
//     masking (`masked:1`, a third band read);
//   - `BM_ReadTwoBandsFullLandsatScene`: B4 and B5 read at full resolution over the same window,
//     whole tile rows a thread on the same workers, each thread a dataset of each band, into a
//     buffer of their own type and no further: what any reader of the two bands does.
// `cpu_s` is the processor time of the whole process per iteration.
// The scene is made once per run in the temporary folder as Collection 2 ships its bands (tiled,
// deflate-compressed UInt16 GeoTIFFs with fill 0 around a slanted footprint), with its MTL's
// rescaling factors and a QA_PIXEL band.
#include <benchmark/benchmark.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernels/parallel_tasks.h"
#include "kernels/quality_flags.h"
#include "scene/spectral_index_source.h"

namespace {

using namespace zandrel;

constexpr int kWidth = 7600, kHeight = 7800, kTile = 256, kRowsPerWrite = 256;
const char* const kProduct = "LC08_L1TP_190026_20230611_20230614_02_T1";

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ (seed + 1) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

bool Inside(int x, int y) {
  const int left = 400 + y / 8, right = kWidth - 900 + y / 8;
  return x >= left && x <= right && y >= 120 && y <= kHeight - 120;
}

std::uint16_t Sample(int band, int x, int y) {
  if (!Inside(x, y)) return 0;
  const double field = std::sin(x / 310.0 + band) * std::cos(y / 270.0 - band) + 0.5 * std::sin((x + y) / 97.0);
  return static_cast<std::uint16_t>(9000 + 1800 * band + 2500 * field + (Hash(x, y, band) & 255));
}

std::uint16_t Quality(int, int x, int y) {
  if (!Inside(x, y)) return 1;
  return (x / 400 + y / 300) % 7 == 0 ? 22280 : 21824;
}

std::string File(const std::filesystem::path& folder, const std::string& part) {
  return (folder / (std::string(kProduct) + "_" + part + ".TIF")).string();
}

void WriteBand(const std::string& path, int band, std::uint16_t (*sample)(int, int, int)) {
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  char** options = nullptr;
  for (const char* option : {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", "PREDICTOR=2"})
    options = CSLAddString(options, option);
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), kWidth, kHeight, 1, GDT_UInt16, options);
  CSLDestroy(options);
  double transform[6] = {300000, 30, 0, 5400000, 0, -30};
  GDALSetGeoTransform(dataset, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 32633);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(dataset, wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  std::vector<std::uint16_t> rows(static_cast<std::size_t>(kWidth) * kRowsPerWrite);
  for (int top = 0; top < kHeight; top += kRowsPerWrite) {
    const int count = std::min(kRowsPerWrite, kHeight - top);
    for (int r = 0; r < count; ++r)
      for (int x = 0; x < kWidth; ++x) rows[static_cast<std::size_t>(r) * kWidth + x] = sample(band, x, top + r);
    if (GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, top, kWidth, count, rows.data(), kWidth, count,
                     GDT_UInt16, 0, 0) != CE_None)
      std::abort();
  }
  GDALClose(dataset);
}

class IndexScene {
 public:
  static const IndexScene& Get() {
    static const IndexScene scene;
    return scene;
  }
  std::string Metadata() const { return (folder_ / (std::string(kProduct) + "_MTL.txt")).string(); }
  std::string Band(int band) const { return File(folder_, "B" + std::to_string(band)); }

 private:
  IndexScene()
      : folder_(std::filesystem::temp_directory_path() / ("zandrel-bench-index-" + std::to_string(::getpid()))) {
    GDALAllRegister();
    std::filesystem::create_directories(folder_);
    {
      std::vector<std::jthread> writers;
      writers.emplace_back([this] { WriteBand(Band(4), 4, Sample); });
      writers.emplace_back([this] { WriteBand(Band(5), 5, Sample); });
      writers.emplace_back([this] { WriteBand(File(folder_, "QA_PIXEL"), 0, Quality); });
    }
    std::ofstream metadata(Metadata());
    metadata << "GROUP = LANDSAT_METADATA_FILE\n  GROUP = PRODUCT_CONTENTS\n"
             << "    FILE_NAME_BAND_4 = \"" << kProduct << "_B4.TIF\"\n    FILE_NAME_BAND_5 = \"" << kProduct << "_B5.TIF\"\n"
             << "    FILE_NAME_QUALITY_L1_PIXEL = \"" << kProduct << "_QA_PIXEL.TIF\"\n  END_GROUP = PRODUCT_CONTENTS\n"
             << "  GROUP = IMAGE_ATTRIBUTES\n    SPACECRAFT_ID = \"LANDSAT_8\"\n    SENSOR_ID = \"OLI_TIRS\"\n"
             << "    SUN_ELEVATION = 61.84377398\n  END_GROUP = IMAGE_ATTRIBUTES\n  GROUP = LEVEL1_RADIOMETRIC_RESCALING\n"
             << "    REFLECTANCE_MULT_BAND_4 = 2.0000E-05\n    REFLECTANCE_MULT_BAND_5 = 2.0000E-05\n"
             << "    REFLECTANCE_ADD_BAND_4 = -0.100000\n    REFLECTANCE_ADD_BAND_5 = -0.100000\n"
             << "  END_GROUP = LEVEL1_RADIOMETRIC_RESCALING\nEND_GROUP = LANDSAT_METADATA_FILE\nEND\n";
  }
  ~IndexScene() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
};

// The default window: the largest square centred in the band.
constexpr int kSide = std::min(kWidth, kHeight);
constexpr int kLeft = (kWidth - kSide) / 2, kTop = (kHeight - kSide) / 2;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The processor time of the whole process over a row, per iteration.
class CpuCounter {
 public:
  explicit CpuCounter(benchmark::State& state) : state_(state), start_(CpuSeconds()) {}
  ~CpuCounter() { state_.counters["cpu_s"] = benchmark::Counter(CpuSeconds() - start_, benchmark::Counter::kAvgIterations); }
  CpuCounter(const CpuCounter&) = delete;
  CpuCounter& operator=(const CpuCounter&) = delete;

 private:
  benchmark::State& state_;
  double start_;
};

int Processors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// args: masked (0 or 1)
void BM_NdviFullLandsatScene(benchmark::State& state) {
  IndexRequest request;
  request.scene.files = {IndexScene::Get().Metadata()};
  request.scene.bands = {"B4", "B5", "0", "0", "0", "0", "0"};
  request.expression = "NDVI";
  if (state.range(0) != 0) request.maskFlags = kDefaultMaskFlags;
  IndexScene::Get();
  const CpuCounter cpu(state);
  for (auto _ : state) {
    const auto result = ComputeSpectralIndex(request);
    if (const auto* error = std::get_if<SceneLoadError>(&result)) {
      state.SkipWithError(error->reason.c_str());
      break;
    }
    benchmark::DoNotOptimize(std::get<IndexResult>(result).plane.data());
  }
  state.counters["pixels_per_s"] =
      benchmark::Counter(static_cast<double>(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NdviFullLandsatScene)->ArgName("masked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseRealTime();

void BM_ReadTwoBandsFullLandsatScene(benchmark::State& state) {
  const IndexScene& scene = IndexScene::Get();
  const int tileRows = (kSide + kTile - 1) / kTile + 1;
  const int workers = std::min(Processors(), tileRows);
  GDALSetCacheMax64(std::int64_t{256} << 20);
  const CpuCounter cpu(state);
  for (auto _ : state) {
    std::atomic<int> next{0};
    // The index's own workers (kept from call to call, the calling thread one of them).
    RunTasksInParallel(workers, [&](int) {
        GDALDatasetH bands[2] = {GDALOpen(scene.Band(4).c_str(), GA_ReadOnly), GDALOpen(scene.Band(5).c_str(), GA_ReadOnly)};
        std::vector<std::uint16_t> buffer(static_cast<std::size_t>(kSide) * kTile);
        // Whole tile rows of the window, a thread each in turn.
        for (int tile = next++; tile * kTile < kTop + kSide; tile = next++) {
          const int first = std::max(tile * kTile, kTop), last = std::min((tile + 1) * kTile, kTop + kSide);
          if (last <= first) continue;
          for (GDALDatasetH band : bands)
            if (GDALRasterIO(GDALGetRasterBand(band, 1), GF_Read, kLeft, first, kSide, last - first, buffer.data(), kSide,
                             last - first, GDT_UInt16, 0, 0) != CE_None)
              std::abort();
          benchmark::DoNotOptimize(buffer.data());
        }
        for (GDALDatasetH band : bands) GDALClose(band);
      });
  }
  state.counters["pixels_per_s"] =
      benchmark::Counter(static_cast<double>(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadTwoBandsFullLandsatScene)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
