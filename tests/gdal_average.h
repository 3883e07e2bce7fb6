// GDAL's own resampling of a grid of values onto the plane, the reference of the program's
// reductions: the values written into a MEM dataset, nodata where a value has none, and read
// back by RasterIOEx over a window onto 2048 x 2048 samples, as the load reads a band.
#pragma once
#include <gdal.h>

#include <vector>

namespace zandrel::testing {

// The nodata value the reference writes where a value has none.
inline constexpr double kReferenceNoData = -9999;

// A window of the values' grid, in its pixels: whole pixels, or fractions of them (then read as
// GDAL's floating-point window).
struct ValueWindow {
  double x = 0, y = 0, width = 0, height = 0;
};

// values: width x height, row by row, not a number where a pixel has no value; stored as `type`
// (GDT_Float64 or GDT_Float32). Gives the 2048 x 2048 samples GDAL resamples the window to, by
// `resampling`, not a number where GDAL gives nodata.
std::vector<double> GdalPlaneOf(const std::vector<double>& values, int width, int height, const ValueWindow& window,
                                GDALRIOResampleAlg resampling, GDALDataType type = GDT_Float64);

}  // namespace zandrel::testing
