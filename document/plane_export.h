// A plane written to a file: raw samples, binary PGM (.pgm) or a Byte GeoTIFF (.tif, .tiff) that
// carries the scene's georeferencing while the planes hold one. A session script's `dump` and
// the window's exports write through it.
#pragma once
#include <cstdint>
#include <string>

namespace zandrel {

class CZandrelDoc;

// False with the reason when the file cannot be written.
bool ExportPlane(const CZandrelDoc& document, const std::uint8_t* plane, const std::string& path, std::string& error);

}  // namespace zandrel
