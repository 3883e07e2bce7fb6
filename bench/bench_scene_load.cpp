// Loading a full Landsat 8 scene at the default window (the centred 7600 x 7600 square of
// seven UInt16 bands of 7600 x 7800, averaged down to 2048 x 2048 and stretched), beside
// `gdal_translate -outsize 2048 2048 -r average` run on the same seven bands one after another.
// The scene is made once per run in a temporary folder, as Collection 2 ships it: one tiled,
// deflate-compressed GeoTIFF per band with fill 0 around the slanted footprint, and an MTL file.
#include <benchmark/benchmark.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scene/scene_import.h"

namespace {

using namespace zandrel;

constexpr int kWidth = 7600;
constexpr int kHeight = 7800;
constexpr int kRowsPerWrite = 256;
const char* const kProduct = "LC08_L1TP_190026_20230611_20230614_02_T1";
const std::vector<int> kBands = {2, 3, 4, 5, 6, 7, 10};

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ (seed + 1) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Smooth land-like fields with sensor noise inside a footprint slanted like a Landsat path.
std::uint16_t Sample(int band, int x, int y) {
  const int left = 400 + y / 8, right = kWidth - 900 + y / 8;
  if (x < left || x > right || y < 120 || y > kHeight - 120) return 0;
  const double field = std::sin(x / 310.0 + band) * std::cos(y / 270.0 - band) + 0.5 * std::sin((x + y) / 97.0);
  return static_cast<std::uint16_t>(9000 + 1800 * band + 2500 * field + (Hash(x, y, band) & 255));
}

std::string BandPath(const std::filesystem::path& folder, int band) {
  return (folder / (std::string(kProduct) + "_B" + std::to_string(band) + ".TIF")).string();
}

void WriteBand(const std::filesystem::path& folder, int band) {
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  char** options = nullptr;
  for (const char* option : {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", "PREDICTOR=2"})
    options = CSLAddString(options, option);
  GDALDatasetH dataset = GDALCreate(driver, BandPath(folder, band).c_str(), kWidth, kHeight, 1, GDT_UInt16, options);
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
      for (int x = 0; x < kWidth; ++x) rows[static_cast<std::size_t>(r) * kWidth + x] = Sample(band, x, top + r);
    if (GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, top, kWidth, count, rows.data(), kWidth, count,
                     GDT_UInt16, 0, 0) != CE_None)
      std::abort();
  }
  GDALClose(dataset);
}

// The scene's folder, made on first use and removed at exit.
class LandsatScene {
 public:
  static const LandsatScene& Get() {
    static const LandsatScene scene;
    return scene;
  }
  const std::filesystem::path& Folder() const { return folder_; }
  std::string Metadata() const { return (folder_ / (std::string(kProduct) + "_MTL.txt")).string(); }

 private:
  LandsatScene() : folder_(std::filesystem::temp_directory_path() / ("zandrel-bench-landsat-" + std::to_string(::getpid()))) {
    GDALAllRegister();
    std::filesystem::create_directories(folder_);
    const auto start = std::chrono::steady_clock::now();
    {
      std::vector<std::jthread> writers;
      for (int band : kBands) writers.emplace_back([this, band] { WriteBand(folder_, band); });
    }
    std::ofstream metadata(Metadata());
    metadata << "GROUP = LANDSAT_METADATA_FILE\n  GROUP = PRODUCT_CONTENTS\n";
    for (int band : kBands)
      metadata << "    FILE_NAME_BAND_" << band << " = \"" << kProduct << "_B" << band << ".TIF\"\n";
    metadata << "  END_GROUP = PRODUCT_CONTENTS\n  GROUP = IMAGE_ATTRIBUTES\n    SPACECRAFT_ID = \"LANDSAT_8\"\n"
             << "    SENSOR_ID = \"OLI_TIRS\"\n  END_GROUP = IMAGE_ATTRIBUTES\nEND_GROUP = LANDSAT_METADATA_FILE\nEND\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "made the Landsat 8 scene (7 x %d x %d UInt16) in %s in %.1f s\n", kWidth, kHeight,
                 folder_.c_str(), seconds);
  }
  ~LandsatScene() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
};

void BM_LoadLandsatScene(benchmark::State& state) {
  const LandsatScene& scene = LandsatScene::Get();
  SceneRequest request;
  request.files = {scene.Metadata()};
  for (auto _ : state) {
    SceneLoadResult result = LoadScene(request);
    if (!result) {
      state.SkipWithError(SceneLoadMessage(result.Error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result.Scene().planes.get());
  }
}
BENCHMARK(BM_LoadLandsatScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GdalTranslateSevenBands(benchmark::State& state) {
  const LandsatScene& scene = LandsatScene::Get();
  const std::filesystem::path output = scene.Folder() / "translated.tif";
  for (auto _ : state) {
    for (int band : kBands) {
      const std::string command = "gdal_translate -q -outsize 2048 2048 -r average '" + BandPath(scene.Folder(), band) +
                                  "' '" + output.string() + "'";
      if (std::system(command.c_str()) != 0) {
        state.SkipWithError("gdal_translate failed");
        return;
      }
    }
  }
}
BENCHMARK(BM_GdalTranslateSevenBands)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
