// A spectral index of a loaded scene: a named index (kernels/spectral_index.h) resolved to the
// scene's bands through the sensor table, or a free expression over its band names
// (kernels/band_expression.h), computed from physical values (scene/band_calibration.h).
//
// The index is computed per source pixel, in double, on the grid of the finest band it reads,
// over the window the planes hold; a coarser band gives each pixel the value of its pixel under
// that pixel's centre. A pixel has no value where a band it reads is nodata or fill (or off its
// grid), where the mask leaves it out (its quality pixel carries a flag of the mask), and where
// the result is not a finite number. The plane takes it by the load's rule
// (kernels/plane_footprints.h): when reducing, GDAL's average, the weighted mean of the valid
// values under a sample, each pixel weighing the part of it the sample's footprint covers along
// each axis; when enlarging, the value of the pixel under the sample's centre. A sample without
// a valid pixel has no value. The plane shows the values on the request's fixed
// scale (kernels/spectral_index.h's IndexGrey), 0 where there is none.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kernels/spectral_index.h"
#include "scene/scene_import.h"
#include "scene/scene_request.h"

namespace zandrel {

// The values that grey 0 and grey 255 stand for.
struct IndexScale {
  double low = -1;
  double high = 1;
  friend bool operator==(const IndexScale&, const IndexScale&) = default;
};
// The named index (kernels/spectral_index.h's table) of a name in any case; nothing for another.
const NamedIndex* FindNamedIndex(std::string_view name);

// LOW,HIGH: two numbers, LOW below HIGH; false with the reason.
bool ParseIndexScale(std::string_view text, IndexScale& scale, std::string& error);
std::string IndexScaleText(const IndexScale& scale);

struct IndexRequest {
  SceneRequest scene;  // the load of the planes, its window the one they hold
  std::string expression;  // an index's name, or an expression over the scene's band names
  IndexScale scale;
  std::optional<std::uint8_t> maskFlags;  // the mask's flags while the scene is masked
};

// What stays of a computed index for the readout and the export.
class SpectralIndexSource {
 public:
  virtual ~SpectralIndexSource() = default;
  // The index at the source pixel under a place given in the pixels of the load's finest band
  // (fractional: a plane sample's centre); nothing where it has no value.
  virtual std::optional<double> ValueAt(double fineX, double fineY) = 0;
  // A single-band Float32 GeoTIFF of the index on its grid over the window (every pixel whose
  // centre lies in it), georeferenced as that grid, nodata kIndexNoData where a pixel has no
  // value. False with the reason.
  virtual bool WriteGeoTiff(const std::string& path, std::string& error) = 0;
};

// The nodata value of an exported index.
inline constexpr float kIndexNoData = -9999.0f;

struct IndexResult {
  std::vector<std::uint8_t> plane;    // kPlaneSamples greys on the fixed scale
  std::vector<std::uint8_t> noValue;  // 1 where a sample has no value
  std::string formula;                // as computed: "(B5 - B4) / (B5 + B4)"
  std::shared_ptr<SpectralIndexSource> source;
};

// The index, or why it cannot be computed (file: the scene's first file). progress, where given,
// reports and cancels as a load's does (one plane).
std::variant<IndexResult, SceneLoadError> ComputeSpectralIndex(const IndexRequest& request,
                                                               SceneLoadProgress* progress = nullptr);

}  // namespace zandrel
