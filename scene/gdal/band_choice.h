// Which source band fills which plane: the request's list, or the source's defaults (a source of
// exactly seven bands, or the defaults of a known sensor), resolved to a file and a band in it.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "kernels/plane.h"
#include "scene/gdal/safe_open.h"
#include "scene/scene_import.h"
#include "scene/scene_request.h"
#include "scene/sensors.h"

namespace zandrel::gdal {

// One plane's source: a band of a file, opened under the rule of the file the user chose.
struct SourceBand {
  ChosenFile chosen;  // the file the user chose: the raster itself, or the metadata file
  std::string named;  // the file it names (a metadata file's band file); empty: the raster itself
  int band = 1;       // 1-based in the file
  bool zeroIsFill = false;
  const Sensor* sensor = nullptr;
  std::string bandName;  // the sensor's name of the band, where known
  // The file as messages name it.
  const std::string& File() const { return named.empty() ? chosen.path : named; }
};

// The chosen sources, plane by plane (nothing for a black plane), and the first file's name.
struct SourceChoice {
  std::array<std::optional<SourceBand>, kBandCount> planes;
  std::string fileName;
  std::string summary;  // where the defaults filled the planes otherwise than one band each
};

// Nothing when every plane's source is found; the reason otherwise.
std::optional<SceneLoadError> ChooseSceneBands(const SceneRequest& request, SourceChoice& choice);

}  // namespace zandrel::gdal
