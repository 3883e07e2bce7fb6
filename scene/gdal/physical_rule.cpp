/*
 * Takes the calibration that came with the source when there is one, else makes a linear rule of
 * the scale and offset GDAL reports for the band.
 */
#include "scene/gdal/physical_rule.h"

#include <cmath>

#include "platform/control_characters.h"

namespace zandrel::gdal {

std::optional<BandCalibration> PhysicalRule(const SourceBand& source, GDALRasterBandH band) {
  if (source.calibration) return source.calibration;
  if (band == nullptr) return std::nullopt;
  int hasScale = 0, hasOffset = 0;
  const double scale = GDALGetRasterScale(band, &hasScale);
  const double offset = GDALGetRasterOffset(band, &hasOffset);
  // One of the two is enough: a file with a scale of 0.1 and no offset gets 0.1 and 0.0.
  if (!hasScale && !hasOffset) return std::nullopt;
  if (!std::isfinite(scale) || !std::isfinite(offset)) return std::nullopt;
  const char* unit = GDALGetRasterUnitType(band);
  return BandCalibration::Linear(hasScale ? scale : 1.0, hasOffset ? offset : 0.0,
                                 unit != nullptr && *unit != '\0' ? EscapeControlCharacters(unit) : "value");
}

}  // namespace zandrel::gdal
