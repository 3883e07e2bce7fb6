// Which rule gives a band's physical values: its product's metadata (a Landsat MTL, a Sentinel-2
// MTD file) where it was read, else the file's own scale and offset where it carries them, in its
// own unit ("value" where it names none); nothing for a band of bare DN.
#pragma once
#include <gdal.h>

#include <optional>

#include "scene/band_calibration.h"
#include "scene/gdal/band_choice.h"

namespace zandrel::gdal {

std::optional<BandCalibration> PhysicalRule(const SourceBand& source, GDALRasterBandH band);

}  // namespace zandrel::gdal
