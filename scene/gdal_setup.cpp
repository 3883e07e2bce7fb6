#include "scene/gdal_setup.h"

#include <cpl_conv.h>
#include <gdal.h>

#include <cstdint>
#include <mutex>

namespace zandrel {
namespace {

// Each sample is read once, so the cache need only hold the blocks that a resampling chunk
// spans: a row of tiles of each of the seven bands read at once (7 x 15 tiles of 512 x 512
// UInt16 for a Landsat band is 55 MB). With GDAL's default (5 % of the memory, 1.2 GB on a
// 24 GB machine) a full Landsat load took 1.1 GB; with this, 0.6 GB in the same time.
constexpr std::int64_t kBlockCacheBytes = std::int64_t{256} << 20;

}  // namespace

void StartGdal() {
  static std::once_flag started;
  std::call_once(started, [] {
    GDALAllRegister();
    // The user's GDAL_CACHEMAX, when set, stands.
    if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr) GDALSetCacheMax64(kBlockCacheBytes);
  });
}

}  // namespace zandrel
