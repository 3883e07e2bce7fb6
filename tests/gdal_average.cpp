/*
 * Runs a grid of doubles through GDAL's own resampling to get reference planes for tests. The
 * values go into a one-band in-memory dataset, a window of it is read back at plane size, and
 * missing values travel as a nodata number in between. A missing driver or a failed create, write
 * or read throws std::runtime_error.
 */
#include "tests/gdal_average.h"

#include <cmath>
#include <stdexcept>

#include "kernels/plane.h"

namespace zandrel::testing {

std::vector<double> GdalPlaneOf(const std::vector<double>& values, int width, int height, const ValueWindow& window,
                                GDALRIOResampleAlg resampling, GDALDataType type) {
  GDALAllRegister();
  GDALDriverH memory = GDALGetDriverByName("MEM");
  if (memory == nullptr) throw std::runtime_error("GDAL has no MEM driver");
  GDALDatasetH dataset = GDALCreate(memory, "", width, height, 1, type, nullptr);
  if (dataset == nullptr) throw std::runtime_error("GDAL could not make the MEM dataset");
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  // Must precede the read, so that resampling leaves these pixels out instead of averaging -9999
  // in.
  GDALSetRasterNoDataValue(band, kReferenceNoData);
  std::vector<double> stored(values);
  // Infinities count as missing too, not just NaN. The work is done on a copy because the caller's
  // values are const.
  for (double& v : stored)
    if (!std::isfinite(v)) v = kReferenceNoData;
  if (GDALRasterIO(band, GF_Write, 0, 0, width, height, stored.data(), width, height, GDT_Float64, 0, 0) != CE_None)
    throw std::runtime_error("GDAL could not write the values");
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = resampling;
  // Whole-pixel windows go through the integer arguments alone; one fractional edge or size
  // switches to the floating-point window.
  const bool whole = window.x == std::floor(window.x) && window.y == std::floor(window.y) &&
                     window.width == std::floor(window.width) && window.height == std::floor(window.height);
  extra.bFloatingPointWindowValidity = whole ? FALSE : TRUE;
  extra.dfXOff = window.x;
  extra.dfYOff = window.y;
  extra.dfXSize = window.width;
  extra.dfYSize = window.height;
  std::vector<double> plane(kPlaneSamples);
  // The integer window must enclose the fractional one: x = 1.5 with width 2.25 ends at 3.75, so
  // the read starts at 1 and spans 4 - 1 = 3 pixels.
  const int x = static_cast<int>(std::floor(window.x)), y = static_cast<int>(std::floor(window.y));
  const int across = static_cast<int>(std::ceil(window.x + window.width)) - x;
  const int down = static_cast<int>(std::ceil(window.y + window.height)) - y;
  if (GDALRasterIOEx(band, GF_Read, x, y, whole ? static_cast<int>(window.width) : across,
                     whole ? static_cast<int>(window.height) : down, plane.data(), kPlaneSide, kPlaneSide, GDT_Float64, 0,
                     0, &extra) != CE_None)
    throw std::runtime_error("GDAL could not resample the window");
  GDALClose(dataset);
  // Exact comparison works since -9999 is represented exactly in both Float32 and Float64.
  for (double& v : plane)
    if (v == kReferenceNoData) v = std::nan("");
  return plane;
}

}  // namespace zandrel::testing
