// GDAL's one-time set-up for reading scenes safely: only the drivers of the allowed list stay
// registered, nothing reaches the network, nothing is looked for beside a raster unless the
// caller names it, and the block cache is sized for reading a scene once rather than GDAL's
// default of a twentieth of the memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zandrel::gdal {

// Safe to call from any thread, any number of times. Each call also takes out again any driver
// that something registered since (GDALAllRegister registers them all).
void StartGdal();

// Sets the block cache for a load that needs `bytes` of it (load_plan.h), within GDAL's bounds
// for a scene: a user's GDAL_CACHEMAX stands.
void SizeBlockCache(std::int64_t bytes);

// The drivers a scene may be read with.
const std::vector<std::string>& AllowedDrivers();

}  // namespace zandrel::gdal
