// Small rasters made with GDAL for the scene tests, and the references the loaded planes are
// compared with: GDAL's own resampling of a window (as gdal_translate does it) and the
// percentile stretch written out plainly.
#pragma once
#include <gdal.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zandrel::testing {

inline constexpr int kUtm33North = 32633;
inline constexpr int kUtm34North = 32634;

struct RasterLayout {
  int width = 64;
  int height = 64;
  int bands = 1;
  GDALDataType type = GDT_Byte;
  std::optional<double> noData;
  // Origin 500000, 4000000 and 30 m pixels unless said otherwise; nothing for a raster without.
  std::optional<std::array<double, 6>> geoTransform = std::array<double, 6>{500000, 30, 0, 4000000, 0, -30};
  int epsg = kUtm33North;  // 0: no coordinate system
  // The sample of band b (1-based) at column x, row y.
  std::function<double(int b, int x, int y)> value = [](int, int, int) { return 0.0; };
  std::vector<std::string> creationOptions = {"COMPRESS=DEFLATE", "TILED=YES"};
};

// Writes a GeoTIFF (or, with format, another GDAL format that can create files).
void WriteRaster(const std::string& path, const RasterLayout& layout, const std::string& format = "GTiff");

// An ERDAS Imagine raster of one 64 x 64 Byte band, `value` everywhere, whose samples lie in the
// spill file that it names `spill` (as the .img gives it: relative to its folder, at least five
// characters). The spill file is written beside it under a name of its own, then the .img is made
// to name `spill` instead, which the caller puts in place (or not). Gives the .img's path; the
// written spill file's path in `written`.
std::string WriteImagineWithSpill(const std::string& folder, const std::string& spill, std::string* written = nullptr,
                                  int value = 40);

// A VRT that stacks the first band of each file, in order (gdalbuildvrt -separate).
void WriteSeparateVrt(const std::string& path, const std::vector<std::string>& files);

// A VRT of some bands of one file, in the order given, as `gdal_translate -of VRT -b 4 -b 3 -b 2`
// writes it: each band a source of the same file.
void WriteBandsVrt(const std::string& path, const std::string& source, const std::vector<int>& bands);

// A Landsat metadata file naming band files by their band suffix ("1", "6_VCID_1", "10").
struct LandsatProduct {
  std::string spacecraft = "LANDSAT_8";
  std::string sensor = "OLI_TIRS";
  std::string productId = "LC08_L1TP_190026_20230611_20230614_02_T1";
  std::vector<std::string> bandSuffixes;
};
// The band file of a suffix: PRODUCT_B<suffix>.TIF (PRODUCT_SR_B<suffix>.TIF, or the suffix ST_B10 itself,
// in a Level-2 product).
std::string LandsatBandFile(const LandsatProduct& product, const std::string& suffix);
// Writes PRODUCT_MTL.txt (or _MTL.json) into folder; gives its path.
std::string WriteLandsatMetadata(const std::string& folder, const LandsatProduct& product, bool json = false);

// GDAL's resampling of the window (x, y, size) of one band to 2048 x 2048, as
// `gdal_translate -b BAND -srcwin X Y SIZE SIZE -outsize 2048 2048 -r ALG -ot TYPE` gives it.
std::vector<double> TranslatedWindow(const std::string& path, int band, int x, int y, int size,
                                     const std::string& resampling, GDALDataType type);
// The same over a window of fractional pixels (-srcwin takes them), as a coarser band's part of a
// window is.
std::vector<double> TranslatedWindow(const std::string& path, int band, double x, double y, double width,
                                     double height, const std::string& resampling, GDALDataType type);

// The stretch of the samples to grey, written out plainly: a full sort of the valid samples,
// the nearest-rank percentiles, the linear map, rounding and clamping.
struct PlainValidity {
  std::optional<double> noData;
  bool zeroIsFill = false;
};
std::vector<std::uint8_t> PlainStretch(const std::vector<double>& samples, const PlainValidity& validity,
                                       double low = 0.1, double high = 99.9);
// Its two parts: the percentiles (nothing without a valid sample), and the map between two values.
std::optional<std::array<double, 2>> PlainRange(const std::vector<double>& samples, const PlainValidity& validity,
                                                double low = 0.1, double high = 99.9);
std::vector<std::uint8_t> PlainStretchBetween(const std::vector<double>& samples, const PlainValidity& validity,
                                              double lo, double hi);

// The 2048 x 2048 Byte samples of band 1 of a raster.
std::vector<std::uint8_t> ReadBytePlane(const std::string& path);

}  // namespace zandrel::testing
