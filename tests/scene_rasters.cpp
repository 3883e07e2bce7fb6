/*
 * Builds small rasters, VRTs and Landsat metadata on disk through GDAL's C API, and computes
 * reference planes in the slowest, most direct way so that loaded planes can be compared with
 * them. Each function that opens or creates a raster registers GDAL's drivers itself, so callers
 * need no setup and can call in whatever order they like. Failures of GDAL calls whose result is
 * tested surface as std::runtime_error, which ends the calling test with a reason. The reference
 * path runs from TranslatedWindow, which resamples a window to doubles, into PlainStretch, which
 * finds a range with PlainRange and maps to grey with PlainStretchBetween; both judge samples by
 * PlainValid.
 */
#include "tests/scene_rasters.h"

#include <cpl_string.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zandrel::testing {
namespace {

// Sets both the -outsize of a translated window and the buffers it is read into, so the read is
// one to one and GDAL resamples only once.
constexpr int kSide = 2048;

// Copies the items into a GDAL string list that the caller must free with CSLDestroy. An empty
// vector gives a null list, which GDAL takes as no options. CSLAddString may move the list as it
// grows, so its result has to be kept on each turn.
char** StringList(const std::vector<std::string>& items) {
  char** list = nullptr;
  for (const std::string& item : items) list = CSLAddString(list, item.c_str());
  return list;
}

// The text is copied into a std::string before GDAL's own buffer is freed.
std::string WktOf(int epsg) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  if (OSRImportFromEPSG(srs, epsg) != OGRERR_NONE) throw std::runtime_error("unknown EPSG code");
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  std::string text = wkt;
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  return text;
}

std::string ProductPrefix(const LandsatProduct& product) { return product.productId + "_"; }

}  // namespace

// Samples go in as doubles, one row at a time, and GDAL converts them to the layout's type: for
// integer types it rounds and clamps, so 300 written to a Byte band is stored as 255.
void WriteRaster(const std::string& path, const RasterLayout& layout, const std::string& format) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName(format.c_str());
  if (driver == nullptr) throw std::runtime_error("no GDAL driver " + format);
  // The layout's creation options are written for GeoTIFF; another driver gets none of them.
  char** options = StringList(format == "GTiff" ? layout.creationOptions : std::vector<std::string>{});
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), layout.width, layout.height, layout.bands, layout.type, options);
  CSLDestroy(options);
  if (dataset == nullptr) throw std::runtime_error("cannot create " + path + ": " + CPLGetLastErrorMsg());
  if (layout.geoTransform) {
    std::array<double, 6> transform = *layout.geoTransform;
    GDALSetGeoTransform(dataset, transform.data());
  }
  if (layout.epsg != 0) GDALSetProjection(dataset, WktOf(layout.epsg).c_str());
  std::vector<double> row(static_cast<std::size_t>(layout.width));
  for (int b = 1; b <= layout.bands; ++b) {
    GDALRasterBandH band = GDALGetRasterBand(dataset, b);
    if (layout.noData) GDALSetRasterNoDataValue(band, *layout.noData);
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) row[x] = layout.value(b, x, y);
      if (GDALRasterIO(band, GF_Write, 0, y, layout.width, 1, row.data(), layout.width, 1, GDT_Float64, 0, 0) != CE_None)
        throw std::runtime_error("cannot write " + path);
    }
  }
  // Closing flushes what GDAL still holds in its cache, so the file is complete only after this.
  GDALClose(dataset);
}

std::string WriteImagineWithSpill(const std::string& folder, const std::string& spill, std::string* written, int value) {
  // Four characters go to ".ige" and at least one must be left for the base name. "beside.ige" has
  // ten, so the raster is first written as six times "i", with the spill file "iiiiii.ige".
  if (spill.size() < 5) throw std::runtime_error("a spill name of five characters or more");
  GDALAllRegister();
  // Named so that its spill file's name is as long as the one it is to name.
  const std::string base = (std::filesystem::path(folder) / std::string(spill.size() - 4, 'i')).string();
  GDALDriverH driver = GDALGetDriverByName("HFA");
  char** options = StringList({"USE_SPILL=YES"});
  GDALDatasetH dataset = GDALCreate(driver, (base + ".img").c_str(), 64, 64, 1, GDT_Byte, options);
  CSLDestroy(options);
  if (dataset == nullptr) throw std::runtime_error("cannot create " + base + ".img");
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  std::vector<std::uint8_t> samples(64 * 64, static_cast<std::uint8_t>(value));
  if (GDALRasterIO(band, GF_Write, 0, 0, 64, 64, samples.data(), 64, 64, GDT_Byte, 0, 0) != CE_None)
    throw std::runtime_error("cannot write " + base + ".img");
  GDALClose(dataset);
  std::filesystem::remove(base + ".img.aux.xml");
  std::string bytes;
  {
    // The inner scope closes the input before the same path is truncated and rewritten below.
    std::ifstream in(base + ".img", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The search is for the bare file name, without the folder.
  const std::string own = std::filesystem::path(base + ".ige").filename().string();
  std::size_t replaced = 0;
  // Both names have the same length, so each replacement leaves every other byte of the .img at
  // its offset and the positions stored in it stay right. The search resumes after the inserted
  // name, so it cannot match inside its own replacement.
  for (std::size_t at = bytes.find(own); at != std::string::npos; at = bytes.find(own, at + spill.size()), ++replaced)
    bytes.replace(at, own.size(), spill);
  // Without a replacement the raster would still name its real spill file, and a test built on it
  // would pass or fail for the wrong reason.
  if (replaced == 0) throw std::runtime_error("the .img does not name its spill file");
  std::ofstream(base + ".img", std::ios::binary | std::ios::trunc) << bytes;
  if (written != nullptr) *written = base + ".ige";
  return base + ".img";
}

void WriteSeparateVrt(const std::string& path, const std::vector<std::string>& files) {
  GDALAllRegister();
  char** arguments = StringList({"-separate"});
  GDALBuildVRTOptions* options = GDALBuildVRTOptionsNew(arguments, nullptr);
  CSLDestroy(arguments);
  std::vector<const char*> names;
  // These pointers borrow from the caller's strings, which outlive the call.
  for (const std::string& file : files) names.push_back(file.c_str());
  GDALDatasetH vrt = GDALBuildVRT(path.c_str(), static_cast<int>(names.size()), nullptr, names.data(), options, nullptr);
  GDALBuildVRTOptionsFree(options);
  if (vrt == nullptr) throw std::runtime_error("cannot build " + path);
  // The VRT's XML is written out to the path at the latest when the dataset is closed.
  GDALClose(vrt);
}

void WriteBandsVrt(const std::string& path, const std::string& source, const std::vector<int>& bands) {
  GDALAllRegister();
  GDALDatasetH opened = GDALOpen(source.c_str(), GA_ReadOnly);
  if (opened == nullptr) throw std::runtime_error("cannot open " + source);
  std::vector<std::string> words = {"-of", "VRT"};
  // Bands {4, 3, 2} become "-b 4 -b 3 -b 2", and the output bands follow that order.
  for (int band : bands) words.insert(words.end(), {"-b", std::to_string(band)});
  char** arguments = StringList(words);
  GDALTranslateOptions* options = GDALTranslateOptionsNew(arguments, nullptr);
  CSLDestroy(arguments);
  GDALDatasetH vrt = GDALTranslate(path.c_str(), opened, options, nullptr);
  GDALTranslateOptionsFree(options);
  if (vrt == nullptr) throw std::runtime_error("gdal_translate failed on " + source);
  // The VRT refers to the opened source, so it is closed first.
  GDALClose(vrt);
  GDALClose(opened);
}

std::string LandsatBandFile(const LandsatProduct& product, const std::string& suffix) {
  // Level-2 products name the surface reflectance bands SR_B<N> and the temperature band ST_B10.
  if (product.productId.find("_L2SP_") != std::string::npos)
    return ProductPrefix(product) + (suffix.starts_with("ST_") ? suffix : "SR_B" + suffix) + ".TIF";
  // Suffix "6_VCID_1" gives PRODUCT_B6_VCID_1.TIF.
  return ProductPrefix(product) + "B" + suffix + ".TIF";
}

// Writes the metadata alone: the band files and the QA_PIXEL file it names are not created here.
// Both formats carry the same entries, and band names come from LandsatBandFile, so a raster
// written under that name is the one the metadata points to.
std::string WriteLandsatMetadata(const std::string& folder, const LandsatProduct& product, bool json) {
  const std::string path =
      (std::filesystem::path(folder) / (ProductPrefix(product) + (json ? "MTL.json" : "MTL.txt"))).string();
  std::ofstream out(path);
  if (json) {
    // No comma ends this entry; each later one brings its own in front, so the JSON stays valid
    // even with no band suffixes.
    out << "{\n  \"LANDSAT_METADATA_FILE\": {\n    \"PRODUCT_CONTENTS\": {\n      \"COLLECTION_NUMBER\": \"02\"";
    for (const std::string& suffix : product.bandSuffixes)
      out << ",\n      \"FILE_NAME_BAND_" << suffix << "\": \"" << LandsatBandFile(product, suffix) << "\"";
    out << ",\n      \"FILE_NAME_QUALITY_L1_PIXEL\": \"" << ProductPrefix(product) << "QA_PIXEL.TIF\"\n    },\n"
        << "    \"IMAGE_ATTRIBUTES\": {\n      \"SPACECRAFT_ID\": \"" << product.spacecraft << "\",\n"
        << "      \"SENSOR_ID\": \"" << product.sensor << "\",\n      \"WRS_PATH\": 190\n    }\n  }\n}\n";
  } else {
    out << "GROUP = LANDSAT_METADATA_FILE\n  GROUP = PRODUCT_CONTENTS\n    COLLECTION_NUMBER = 02\n";
    for (const std::string& suffix : product.bandSuffixes)
      out << "    FILE_NAME_BAND_" << suffix << " = \"" << LandsatBandFile(product, suffix) << "\"\n";
    out << "    FILE_NAME_QUALITY_L1_PIXEL = \"" << ProductPrefix(product) << "QA_PIXEL.TIF\"\n"
        << "  END_GROUP = PRODUCT_CONTENTS\n  GROUP = IMAGE_ATTRIBUTES\n    SPACECRAFT_ID = \"" << product.spacecraft
        << "\"\n    SENSOR_ID = \"" << product.sensor << "\"\n    WRS_PATH = 190\n  END_GROUP = IMAGE_ATTRIBUTES\n"
        << "END_GROUP = LANDSAT_METADATA_FILE\nEND\n";
  }
  return path;
}

// Whole numbers print without a decimal point under the format used by the fractional overload, so
// 2531 reaches GDAL as "2531".
std::vector<double> TranslatedWindow(const std::string& path, int band, int x, int y, int size,
                                     const std::string& resampling, GDALDataType type) {
  return TranslatedWindow(path, band, static_cast<double>(x), static_cast<double>(y), static_cast<double>(size),
                          static_cast<double>(size), resampling, type);
}

std::vector<double> TranslatedWindow(const std::string& path, int band, double x, double y, double width,
                                     double height, const std::string& resampling, GDALDataType type) {
  GDALAllRegister();
  GDALDatasetH source = GDALOpen(path.c_str(), GA_ReadOnly);
  if (source == nullptr) throw std::runtime_error("cannot open " + path);
  // Seventeen significant digits bring a double back exactly. std::to_string would keep six
  // decimals and could shift a fractional window slightly, which would change the resampled
  // samples.
  const auto text = [](double value) {
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", value);
    return std::string(number);
  };
  char** arguments = StringList({"-of", "MEM", "-b", std::to_string(band), "-srcwin", text(x),
                                 text(y), text(width), text(height), "-outsize", std::to_string(kSide),
                                 std::to_string(kSide), "-r", resampling, "-ot", GDALGetDataTypeName(type)});
  GDALTranslateOptions* options = GDALTranslateOptionsNew(arguments, nullptr);
  CSLDestroy(arguments);
  GDALDatasetH translated = GDALTranslate("", source, options, nullptr);
  GDALTranslateOptionsFree(options);
  if (translated == nullptr) throw std::runtime_error("gdal_translate failed on " + path);
  std::vector<double> samples(static_cast<std::size_t>(kSide) * kSide);
  // The translated dataset holds just the chosen band, so it is band 1 here whatever number was
  // asked for. The samples already have the requested type's rounding and range; reading them as
  // doubles changes nothing more.
  if (GDALRasterIO(GDALGetRasterBand(translated, 1), GF_Read, 0, 0, kSide, kSide, samples.data(), kSide, kSide,
                   GDT_Float64, 0, 0) != CE_None)
    throw std::runtime_error("cannot read the translated window");
  GDALClose(translated);
  GDALClose(source);
  return samples;
}

namespace {

// NaN and infinities are out before the nodata comparison, so a NaN nodata value, which equals
// nothing, needs no case of its own. The nodata and zero rules can both apply to one band.
bool PlainValid(double v, const PlainValidity& validity) {
  if (std::isnan(v) || std::isinf(v)) return false;
  if (validity.noData && v == *validity.noData) return false;
  return !(validity.zeroIsFill && v == 0);
}

}  // namespace

std::optional<std::array<double, 2>> PlainRange(const std::vector<double>& samples, const PlainValidity& validity,
                                                double low, double high) {
  std::vector<double> sorted;
  for (double v : samples)
    if (PlainValid(v, validity)) sorted.push_back(v);
  std::sort(sorted.begin(), sorted.end());
  // The percentile below needs at least one sample, since it clamps the rank to the size and then
  // subtracts one.
  if (sorted.empty()) return std::nullopt;
  const auto percentile = [&](double p) {
    // Nearest rank, counted from 1. With 10 valid samples, 0.1 gives 0.01, raised to rank 1 and
    // index 0, and 99.9 gives 9.99, raised to rank 10 and index 9. The clamp matters for a
    // percentile of 0, whose rank would be 0.
    double rank = std::ceil(p * static_cast<double>(sorted.size()) / 100.0);
    rank = std::min(std::max(rank, 1.0), static_cast<double>(sorted.size()));
    return sorted[static_cast<std::size_t>(rank) - 1];
  };
  return std::array<double, 2>{percentile(low), percentile(high)};
}

std::vector<std::uint8_t> PlainStretchBetween(const std::vector<double>& samples, const PlainValidity& validity,
                                              double lo, double hi) {
  // Grey 0 is kept for invalid samples; valid ones get 1 to 255.
  std::vector<std::uint8_t> grey(samples.size(), 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double v = samples[i];
    if (!PlainValid(v, validity)) continue;
    // A flat range would divide by zero below, so values equal to it take the middle grey and
    // others go to the nearer end.
    if (hi == lo) {
      grey[i] = v < lo ? 1 : v > hi ? 255 : 128;
      continue;
    }
    // With lo 100 and hi 354, a sample of 100 gives 1, 227 gives 128 and 354 gives 255. The added
    // 0.5 makes floor round to nearest.
    const double g = std::floor((v - lo) * 254.0 / (hi - lo) + 1.0 + 0.5);
    // Clamping comes before the cast because converting a double outside the byte range is
    // undefined.
    grey[i] = static_cast<std::uint8_t>(g < 1 ? 1 : g > 255 ? 255 : g);
  }
  return grey;
}

std::vector<std::uint8_t> PlainStretch(const std::vector<double>& samples, const PlainValidity& validity,
                                       double low, double high) {
  const std::optional<std::array<double, 2>> range = PlainRange(samples, validity, low, high);
  // Without a valid sample there is no range, and the plane is all 0, as invalid samples are
  // elsewhere.
  if (!range) return std::vector<std::uint8_t>(samples.size(), 0);
  return PlainStretchBetween(samples, validity, (*range)[0], (*range)[1]);
}

std::vector<std::uint8_t> ReadBytePlane(const std::string& path) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  if (dataset == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(kSide) * kSide);
  // The status is held until the dataset is closed, so a failed read does not leave it open. A
  // raster smaller than 2048 on a side fails here, because the window would reach past its edge.
  const CPLErr status = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, kSide, kSide, samples.data(),
                                     kSide, kSide, GDT_Byte, 0, 0);
  GDALClose(dataset);
  if (status != CE_None) throw std::runtime_error("cannot read " + path);
  return samples;
}

}  // namespace zandrel::testing
