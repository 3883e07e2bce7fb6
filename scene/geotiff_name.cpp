/*
 * Judges a file name by its ending alone, on a lowercased copy, so "Plane.TIF" counts and the file
 * need not exist.
 */
#include <algorithm>
#include <cctype>

#include "scene/geotiff_writer.h"

namespace zandrel {

bool IsGeoTiffName(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.ends_with(".tif") || lower.ends_with(".tiff");
}

}  // namespace zandrel
