// A plane as a single-band Byte GeoTIFF, with the scene's georeferencing when there is one.
#pragma once
#include <cstdint>
#include <string>

#include "scene/scene_georeference.h"

namespace zandrel {

// Whether a dump goes to a GeoTIFF: the name ends in .tif or .tiff, in any case.
bool IsGeoTiffName(const std::string& path);

// Writes side x side samples, deflate-compressed, to a temporary name beside path that is
// renamed to path once complete, so a failure never leaves half a file. Without a
// georeference the file has none. False with the reason.
bool WriteGeoTiffPlane(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                       const std::string& path, std::string& error);

}  // namespace zandrel
