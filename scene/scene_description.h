// What a scene's files hold, before it is loaded: every source band with its name, file, type,
// resolution and, for a known sensor, wavelengths; and the choices a load would make by default.
// The window's band dialog lists it.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scene/scene_import.h"
#include "scene/scene_request.h"

namespace zandrel {

struct SourceBandDescription {
  int number = 0;        // 1-based over the files in order, as a band list counts them
  std::string name;      // the sensor's band name ("B4"), GDAL's description, or empty
  std::string file;      // the file's name without its folder
  std::string type;      // GDAL's name of the sample type: "Byte", "UInt16"
  double resolution = 0;  // the pixel width in the source's units; 0 without a geotransform
  std::string unit;       // "m", "deg" or empty
  double lowMicrometres = 0, highMicrometres = 0;  // both 0 where unknown
};

struct SceneDescription {
  std::string sensor;  // "Landsat 8-9 OLI/TIRS"; empty for an unknown source
  std::vector<SourceBandDescription> bands;
  // The seven entries a load takes by default, as a band list writes them ("B4", "3", "0").
  std::vector<std::string> defaultBands;
  SceneWindow defaultWindow;
};

// The description, or why the files cannot be loaded as they are.
std::variant<SceneDescription, SceneLoadError> DescribeScene(const std::vector<std::string>& files);

// One line of the band dialog's list: number, name, file, type, resolution, wavelengths; a band
// whose file could not be opened says "missing" in the place of its type.
std::string SourceBandLine(const SourceBandDescription& band);

}  // namespace zandrel
