// What a file that File Open is given may be instead of a raw band: a raster that GDAL reads,
// told by its first bytes (TIFF, JPEG 2000, PNG, JPEG, ERDAS Imagine, an ENVI header). A file of
// exactly one plane's size is a raw band whatever its bytes, as File Open has always read it.
#pragma once
#include <optional>
#include <string>

namespace zandrel {

// The kind of raster ("TIFF", "JPEG 2000", "PNG", "JPEG", "ERDAS Imagine", "ENVI header"), or
// nothing for a file that is none of these, cannot be read, or holds exactly 4,194,304 bytes.
std::optional<std::string> RasterKindOf(const std::string& path);

// The file a scene load takes for path: for an ENVI header, the data file it describes beside it
// (its name without ".hdr", or with a data file's extension); else path itself.
std::string SceneFileOf(const std::string& path);

}  // namespace zandrel
