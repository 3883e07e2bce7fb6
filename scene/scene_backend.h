// The scene import's way in: one table of functions, filled by the import (scene/gdal/), which
// the program takes from a module of its own, zandrel-gdal.so, loaded on the first call that
// needs it. A session that reads no scene thus never maps GDAL and the hundred libraries it
// brings. The public calls (LoadScene, OpensAsSceneRaster, DescribeScene, WriteGeoTiffPlane,
// ComputeSpectralIndex, SceneFileTypes) go through the table; programs that link the import in
// (tests, benchmarks, fuzz targets) hand their table over instead, and no module is looked for.
//
// Adding an entry: append a pointer at the end of SceneBackend (never in the middle: the size
// says how far a table goes), fill it in scene/gdal/backend_table.cpp, and forward the public
// call in scene/scene_backend.cpp. The module and the program must come from the same build:
// the table carries kSceneBackendBuild, and a module of another build is refused.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "scene/geotiff_writer.h"
#include "scene/scene_description.h"
#include "scene/scene_import.h"
#include "scene/spectral_index_source.h"

namespace zandrel {

struct SceneBackend {
  std::uint32_t size = sizeof(SceneBackend);  // how far the table goes
  const char* build = nullptr;                // kSceneBackendBuild of the import's build
  SceneLoadResult (*loadScene)(const SceneRequest& request, SceneLoadProgress* progress) = nullptr;
  bool (*opensAsSceneRaster)(const std::string& path) = nullptr;
  std::variant<SceneDescription, SceneLoadError> (*describeScene)(const std::vector<std::string>& files) = nullptr;
  bool (*writeGeoTiffPlane)(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                            const std::string& path, std::string& error) = nullptr;
  std::variant<IndexResult, SceneLoadError> (*computeSpectralIndex)(const IndexRequest& request,
                                                                    SceneLoadProgress* progress) = nullptr;
  std::vector<SceneFileType> (*sceneFileTypes)() = nullptr;
};

// The program's version, the compiler that built it and whether with AddressSanitizer: the table's types (std::string,
// std::vector, std::variant) cross the boundary as they are, so both sides must agree on them.
#ifndef ZANDREL_VERSION
#error "ZANDREL_VERSION must be defined"
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_BACKEND_SANITIZED " with AddressSanitizer"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_BACKEND_SANITIZED " with AddressSanitizer"
#endif
#endif
#ifndef ZANDREL_BACKEND_SANITIZED
#define ZANDREL_BACKEND_SANITIZED ""
#endif
inline constexpr const char* kSceneBackendBuild = "zandrel " ZANDREL_VERSION " " __VERSION__ ZANDREL_BACKEND_SANITIZED;

// The module's file name, and the C symbol it exports: const SceneBackend* zandrel_scene_backend().
inline constexpr const char* kSceneModuleName = "zandrel-gdal.so";
inline constexpr const char* kSceneBackendSymbol = "zandrel_scene_backend";

// The table: the linked one, or the module's, loaded on the first call (from any thread). Nothing,
// with the reason a scene message gives, when the module is missing, cannot be loaded or is of
// another build.
const SceneBackend* SceneBackendTable(std::string& reason);

// For a program that links the import in: its table, used instead of the module. Called before
// the first scene call (a static initializer of the linked import does it).
void UseLinkedSceneBackend(const SceneBackend& table);

// Where the module is looked for, in this order: beside the executable (the build tree), then in
// the install tree's folder for it, relative to the executable's folder.
std::vector<std::string> SceneModuleCandidates();

}  // namespace zandrel
