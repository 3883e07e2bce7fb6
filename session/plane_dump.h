// A session script's `dump`: a plane written as raw samples, binary PGM (.pgm) or a Byte
// GeoTIFF (.tif, .tiff) that carries the scene's georeferencing while the planes hold one.
#pragma once
#include <cstdint>
#include <string>

namespace zandrel {

class CZandrelDoc;

// False when the file cannot be written.
bool DumpPlane(const CZandrelDoc& document, const std::uint8_t* plane, const std::string& path);

}  // namespace zandrel
