// The scene import's calls as the table of scene/scene_backend.h holds them; each is the public
// call of the same name (scene_import.h, scene_description.h, geotiff_writer.h).
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "scene/scene_backend.h"

namespace zandrel::gdal {

SceneLoadResult LoadScene(const SceneRequest& request, SceneLoadProgress* progress);
bool OpensAsSceneRaster(const std::string& path);
std::variant<SceneDescription, SceneLoadError> DescribeScene(const std::vector<std::string>& files);
bool WriteGeoTiffPlane(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                       const std::string& path, std::string& error);
std::vector<SceneFileType> SceneFileTypes();

std::variant<IndexResult, SceneLoadError> ComputeSpectralIndex(const IndexRequest& request, SceneLoadProgress* progress);

// The table of these calls.
const SceneBackend& Backend();

}  // namespace zandrel::gdal
