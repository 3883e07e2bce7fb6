// GDAL's one-time set-up for the scene files: its drivers, and a block cache sized for reading
// a scene once rather than GDAL's default of a twentieth of the memory.
#pragma once

namespace zandrel {

// Safe to call from any thread, any number of times.
void StartGdal();

}  // namespace zandrel
