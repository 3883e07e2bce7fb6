/*
 * Gathers the scene functions and the build value into one table, filled on the first call of
 * Backend and handed out by reference from then on.
 */
#include "scene/gdal/import_entries.h"

namespace zandrel::gdal {

const SceneBackend& Backend() {
  static const SceneBackend table = [] {
    SceneBackend filled;
    filled.build = kSceneBackendBuild;
    filled.loadScene = LoadScene;
    filled.opensAsSceneRaster = OpensAsSceneRaster;
    filled.describeScene = DescribeScene;
    filled.writeGeoTiffPlane = WriteGeoTiffPlane;
    filled.computeSpectralIndex = ComputeSpectralIndex;
    filled.sceneFileTypes = SceneFileTypes;
    return filled;
  }();
  return table;
}

}  // namespace zandrel::gdal
