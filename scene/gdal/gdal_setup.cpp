#include "scene/gdal/gdal_setup.h"

#include <cpl_conv.h>
#include <cpl_http.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "scene/gdal/scene_file_system.h"

namespace zandrel::gdal {
namespace {

// Each sample is read once, so the cache need only hold the blocks that a resampling chunk
// spans: a row of tiles of each of the seven bands read at once (7 x 15 tiles of 512 x 512
// UInt16 for a Landsat band is 55 MB). With GDAL's default (5 % of the memory, 1.2 GB on a
// 24 GB machine) a full Landsat load took 1.1 GB; with 256 MB, 0.6 GB in the same time; sized
// to the load (load_plan.h: 108 MB for the benchmark's scene of 256 x 256 tiles), 0.3 GB.
constexpr std::int64_t kBlockCacheBytes = std::int64_t{256} << 20;
constexpr std::int64_t kLeastBlockCacheBytes = std::int64_t{16} << 20;

// GeoTIFF and COG, VRT (checked before GDAL reads it), ENVI and EHdr, ERDAS Imagine, JPEG 2000,
// PNG and JPEG: files on a disk, none of which names another file beyond its side files.
const std::vector<std::string> kAllowedDrivers = {"GTiff", "VRT", "ENVI", "EHdr", "HFA", "JP2OpenJPEG", "PNG", "JPEG"};

// Settings that hold whatever the user's environment says.
constexpr const char* kSafeSettings[][2] = {
    // A raster's side files are the ones the caller lists; for a file that a VRT names, none.
    {"GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR"},
    {"GDAL_VRT_ENABLE_PYTHON", "NO"},
    {"VRT_ALLOW_MEM_DRIVER", "NO"},
    // /vsicurl/ may open only this name, which names nothing.
    {"CPL_VSIL_CURL_ALLOWED_FILENAME", "/zandrel-reads-no-network"},
    // A JPEG cut short or corrupt fails its read, instead of reading on as grey with a warning.
    {"GDAL_ERROR_ON_LIBJPEG_WARNING", "TRUE"},
};

// Every HTTP request GDAL would make fails at once.
CPLHTTPResult* RefuseHttp(const char* url, CSLConstList, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc, void*, void*) {
  CPLHTTPResult* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
  result->nStatus = 1;
  result->pszErrBuf = CPLStrdup((std::string("a scene may not reach the network: ") + (url != nullptr ? url : "")).c_str());
  return result;
}

std::mutex g_drivers;

void KeepOnlyAllowedDrivers() {
  const std::lock_guard lock(g_drivers);
  for (int i = GDALGetDriverCount() - 1; i >= 0; --i) {
    GDALDriverH driver = GDALGetDriver(i);
    const std::string name = GDALGetDriverShortName(driver);
    if (std::find(kAllowedDrivers.begin(), kAllowedDrivers.end(), name) != kAllowedDrivers.end()) continue;
    GDALDeregisterDriver(driver);
    GDALDestroyDriver(driver);
  }
}

}  // namespace

const std::vector<std::string>& AllowedDrivers() { return kAllowedDrivers; }

void SizeBlockCache(std::int64_t bytes) {
  if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) != nullptr) return;
  GDALSetCacheMax64(std::clamp(bytes, kLeastBlockCacheBytes, kBlockCacheBytes));
}

void StartGdal() {
  static std::once_flag started;
  std::call_once(started, [] {
    for (const auto& [key, value] : kSafeSettings) CPLSetConfigOption(key, value);
    CPLHTTPSetFetchCallback(RefuseHttp, nullptr);
    OSRSetPROJEnableNetwork(FALSE);
    GDALAllRegister();
    InstallSceneFileSystem();
    // The user's GDAL_CACHEMAX, when set, stands.
    if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr) GDALSetCacheMax64(kBlockCacheBytes);
  });
  KeepOnlyAllowedDrivers();
}

}  // namespace zandrel::gdal
