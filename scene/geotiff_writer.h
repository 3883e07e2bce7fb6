// A plane as a single-band Byte GeoTIFF, with the scene's georeferencing when there is one.
#pragma once
#include <cstdint>
#include <string>

#include "scene/scene_georeference.h"

namespace zandrel {

// Whether a dump goes to a GeoTIFF: the name ends in .tif or .tiff, in any case.
bool IsGeoTiffName(const std::string& path);

// Writes side x side samples, deflate-compressed: the file is made in memory, then written whole
// or not at all, as every file of the program is (platform/atomic_file.h). Without a
// georeference the file has none. A pipe or a device cannot take a GeoTIFF, whose writer seeks.
// False with the reason.
bool WriteGeoTiffPlane(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                       const std::string& path, std::string& error);

}  // namespace zandrel
