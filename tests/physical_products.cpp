/*
 * Builds small satellite products on disk from description structs, so that tests can load them
 * and compare the results with numbers they know. The writers lay down the band rasters first,
 * each pixel coming from the product's own callbacks, and then the metadata text that names those
 * rasters and gives their scaling factors. Sentinel-2 paths are built in one place for the files
 * and the metadata, and Landsat names come from the same helper for both, so the two agree. The
 * ready-made Landsat descriptions leave the DN callback unset; it must be set before writing.
 * Reading a band back gives the samples actually stored.
 */
#include "tests/physical_products.h"

#include <cpl_string.h>
#include <gdal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

// Ten significant digits keep every factor below intact: 61.84377398 stays as it is, 2.0E-05
// becomes 2E-05 and 10000 stays 10000 with no decimal point. Tests that edit the metadata search
// for that exact spelling.
std::string Text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10G", value);
  return text;
}

constexpr const char* kTile = "T33UUP_20230611T100559";
// The upper left corner of every Sentinel-2 raster. Bands of different pixel size share it, so
// pixel (x, y) of a 20 m band covers the 10 m pixels from (2x, 2y) to (2x + 1, 2y + 1).
constexpr double kTileX = 300000, kTileY = 5000040;

std::string GranuleFolder(const Sentinel2Product& product) {
  return std::string("GRANULE/") + (product.level2A ? "L2A" : "L1C") + "_T33UUP_A041234_20230611T100559/IMG_DATA";
}

// The path the metadata names (no extension).
std::string NamedPath(const Sentinel2Product& product, const std::string& band, int metres) {
  // Level-1C has neither a resolution folder nor a resolution suffix, so metres plays no part: B04
  // ends in IMG_DATA/T33UUP_20230611T100559_B04. In Level-2A at 10 m it ends in
  // IMG_DATA/R10m/T33UUP_20230611T100559_B04_10m.
  if (!product.level2A) return GranuleFolder(product) + "/" + kTile + "_" + band;
  return GranuleFolder(product) + "/R" + std::to_string(metres) + "m/" + kTile + "_" + band + "_" + std::to_string(metres) + "m";
}

void WriteBandFile(const std::string& path, const RasterLayout& layout, bool jpeg2000) {
  fs::create_directories(fs::path(path).parent_path());
  if (!jpeg2000) {
    WriteRaster(path, layout);
    return;
  }
  // The JPEG 2000 driver can only copy an existing dataset, not fill a new one block by block, so
  // the pixels go through a temporary GeoTIFF beside the target.
  const std::string staging = path + ".staging.tif";
  WriteRaster(staging, layout);
  GDALAllRegister();
  GDALDatasetH source = GDALOpen(staging.c_str(), GA_ReadOnly);
  GDALDriverH driver = GDALGetDriverByName("JP2OpenJPEG");
  if (source == nullptr || driver == nullptr) throw std::runtime_error("cannot write JPEG 2000");
  char** options = nullptr;
  // CSLAddString may move the list, so its result has to replace the pointer each time. Quality
  // 100 together with the reversible transform makes the compression lossless; a lossy one could
  // turn a DN of 0 into a small number and lose the no-data pixels.
  options = CSLAddString(options, "QUALITY=100");
  options = CSLAddString(options, "REVERSIBLE=YES");
  GDALDatasetH copy = GDALCreateCopy(driver, path.c_str(), source, FALSE, options, nullptr, nullptr);
  CSLDestroy(options);
  if (copy == nullptr) throw std::runtime_error("cannot write " + path);
  // Closing the copy flushes it to disk. The source is closed before its file is removed, since
  // some platforms refuse to delete an open file.
  GDALClose(copy);
  GDALClose(source);
  fs::remove(staging);
  // GDAL may leave a sidecar file next to the copy. Removing a file that does not exist is not an
  // error, so no check is needed.
  fs::remove(path + ".aux.xml");
}

}  // namespace

// The rasters come first and the MTL last. product.dn must be set, because calling an empty
// std::function throws; product.quality may be empty, and then neither the file nor its MTL entry
// is written.
std::string WriteLevel1Product(const std::string& folder, const Level1Product& product) {
  RasterLayout layout;
  layout.width = product.width;
  layout.height = product.height;
  layout.type = GDT_UInt16;
  layout.creationOptions = {"COMPRESS=DEFLATE", "TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"};
  for (std::size_t i = 0; i < product.factors.size(); ++i) {
    // The index is captured by value, so the function keeps its own band number; the product is
    // captured by reference and has to outlive the layout's use. The first argument is ignored.
    layout.value = [&, i](int, int x, int y) { return product.dn(i, x, y); };
    WriteRaster((fs::path(folder) / LandsatBandFile(product.product, product.factors[i].suffix)).string(), layout);
  }
  const std::string prefix = product.product.productId + "_";
  // The name is built once and used for both the raster and the MTL entry, so the two cannot
  // differ.
  const std::string qualityFile = prefix + (product.collection1 ? "BQA.TIF" : "QA_PIXEL.TIF");
  if (product.quality) {
    layout.value = [&](int, int x, int y) { return static_cast<double>(product.quality(x, y)); };
    WriteRaster((fs::path(folder) / qualityFile).string(), layout);
  }
  const std::string path = (fs::path(folder) / (prefix + "MTL.txt")).string();
  std::ofstream out(path);
  // The collections differ in their group names and in the quality entry. The keys of the band
  // factors are the same in both.
  const std::string root = product.collection1 ? "L1_METADATA_FILE" : "LANDSAT_METADATA_FILE";
  out << "GROUP = " << root << "\n  GROUP = PRODUCT_CONTENTS\n";
  for (const Level1BandFactors& band : product.factors)
    out << "    FILE_NAME_BAND_" << band.suffix << " = \"" << LandsatBandFile(product.product, band.suffix) << "\"\n";
  if (product.quality)
    out << "    " << (product.collection1 ? "FILE_NAME_BAND_QUALITY" : "FILE_NAME_QUALITY_L1_PIXEL") << " = \""
        << qualityFile << "\"\n";
  out << "  END_GROUP = PRODUCT_CONTENTS\n  GROUP = IMAGE_ATTRIBUTES\n    SPACECRAFT_ID = \"" << product.product.spacecraft
      << "\"\n    SENSOR_ID = \"" << product.product.sensor << "\"\n    SUN_AZIMUTH = 139.1\n    SUN_ELEVATION = "
      << Text(product.sunElevation) << "\n  END_GROUP = IMAGE_ATTRIBUTES\n";
  const std::string rescaling = product.collection1 ? "RADIOMETRIC_RESCALING" : "LEVEL1_RADIOMETRIC_RESCALING";
  out << "  GROUP = " << rescaling << "\n";
  for (const Level1BandFactors& band : product.factors)
    out << "    RADIANCE_MULT_BAND_" << band.suffix << " = " << Text(band.radianceMultiply) << "\n";
  for (const Level1BandFactors& band : product.factors)
    out << "    RADIANCE_ADD_BAND_" << band.suffix << " = " << Text(band.radianceAdd) << "\n";
  // A band without reflectance factors, such as Landsat 8's 10, gets no line at all rather than a
  // zero, so a reader can tell it from a reflective band.
  for (const Level1BandFactors& band : product.factors)
    if (band.reflectanceMultiply) out << "    REFLECTANCE_MULT_BAND_" << band.suffix << " = " << Text(*band.reflectanceMultiply) << "\n";
  for (const Level1BandFactors& band : product.factors)
    if (band.reflectanceAdd) out << "    REFLECTANCE_ADD_BAND_" << band.suffix << " = " << Text(*band.reflectanceAdd) << "\n";
  out << "  END_GROUP = " << rescaling << "\n";
  const std::string thermal = product.collection1 ? "THERMAL_CONSTANTS" : "LEVEL1_THERMAL_CONSTANTS";
  out << "  GROUP = " << thermal << "\n";
  // k1 alone decides whether both constants are written, so a band that sets k1 must set k2 as
  // well.
  for (const Level1BandFactors& band : product.factors)
    if (band.k1) out << "    K1_CONSTANT_BAND_" << band.suffix << " = " << Text(*band.k1) << "\n    K2_CONSTANT_BAND_"
                     << band.suffix << " = " << Text(*band.k2) << "\n";
  out << "  END_GROUP = " << thermal << "\nEND_GROUP = " << root << "\nEND\n";
  // The stream closes as the function returns, so the MTL is complete by the time the caller opens
  // it.
  return path;
}

// Factors from the MTL files of real scenes of each sensor.
Level1Product Landsat8Level1() {
  // Spacecraft, sensor and product id keep the defaults of LandsatProduct. The values in each row
  // below are suffix, radiance factor and offset, reflectance factor and offset, K1 and K2; an
  // empty pair of braces leaves an optional unset.
  Level1Product product;
  product.product.bandSuffixes = {"2", "3", "4", "5", "6", "7", "10"};
  product.sunElevation = 61.84377398;
  product.factors = {
      {"2", 1.2505E-02, -62.52724, 2.0E-05, -0.1, {}, {}}, {"3", 1.1523E-02, -57.61747, 2.0E-05, -0.1, {}, {}},
      {"4", 9.7172E-03, -48.58577, 2.0E-05, -0.1, {}, {}}, {"5", 5.9464E-03, -29.73187, 2.0E-05, -0.1, {}, {}},
      {"6", 1.4788E-03, -7.39409, 2.0E-05, -0.1, {}, {}},  {"7", 4.9844E-04, -2.49221, 2.0E-05, -0.1, {}, {}},
      {"10", 3.342E-04, 0.1, {}, {}, 774.8853, 1321.0789},
  };
  return product;
}

Level1Product Landsat7Level1Collection1() {
  Level1Product product;
  product.collection1 = true;
  product.product.spacecraft = "LANDSAT_7";
  product.product.sensor = "ETM";
  product.product.productId = "LE07_L1TP_190026_20030611_20160928_01_T1";
  // The thermal band is there twice, as 6_VCID_1 and 6_VCID_2. Both rows have the same K1 and K2
  // but their own radiance factors, so mixing them up changes the temperature.
  product.product.bandSuffixes = {"1", "2", "3", "4", "5", "6_VCID_1", "6_VCID_2", "7"};
  product.sunElevation = 58.11924577;
  product.factors = {
      {"1", 0.77874, -6.97874, 1.1628E-03, -0.010422, {}, {}}, {"2", 0.79882, -7.19882, 1.2520E-03, -0.011283, {}, {}},
      {"3", 0.62165, -5.62165, 1.1637E-03, -0.010523, {}, {}}, {"4", 0.63976, -5.73976, 1.7346E-03, -0.015562, {}, {}},
      {"5", 0.12622, -1.12622, 1.3926E-03, -0.012425, {}, {}},
      {"6_VCID_1", 0.067087, -0.06709, {}, {}, 666.09, 1282.71}, {"6_VCID_2", 0.037205, 3.16280, {}, {}, 666.09, 1282.71},
      {"7", 0.043898, -0.39390, 1.3893E-03, -0.012459, {}, {}},
  };
  return product;
}

Level1Product Landsat5Level1() {
  Level1Product product;
  product.product.spacecraft = "LANDSAT_5";
  product.product.sensor = "TM";
  product.product.productId = "LT05_L1TP_190026_19900611_20200915_02_T1";
  product.product.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7"};
  product.sunElevation = 56.5;
  product.factors = {
      {"1", 0.76583, -2.28583, 1.2378E-03, -0.003694, {}, {}}, {"2", 1.44819, -4.28819, 2.5188E-03, -0.007459, {}, {}},
      {"3", 1.04394, -2.21394, 2.2159E-03, -0.004699, {}, {}}, {"4", 0.87602, -2.38602, 2.6513E-03, -0.007221, {}, {}},
      {"5", 0.12035, -0.49035, 1.7365E-03, -0.007075, {}, {}}, {"6", 0.055375, 1.18243, {}, {}, 607.76, 1260.56},
      {"7", 0.065551, -0.21555, 2.4256E-03, -0.007976, {}, {}},
  };
  return product;
}

// Comparing text works because baselines are written with two digits on each side of the point:
// "03.01" sorts before "04.00" and "05.09" after it. A baseline such as "4.00" would break the
// order.
double Sentinel2Offset(const Sentinel2Product& product) { return product.baseline >= "04.00" ? -1000.0 : 0.0; }

std::string Sentinel2BandPath(const std::string& folder, const Sentinel2Product& product, const std::string& band) {
  int metres = 10;
  for (const Sentinel2Band& entry : product.bands)
    if (entry.name == band) metres = entry.metres;
  // SCL is not in product.bands, so the search above cannot find it and its 20 m grid is set here.
  // Another name missing from the list keeps 10 m.
  if (band == "SCL") metres = 20;
  return (fs::path(folder) / (NamedPath(product, band, metres) + (product.jpeg2000 ? ".jp2" : ".tif"))).string();
}

std::string WriteSentinel2Product(const std::string& folder, const Sentinel2Product& product) {
  for (const Sentinel2Band& band : product.bands) {
    RasterLayout layout;
    // Multiplying before dividing keeps the integer arithmetic exact for 20 m bands: 64 * 10 / 20
    // gives 32 pixels, which cover the same ground as 64 pixels of 10 m.
    const int side = product.side10 * 10 / band.metres;
    layout.width = layout.height = side;
    layout.type = GDT_UInt16;
    // The negative last term makes rows run from north to south.
    layout.geoTransform = std::array<double, 6>{kTileX, static_cast<double>(band.metres), 0, kTileY, 0,
                                                -static_cast<double>(band.metres)};
    layout.value = [&, name = band.name](int, int x, int y) { return product.dn(name, x, y); };
    WriteBandFile(Sentinel2BandPath(folder, product, band.name), layout, product.jpeg2000);
  }
  // Only Level-2A gets a classification; for Level-1C the callback is ignored even when it is set.
  if (product.level2A && product.classes) {
    RasterLayout layout;
    layout.width = layout.height = product.side10 / 2;
    layout.type = GDT_Byte;
    layout.geoTransform = std::array<double, 6>{kTileX, 20, 0, kTileY, 0, -20};
    layout.value = [&](int, int x, int y) { return static_cast<double>(product.classes(x, y)); };
    WriteBandFile(Sentinel2BandPath(folder, product, "SCL"), layout, product.jpeg2000);
  }
  const std::string name = product.level2A ? "MTD_MSIL2A.xml" : "MTD_MSIL1C.xml";
  const std::string level = product.level2A ? "Level-2A" : "Level-1C";
  const std::string path = (fs::path(folder) / name).string();
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<n1:" << level << "_User_Product xmlns:n1=\"https://psd-14.sentinel2.eo.esa.int/PSD/User_Product_"
      << level << ".xsd\">\n  <n1:General_Info>\n    <Product_Info>\n      <PROCESSING_LEVEL>" << level
      << "</PROCESSING_LEVEL>\n      <PROCESSING_BASELINE>" << product.baseline
      << "</PROCESSING_BASELINE>\n      <Product_Organisation>\n        <Granule_List>\n          <Granule granuleIdentifier=\"x\" imageFormat=\"JPEG2000\">\n";
  for (const Sentinel2Band& band : product.bands) {
    out << "            <IMAGE_FILE>" << NamedPath(product, band.name, band.metres) << "</IMAGE_FILE>\n";
    // Level-2A names each band again at the coarser resolutions; those files are not there.
    if (product.level2A && band.metres == 10) out << "            <IMAGE_FILE>" << NamedPath(product, band.name, 60) << "</IMAGE_FILE>\n";
  }
  if (product.level2A && product.classes)
    out << "            <IMAGE_FILE>" << NamedPath(product, "SCL", 20) << "</IMAGE_FILE>\n";
  // No true colour file is written, so a reader of this metadata has to cope with a named image
  // that is not there.
  if (!product.level2A) out << "            <IMAGE_FILE>" << GranuleFolder(product) << "/" << kTile << "_TCI</IMAGE_FILE>\n";
  out << "          </Granule>\n        </Granule_List>\n      </Product_Organisation>\n    </Product_Info>\n"
      << "    <Product_Image_Characteristics>\n";
  if (product.level2A) {
    out << "      <QUANTIFICATION_VALUES_LIST>\n        <BOA_QUANTIFICATION_VALUE unit=\"none\">" << Text(product.quantification)
        << "</BOA_QUANTIFICATION_VALUE>\n        <AOT_QUANTIFICATION_VALUE unit=\"none\">1000.0</AOT_QUANTIFICATION_VALUE>\n"
        << "      </QUANTIFICATION_VALUES_LIST>\n";
  } else {
    out << "      <QUANTIFICATION_VALUE unit=\"none\">" << Text(product.quantification) << "</QUANTIFICATION_VALUE>\n";
  }
  // Without an offset the whole list is left out, as for baseline 03.01, so a reader has to take a
  // missing list as zero.
  if (Sentinel2Offset(product) != 0) {
    const std::string list = product.level2A ? "BOA_ADD_OFFSET_VALUES_LIST" : "Radiometric_Offset_List";
    const std::string element = product.level2A ? "BOA_ADD_OFFSET" : "RADIO_ADD_OFFSET";
    out << "      <" << list << ">\n";
    for (int id = 0; id < 13; ++id)
      out << "        <" << element << " band_id=\"" << id << "\">" << Text(Sentinel2Offset(product)) << "</" << element << ">\n";
    out << "      </" << list << ">\n";
  }
  out << "      <Spectral_Information_List>\n";
  // The position in this array is the id used in both lists. B8A takes id 8, so later ids no
  // longer follow from the band's number: B9 has 9 and B12 has 12. The names have no leading zero,
  // unlike B04 in the file names.
  const char* physical[] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B8A", "B9", "B10", "B11", "B12"};
  for (int id = 0; id < 13; ++id)
    out << "        <Spectral_Information bandId=\"" << id << "\" physicalBand=\"" << physical[id] << "\"/>\n";
  out << "      </Spectral_Information_List>\n    </Product_Image_Characteristics>\n  </n1:General_Info>\n</n1:"
      << level << "_User_Product>\n";
  return path;
}

std::vector<double> ReadWholeBand(const std::string& path, int* width, int* height) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  if (dataset == nullptr) throw std::runtime_error("cannot open " + path);
  const int w = GDALGetRasterXSize(dataset), h = GDALGetRasterYSize(dataset);
  // The sample at (x, y) ends up at y * width + x. Widening w before the multiplication keeps a
  // large raster from overflowing int.
  std::vector<double> samples(static_cast<std::size_t>(w) * h);
  const CPLErr status =
      GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, w, h, samples.data(), w, h, GDT_Float64, 0, 0);
  // The dataset is closed before the status is checked, so a failed read does not leave it open.
  // The width and height are set only on success.
  GDALClose(dataset);
  if (status != CE_None) throw std::runtime_error("cannot read " + path);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return samples;
}

}  // namespace zandrel::testing
