// The spectral index of a scene against plain double arithmetic at every source pixel of a
// window: each named index and free expressions, from the top-of-atmosphere reflectance and
// brightness temperature of a Landsat 8 product (its MTL's factors written out here), with and
// without its QA_PIXEL mask; the Float32 export holds those values, nodata where a pixel has
// none; the plane is GDAL's own resampling of those values by the load's rule (its average over
// windows wider than 2048 pixels, its nearest pixel otherwise) on the fixed scale; the readout's
// value is the pixel's. The mask plane is GDAL's average of the 0/1 mask above one half. A
// Sentinel-2 product's coarser band and scene classification give each 10 m pixel their pixel
// under its centre. An index that cannot be computed says why.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "kernels/quality_flags.h"
#include "kernels/spectral_index.h"
#include "scene/scene_import.h"
#include "scene/spectral_index_source.h"
#include "tests/gdal_average.h"
#include "tests/physical_products.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;

constexpr int kSide = 2600;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Dn(std::size_t band, int x, int y) {
  if ((x * 5 + y * 11 + static_cast<int>(band) * 3) % 211 == 0) return 0;  // fill, here and there
  const double wave = std::sin(x / 53.0 + static_cast<double>(band)) * std::cos(y / 41.0);
  return 7000.0 + 1500.0 * static_cast<double>(band % 3) + 4000.0 * wave + (x * 13 + y * 7) % 97;
}

// Clouds in blocks, their shadows beside them, and a few pixels of fill.
std::uint16_t Quality(int x, int y) {
  if ((x / 40 + y / 30) % 9 == 0) return 22280;                     // cloud, high confidence
  if ((x / 40 + y / 30) % 9 == 1) return 21824 | (1 << 4);          // cloud shadow
  if ((x / 25) % 17 == 3) return 21824 | (1 << 5);                  // snow, not masked by default
  if (x % 301 == 0 && y % 7 == 0) return 1;                         // fill
  return 21824;
}

// The product, written once for all the tests: Landsat 8's factors, bands B2 .. B7 and B10.
struct Product {
  TempFolder folder;
  Level1Product product = Landsat8Level1();
  std::string metadata;
  std::vector<std::uint16_t> quality;
  // Each band's physical values by the published formulas, from the DN GDAL reads: not a number at fill.
  std::map<std::string, std::vector<double>> physical;
  Product() {
    product.width = product.height = kSide;
    product.dn = Dn;
    product.quality = Quality;
    metadata = WriteLevel1Product(folder.Path().string(), product);
    const double sine = std::sin(product.sunElevation * std::numbers::pi / 180.0);
    for (const Level1BandFactors& f : product.factors) {
      std::vector<double> values = ReadWholeBand((folder.Path() / LandsatBandFile(product.product, f.suffix)).string());
      for (double& v : values) {
        if (v == 0) v = kNaN;
        else if (f.k1) v = *f.k2 / std::log(*f.k1 / (f.radianceMultiply * v + f.radianceAdd) + 1.0);
        else v = (*f.reflectanceMultiply * v + *f.reflectanceAdd) / sine;
      }
      physical["B" + f.suffix] = std::move(values);
    }
    quality.resize(static_cast<std::size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) quality[static_cast<std::size_t>(y) * kSide + x] = Quality(x, y);
  }
};

const Product& TheProduct() {
  static const Product product;
  return product;
}

// Each index written out over the bands' names.
double Plain(const std::string& index, const Product& p, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y) * kSide + x;
  const auto v = [&](const char* band) { return p.physical.at(band)[at]; };
  const double blue = v("B2"), green = v("B3"), red = v("B4"), nir = v("B5"), swir1 = v("B6"), swir2 = v("B7");
  if (index == "NDVI" || index == "(B5 - B4) / (B5 + B4)") return (nir - red) / (nir + red);
  if (index == "EVI") return 2.5 * (nir - red) / (nir + 6.0 * red - 7.5 * blue + 1.0);
  if (index == "SAVI") return (1.0 + 0.5) * (nir - red) / (nir + red + 0.5);
  if (index == "NDWI") return (green - nir) / (green + nir);
  if (index == "MNDWI" || index == "NDSI") return (green - swir1) / (green + swir1);
  if (index == "NBR") return (nir - swir2) / (nir + swir2);
  if (index == "NDBI") return (swir1 - nir) / (swir1 + nir);
  if (index == "NDMI") return (nir - swir1) / (nir + swir1);
  if (index == "(B10 - 273.15) / 50 + min(B2, B3)") {
    // Every band it reads must have a value, whatever min makes of one that has none.
    if (std::isnan(v("B10")) || std::isnan(blue) || std::isnan(green)) return kNaN;
    return (v("B10") - 273.15) / 50 + std::min(blue, green);
  }
  ADD_FAILURE() << "no plain form of " << index;
  return kNaN;
}

// The value of a grid pixel by the rule: nothing where a band is fill, the mask leaves it out or
// the value is not finite.
double Expected(const std::string& index, const Product& p, int x, int y, bool masked) {
  if (masked && (DecodeQuality(QualityLayout::LandsatQaPixel, p.quality[static_cast<std::size_t>(y) * kSide + x]) &
                 kDefaultMaskFlags) != 0)
    return kNaN;
  const double value = Plain(index, p, x, y);
  return std::isfinite(value) ? value : kNaN;
}

IndexRequest Request(const std::string& index, const SceneWindow& window, bool masked) {
  IndexRequest request;
  request.scene.files = {TheProduct().metadata};
  request.scene.bands = {"B4", "B5", "0", "0", "0", "0", "0"};
  request.scene.window = window;
  request.expression = index;
  if (masked) request.maskFlags = kDefaultMaskFlags;
  return request;
}

// The plane by the load's rule, from GDAL itself: the pixels' values written as a Float64 band
// (nodata where a pixel has none) and resampled by GDAL over the window, its average over more
// than 2048 pixels, its nearest pixel otherwise; not a number where a sample has no value.
std::vector<double> GdalPlane(const std::vector<double>& values, const SceneWindow& window) {
  const int size = static_cast<int>(window.size);
  return GdalPlaneOf(values, size, size, {0, 0, static_cast<double>(size), static_cast<double>(size)},
                     size > kPlaneSide ? GRIORA_Average : GRIORA_NearestNeighbour);
}

// The greys an average may take on the fixed scale, given that GDAL 3.6 averages a Float64 band
// in single precision (each value and the mean rounded to it): from the grey of the mean a few
// single-precision steps below to that of the mean a few above, one grey but within that reach
// of the edge between two. The nearest pixel is the value itself.
std::pair<int, int> GreysOf(double mean, bool average) {
  const double reach = average ? 4 * std::ldexp(std::max(1.0, std::fabs(mean)), -24) : 0.0;
  return {IndexGrey(mean - reach, -1, 1), IndexGrey(mean + reach, -1, 1)};
}

struct IndexCase {
  const char* index;
  SceneWindow window;
  bool masked;
};

void PrintTo(const IndexCase& test, std::ostream* out) {
  *out << test.index << " over " << test.window.x << "," << test.window.y << "," << test.window.size
       << (test.masked ? " masked" : "");
}

class SceneIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SceneIndex, EqualsPlainArithmeticAtEveryPixelAndThePlaneGdalsResamplingOfThem) {
  const Product& p = TheProduct();
  const IndexCase& test = GetParam();
  const std::variant<IndexResult, SceneLoadError> computed = ComputeSpectralIndex(Request(test.index, test.window, test.masked));
  ASSERT_TRUE(std::holds_alternative<IndexResult>(computed)) << std::get<SceneLoadError>(computed).reason;
  const IndexResult& result = std::get<IndexResult>(computed);
  std::vector<double> expected(static_cast<std::size_t>(test.window.size * test.window.size));
  int none = 0;
  for (long long y = 0; y < test.window.size; ++y)
    for (long long x = 0; x < test.window.size; ++x) {
      const double value = Expected(test.index, p, static_cast<int>(test.window.x + x), static_cast<int>(test.window.y + y), test.masked);
      expected[static_cast<std::size_t>(y * test.window.size + x)] = value;
      none += std::isnan(value);
    }
  EXPECT_GT(none, 0);
  // The export: every pixel of the window, nodata where there is no value.
  TempFolder out;
  ASSERT_TRUE(result.source);
  std::string error;
  ASSERT_TRUE(result.source->WriteGeoTiff(out / "index.tif", error)) << error;
  int width = 0, height = 0;
  const std::vector<double> written = ReadWholeBand(out / "index.tif", &width, &height);
  ASSERT_EQ(width, test.window.size);
  ASSERT_EQ(height, test.window.size);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const float want = std::isnan(expected[i]) ? kIndexNoData : static_cast<float>(expected[i]);
    if (static_cast<float>(written[i]) != want && ++wrong < 5)
      ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": " << written[i] << " instead of " << want;
  }
  EXPECT_EQ(wrong, 0u);
  // The plane: GDAL's resampling of the values, on the fixed scale.
  const std::vector<double> reference = GdalPlane(expected, test.window);
  std::size_t differ = 0, onAnEdge = 0, without = 0;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const bool none = std::isnan(reference[i]);
    without += none;
    const auto [low, high] = none ? std::pair{0, 0} : GreysOf(reference[i], test.window.size > kPlaneSide);
    onAnEdge += low != high;
    const bool same = result.noValue[i] == (none ? 1 : 0) && result.plane[i] >= low && result.plane[i] <= high;
    if (!same && ++differ < 5)
      ADD_FAILURE() << "sample " << i % kPlaneSide << "," << i / kPlaneSide << ": " << int{result.plane[i]}
                    << (result.noValue[i] ? " (no value)" : "") << " where GDAL's mean is " << reference[i];
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_LT(onAnEdge, kPlaneSamples / 5000) << "samples within GDAL's single precision of an edge between greys";
  // Fill and clouds leave samples without a value where they cover them wholly.
  if (test.masked || test.window.size <= kPlaneSide) {
    EXPECT_GT(without, 0u);
  }
  // The readout: the value of the pixel under a sample's centre.
  const double step = static_cast<double>(test.window.size) / kPlaneSide;
  for (int r = 5; r < kPlaneSide; r += 211)
    for (int c = 3; c < kPlaneSide; c += 193) {
      const double fineX = test.window.x + (c + 0.5) * step, fineY = test.window.y + (r + 0.5) * step;
      const std::optional<double> value = result.source->ValueAt(fineX, fineY);
      const double want = expected[static_cast<std::size_t>((static_cast<long long>(fineY) - test.window.y) * test.window.size +
                                                            (static_cast<long long>(fineX) - test.window.x))];
      if (std::isnan(want)) {
        EXPECT_FALSE(value.has_value());
      } else {
        ASSERT_TRUE(value.has_value()) << c << "," << r;
        EXPECT_EQ(*value, want);
      }
    }
}

const IndexCase kIndexCases[] = {
    {"NDVI", {50, 40, 2550}, false},
    {"NDVI", {20, 30, 2500}, true},
    {"NDVI", {40, 60, 2300}, false},
    {"NDVI", {40, 60, 2300}, true},
    {"(B5 - B4) / (B5 + B4)", {0, 0, 2400}, true},
    {"EVI", {40, 60, 2300}, false},
    {"SAVI", {100, 50, 2100}, true},
    {"NDWI", {7, 9, 2049}, false},
    {"MNDWI", {3, 2, 2396}, false},
    {"NBR", {40, 60, 2300}, true},
    {"NDBI", {40, 60, 2300}, false},
    {"NDSI", {0, 0, 2048}, false},
    {"NDMI", {250, 310, 1000}, true},
    {"(B10 - 273.15) / 50 + min(B2, B3)", {123, 45, 777}, false},
};
INSTANTIATE_TEST_SUITE_P(Indices, SceneIndex, ::testing::ValuesIn(kIndexCases));

// The load's mask: masked where GDAL's average of the QA_PIXEL band's mask is above one half,
// the mask written as +1 masked and -1 clear so that this is GDAL's average above 0 (GDAL 3.6
// gives the mean of a floating-point band in single precision, which keeps the sign of a mean a
// little above 0 where it would round one a little above one half to one half); 2048 pixels or
// fewer, where the quality pixel under the sample's centre is masked.
TEST(SceneMask, IsMaskedWhereGdalsAverageOfTheMaskIsAboveOneHalf) {
  const Product& p = TheProduct();
  for (const SceneWindow& window : {SceneWindow{50, 40, 2550}, SceneWindow{0, 0, kSide}, SceneWindow{7, 9, 1900}}) {
    SceneRequest request = Request("NDVI", window, true).scene;
    request.maskFlags = kDefaultMaskFlags;
    SceneLoadResult loaded = LoadScene(request);
    ASSERT_TRUE(loaded) << loaded.Error().reason;
    ASSERT_TRUE(loaded.Scene().mask);
    const std::vector<std::uint8_t>& mask = *loaded.Scene().mask;
    std::vector<double> masked(static_cast<std::size_t>(window.size * window.size));
    for (long long y = 0; y < window.size; ++y)
      for (long long x = 0; x < window.size; ++x) {
        const std::uint16_t value = p.quality[static_cast<std::size_t>(window.y + y) * kSide + (window.x + x)];
        masked[static_cast<std::size_t>(y * window.size + x)] =
            (DecodeQuality(QualityLayout::LandsatQaPixel, value) & kDefaultMaskFlags) != 0 ? 1.0 : -1.0;
      }
    const std::vector<double> reference = GdalPlane(masked, window);
    std::size_t differ = 0, count = 0;
    for (std::size_t i = 0; i < kPlaneSamples; ++i) {
      if (mask[i] != (reference[i] > 0 ? 1 : 0) && ++differ < 5)
        ADD_FAILURE() << "sample " << i % kPlaneSide << "," << i / kPlaneSide << " over " << window.size << ": "
                      << int{mask[i]} << " where GDAL's mean of the mask (+1 masked, -1 clear) is " << reference[i];
      count += mask[i];
    }
    EXPECT_EQ(differ, 0u) << window.size;
    EXPECT_GT(count, kPlaneSamples / 10) << window.size;
  }
}

// Sentinel-2 Level-2A: MNDWI reads B11 at 20 m, whose pixel under each 10 m pixel's centre gives
// its value there; the scene classification at 20 m masks them the same way.
TEST(SceneIndex, CoarserBandsAndClassesGiveEachPixelTheirPixelUnderItsCentre) {
  TempFolder folder;
  Sentinel2Product product;
  product.level2A = true;
  product.side10 = 120;
  product.dn = [](const std::string& band, int x, int y) {
    if ((x * 3 + y) % 37 == 0) return 0.0;
    return 1200.0 + 300.0 * (band[2] - '0') + 17.0 * x + 5.0 * y + (x * y) % 13;
  };
  product.classes = [](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 4) % 12); };
  const std::string metadata = WriteSentinel2Product(folder.Path().string(), product);
  const std::vector<double> green = ReadWholeBand(Sentinel2BandPath(folder.Path().string(), product, "B03"));
  const std::vector<double> swir = ReadWholeBand(Sentinel2BandPath(folder.Path().string(), product, "B11"));
  IndexRequest request;
  request.scene.files = {metadata};
  request.scene.window = SceneWindow{10, 6, 100};
  request.expression = "MNDWI";
  request.maskFlags = kDefaultMaskFlags;
  const std::variant<IndexResult, SceneLoadError> computed = ComputeSpectralIndex(request);
  ASSERT_TRUE(std::holds_alternative<IndexResult>(computed)) << std::get<SceneLoadError>(computed).reason;
  TempFolder out;
  std::string error;
  ASSERT_TRUE(std::get<IndexResult>(computed).source->WriteGeoTiff(out / "mndwi.tif", error)) << error;
  int width = 0, height = 0;
  const std::vector<double> written = ReadWholeBand(out / "mndwi.tif", &width, &height);
  ASSERT_EQ(width, 100);
  ASSERT_EQ(height, 100);
  int values = 0, masked = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const int gx = 10 + x, gy = 6 + y;
      const double g = green[static_cast<std::size_t>(gy) * 120 + gx];
      const double s = swir[static_cast<std::size_t>(gy / 2) * 60 + gx / 2];
      const bool cloudy = (DecodeQuality(QualityLayout::Sentinel2Scl, product.classes(gx / 2, gy / 2)) & kDefaultMaskFlags) != 0;
      double want = kIndexNoData;
      if (g != 0 && s != 0 && !cloudy) {
        const double greenReflectance = (g + -1000.0) / 10000.0, swirReflectance = (s + -1000.0) / 10000.0;
        want = static_cast<float>((greenReflectance - swirReflectance) / (greenReflectance + swirReflectance));
        ++values;
      }
      masked += cloudy;
      EXPECT_EQ(static_cast<float>(written[static_cast<std::size_t>(y) * 100 + x]), static_cast<float>(want)) << x << "," << y;
    }
  EXPECT_GT(values, 1000);
  EXPECT_GT(masked, 1000);
}

struct FaultCase {
  const char* name;
  std::string expression;
  const char* reason;
};

void PrintTo(const FaultCase& test, std::ostream* out) { *out << test.name; }

class IndexFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(IndexFaults, SayWhyTheIndexCannotBeComputed) {
  // A small product of the same kind is enough.
  TempFolder folder;
  Level1Product product = Landsat8Level1();
  product.dn = Dn;
  IndexRequest request;
  request.scene.files = {WriteLevel1Product(folder.Path().string(), product)};
  request.expression = GetParam().expression;
  const std::variant<IndexResult, SceneLoadError> computed = ComputeSpectralIndex(request);
  ASSERT_TRUE(std::holds_alternative<SceneLoadError>(computed));
  EXPECT_NE(std::get<SceneLoadError>(computed).reason.find(GetParam().reason), std::string::npos)
      << std::get<SceneLoadError>(computed).reason;
}

const FaultCase kFaults[] = {
    {"NotWellFormed", "(B5 - B4) / (B5 + ", "is not an expression: Unexpected end of expression at the end"},
    {"UnknownOperator", "B5 +* B4", "at character 5"},
    {"UnknownBand", "B5 / B99", "\"B99\" is neither an index (NDVI, EVI"},
    {"UnknownIndex", "NDVIX", "\"NDVIX\" is neither an index"},
    {"NoBand", "2 * 3", "it names no band"},
};
INSTANTIATE_TEST_SUITE_P(Expressions, IndexFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Products that cannot give an index: a sensor without the band, a product without the band's
// file, bands without a product's metadata, a mask without a quality band.
TEST(IndexFaults, ProductsThatCannotGiveIt) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "mss");
  std::filesystem::create_directories(folder.Path() / "partial");
  // Landsat 4-5 MSS has no short-wave infrared band.
  Level1Product mss;
  mss.product.spacecraft = "LANDSAT_5";
  mss.product.sensor = "MSS";
  mss.product.productId = "LM05_L1TP_190026_19900611_20200915_02_T2";
  mss.product.bandSuffixes = {"1", "2", "3", "4"};
  for (const char* suffix : {"1", "2", "3", "4"}) mss.factors.push_back({suffix, 0.9, 4.0, 1.8e-3, 0.01, {}, {}});
  mss.dn = [](std::size_t, int x, int y) { return 20.0 + x + y; };
  const std::string mssMetadata = WriteLevel1Product((folder.Path() / "mss").string(), mss);
  // Landsat 8 with B2, B3 and B4 only.
  Level1Product partial = Landsat8Level1();
  partial.factors.resize(3);
  partial.product.bandSuffixes = {"2", "3", "4"};
  partial.dn = [](std::size_t, int x, int y) { return 8000.0 + x + y; };
  const std::string partialMetadata = WriteLevel1Product((folder.Path() / "partial").string(), partial);
  // A plain GeoTIFF of three bands.
  RasterLayout layout;
  layout.bands = 3;
  layout.type = GDT_UInt16;
  layout.value = [](int b, int x, int y) { return 100.0 * b + x + y; };
  WriteRaster(folder / "plain.tif", layout);
  const struct {
    std::vector<std::string> files;
    std::string expression;
    bool masked;
    const char* reason;
  } cases[] = {
      {{mssMetadata}, "MNDWI", false, "Landsat 4-5 MSS has no swir1 band, which MNDWI needs"},
      {{mssMetadata}, "NDVI", true, "it has no quality band (QA_PIXEL, BQA or SCL) to mask with"},
      {{partialMetadata}, "NDVI", false, "NDVI needs B5 (nir), which the scene does not hold"},
      {{folder / "plain.tif"}, "NDVI", false, "the scene's sensor is not known, so neither is its nir band"},
      {{folder / "plain.tif"}, "(B3 - B2) / (B3 + B2)", false, "band B2 has no physical value: its bands carry no physical values"},
  };
  for (const auto& test : cases) {
    IndexRequest request;
    request.scene.files = test.files;
    // The planes hold what the product has.
    if (test.files.front() == partialMetadata) request.scene.bands = {"B2", "B3", "B4", "0", "0", "0", "0"};
    request.expression = test.expression;
    if (test.masked) request.maskFlags = kDefaultMaskFlags;
    const std::variant<IndexResult, SceneLoadError> computed = ComputeSpectralIndex(request);
    ASSERT_TRUE(std::holds_alternative<SceneLoadError>(computed)) << test.expression;
    EXPECT_NE(std::get<SceneLoadError>(computed).reason.find(test.reason), std::string::npos)
        << std::get<SceneLoadError>(computed).reason;
  }
}

}  // namespace
}  // namespace zandrel
