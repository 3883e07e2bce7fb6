/*
 * Tells by its extension alone whether a path names a GeoTIFF.
 */
#include "platform/letter_case.h"
#include "scene/geotiff_writer.h"

namespace zandrel {

bool IsGeoTiffName(const std::string& path) {
  return HasExtension(path, ".tif") || HasExtension(path, ".tiff");
}

}  // namespace zandrel
