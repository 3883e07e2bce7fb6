// Which source band fills which plane: the defaults of a seven-band source and of each Landsat
// sensor, chosen lists of numbers and names, black planes, and the document's load state. Every
// band is a Byte raster of one value (ten times its band number; B6_VCID_1 is 61, B6_VCID_2 62,
// ST_B10 100), which survives resampling, so each plane tells where it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

int SuffixValue(const std::string& suffix) {
  if (suffix == "6_VCID_1") return 61;
  if (suffix == "6_VCID_2") return 62;
  if (suffix.starts_with("ST_B")) return 10 * std::stoi(suffix.substr(4));
  return 10 * std::stoi(suffix);
}

RasterLayout ConstantBands(int bands, const std::function<int(int)>& valueOfBand) {
  RasterLayout layout;
  layout.width = 24, layout.height = 20, layout.bands = bands;
  layout.value = [valueOfBand](int b, int, int) { return static_cast<double>(valueOfBand(b)); };
  return layout;
}

// Writes the metadata and one constant band file per suffix.
std::string WriteLandsat(const TempFolder& folder, const LandsatProduct& product, bool json = false) {
  for (const std::string& suffix : product.bandSuffixes)
    WriteRaster(folder / LandsatBandFile(product, suffix), ConstantBands(1, [&](int) { return SuffixValue(suffix); }));
  return WriteLandsatMetadata(folder.Path().string(), product, json);
}

const std::vector<std::string> kOliTirsBands = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
const std::vector<std::string> kEtmBands = {"1", "2", "3", "4", "5", "6_VCID_1", "6_VCID_2", "7", "8"};

struct BandCase {
  const char* name;
  // Writes the source; gives the request's files.
  std::function<std::vector<std::string>(const TempFolder&)> write;
  std::vector<std::string> bands;  // the request's list; empty for the defaults
  std::array<int, 7> planes;       // each plane's value, 0 for black
  const char* loaded;
  std::string fileName;
  const char* summary = "";        // what the status bar says of the defaults
};

void PrintTo(const BandCase& test, std::ostream* out) { *out << test.name; }

std::vector<std::string> OneFile(const TempFolder& folder, int bands) {
  WriteRaster(folder / "multi.tif", ConstantBands(bands, [](int b) { return 10 * b; }));
  return {folder / "multi.tif"};
}

std::vector<std::string> SevenFiles(const TempFolder& folder) {
  std::vector<std::string> files;
  for (int k = 1; k <= 7; ++k) {
    files.push_back(folder / ("band" + std::to_string(k) + ".tif"));
    WriteRaster(files.back(), ConstantBands(1, [k](int) { return 10 * k; }));
  }
  return files;
}

const BandCase kBandCases[] = {
    // Other than seven bands: the first ones fill the first planes, the rest stay black.
    {"FiveBandRaster", [](const TempFolder& f) { return OneFile(f, 5); }, {}, {10, 20, 30, 40, 50, 0, 0}, "1111100",
     "multi.tif", "Planes 1 to 5 hold bands 1 to 5 of multi.tif; planes 6 and 7 are black"},
    {"OneBandRaster", [](const TempFolder& f) { return OneFile(f, 1); }, {}, {10, 0, 0, 0, 0, 0, 0}, "1000000",
     "multi.tif", "Plane 1 holds the one band of multi.tif; planes 2 to 7 are black"},
    {"NineBandRaster", [](const TempFolder& f) { return OneFile(f, 9); }, {}, {10, 20, 30, 40, 50, 60, 70}, "1111111",
     "multi.tif", "Planes 1 to 7 hold bands 1 to 7 of the 9 bands of multi.tif"},
    // Sentinel-2 band files, named by their bands: blue, green, red, near infrared, the two
    // short-wave infrared bands; no thermal band, so plane 6 stays black.
    {"Sentinel2BandFiles",
     [](const TempFolder& f) {
       std::vector<std::string> files;
       for (const char* band : {"B05_20m", "B12_20m", "B02_10m", "B8A_20m", "B03_10m", "B11_20m", "B04_10m", "B08_10m"}) {
         files.push_back(f / (std::string("T33UUP_20230611T100559_") + band + ".tif"));
         WriteRaster(files.back(), ConstantBands(1, [band](int) { return 10 + std::stoi(std::string(band).substr(1, 2)); }));
       }
       return files;
     },
     {}, {12, 13, 14, 18, 21, 0, 22}, "1111101", "T33UUP_20230611T100559_B05_20m.tif"},
    {"Sentinel2NamesChosen",
     [](const TempFolder& f) {
       std::vector<std::string> files;
       for (const char* band : {"B02", "B8A", "B04"}) {
         files.push_back(f / (std::string("S2_") + band + ".tif"));
         WriteRaster(files.back(), ConstantBands(1, [band](int) { return 10 + std::stoi(std::string(band).substr(1, 2)); }));
       }
       return files;
     },
     {"B8A", "B4", "b02", "0", "0", "0", "3"}, {18, 14, 12, 0, 0, 0, 14}, "1110001", "S2_B02.tif"},
    {"TwoFilesOfThreeBands",
     [](const TempFolder& f) {
       WriteRaster(f / "a.tif", ConstantBands(3, [](int b) { return 10 * b; }));
       WriteRaster(f / "b.tif", ConstantBands(3, [](int b) { return 100 + 10 * b; }));
       return std::vector<std::string>{f / "a.tif", f / "b.tif"};
     },
     {}, {10, 20, 30, 110, 120, 130, 0}, "1111110", "a.tif", "Planes 1 to 6 hold bands 1 to 6 of the files; plane 7 is black"},
    {"SevenBandRaster", [](const TempFolder& f) { return OneFile(f, 7); }, {}, {10, 20, 30, 40, 50, 60, 70},
     "1111111", "multi.tif"},
    {"SevenFilesInOrder", SevenFiles, {}, {10, 20, 30, 40, 50, 60, 70}, "1111111", "band1.tif"},
    {"NineBandsChosen", [](const TempFolder& f) { return OneFile(f, 9); }, {"9", "8", "7", "6", "5", "4", "3"},
     {90, 80, 70, 60, 50, 40, 30}, "1111111", "multi.tif"},
    {"SevenFilesSomeBlack", SevenFiles, {"1", "0", "3", "0", "5", "0", "7"}, {10, 0, 30, 0, 50, 0, 70}, "1010101",
     "band1.tif"},
    {"SameBandTwice", SevenFiles, {"2", "2", "0", "0", "0", "0", "0"}, {20, 20, 0, 0, 0, 0, 0}, "1100000",
     "band1.tif"},
};

// A Landsat product: its metadata (text, or Collection 2 JSON) and one band file per suffix.
struct LandsatCase {
  const char* name;
  const char* spacecraft;
  const char* sensor;
  const char* productId;
  std::vector<std::string> suffixes;
  bool json;
  std::vector<std::string> bands;  // the request's list; empty for the defaults
  std::array<int, 7> planes;
  const char* loaded;
};

const char kOliL1[] = "LC08_L1TP_190026_20230611_20230614_02_T1";
const char kOliL2[] = "LC08_L2SP_190026_20230611_20230614_02_T1";
const char kEtmL1[] = "LE07_L1TP_190026_20020611_20200916_02_T1";

const LandsatCase kLandsatCases[] = {
    // Landsat 8 and 9 OLI/TIRS: B2, B3, B4, B5, B6, B10, B7.
    {"Landsat8", "LANDSAT_8", "OLI_TIRS", kOliL1, kOliTirsBands, false, {}, {20, 30, 40, 50, 60, 100, 70}, "1111111"},
    {"Landsat9", "LANDSAT_9", "OLI_TIRS", "LC09_L1TP_190026_20230603_20230603_02_T1", kOliTirsBands, false, {},
     {20, 30, 40, 50, 60, 100, 70}, "1111111"},
    {"Landsat8Json", "LANDSAT_8", "OLI_TIRS", kOliL2, kOliTirsBands, true, {}, {20, 30, 40, 50, 60, 100, 70}, "1111111"},
    // Level-2: the surface temperature band, FILE_NAME_BAND_ST_B10, is B10.
    {"Landsat8Level2", "LANDSAT_8", "OLI_TIRS", kOliL2, {"1", "2", "3", "4", "5", "6", "7", "ST_B10"}, false, {},
     {20, 30, 40, 50, 60, 100, 70}, "1111111"},
    // Landsat 7 ETM+: B1..B5, the low-gain thermal B6_VCID_1, B7.
    {"Landsat7", "LANDSAT_7", "ETM", kEtmL1, kEtmBands, false, {}, {10, 20, 30, 40, 50, 61, 70}, "1111111"},
    // Landsat 4 and 5 TM: B1..B7.
    {"Landsat5", "LANDSAT_5", "TM", "LT05_L1TP_190026_19900611_20200916_02_T1", {"1", "2", "3", "4", "5", "6", "7"},
     false, {}, {10, 20, 30, 40, 50, 60, 70}, "1111111"},
    // MSS: its four bands (numbered 4 to 7 on Landsat 1 to 3) fill planes 1 to 4.
    {"LandsatMss", "LANDSAT_2", "MSS", "LM02_L1TP_205026_19780611_20200906_02_T2", {"4", "5", "6", "7"}, false, {},
     {40, 50, 60, 70, 0, 0, 0}, "1111000"},
    {"LandsatNamesChosen", "LANDSAT_8", "OLI_TIRS", kOliL1, kOliTirsBands, false, {"B10", "B11", "B1", "0", "0", "0", "B9"},
     {100, 110, 10, 0, 0, 0, 90}, "1110001"},
    // Numbers count the band files in the metadata's order: 7 is B6_VCID_2 of ETM+.
    {"LandsatNumbersChosen", "LANDSAT_7", "ETM", kEtmL1, kEtmBands, false, {"7", "6", "1", "9", "0", "0", "0"},
     {62, 61, 10, 80, 0, 0, 0}, "1111000"},
};

// The case of a product: the request names its metadata file.
BandCase LandsatBandCase(const LandsatCase& c) {
  const LandsatProduct product{c.spacecraft, c.sensor, c.productId, c.suffixes};
  const bool json = c.json;
  return {c.name,
          [product, json](const TempFolder& f) { return std::vector<std::string>{WriteLandsat(f, product, json)}; },
          c.bands,
          c.planes,
          c.loaded,
          std::string(c.productId) + (json ? "_MTL.json" : "_MTL.txt")};
}

std::vector<BandCase> AllBandCases() {
  std::vector<BandCase> cases(std::begin(kBandCases), std::end(kBandCases));
  for (const LandsatCase& c : kLandsatCases) cases.push_back(LandsatBandCase(c));
  return cases;
}

class SceneBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(SceneBands, EachPlaneTakesItsBand) {
  const BandCase& test = GetParam();
  TempFolder folder;
  SceneRequest request;
  request.files = test.write(folder);
  request.bands = test.bands;
  SceneLoadResult result = LoadScene(request);
  ASSERT_TRUE(result) << SceneLoadMessage(result.Error());
  const LoadedScene& scene = result.Scene();
  std::string loaded;
  for (int k = 0; k < 7; ++k) {
    loaded += std::to_string(scene.loaded[k]);
    const std::uint8_t value = static_cast<std::uint8_t>(test.planes[k]);
    const BandPlane& plane = scene.planes[k];
    EXPECT_EQ(std::count(plane.begin(), plane.end(), value), static_cast<long>(kPlaneSamples))
        << "plane " << k + 1 << " should hold " << int{value} << " everywhere, holds " << int{plane[0]} << " first";
  }
  EXPECT_EQ(loaded, test.loaded);
  EXPECT_EQ(scene.fileName, test.fileName);
  EXPECT_EQ(scene.summary, test.summary);
}

INSTANTIATE_TEST_SUITE_P(Sources, SceneBands, ::testing::ValuesIn(AllBandCases()),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing
