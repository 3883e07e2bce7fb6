// A grid computation brought to the plane against GDAL's own resampling of the same values, the
// load's rule: over windows of whole pixels that are no multiple of 2048, and one of fractions of
// pixels (as a coarser band's part of the load's square is), each plane sample is GDAL's average
// with its fractional edge weights over the valid values only (nodata and non-finite ones take no
// part); a window of 2048 pixels or fewer takes GDAL's nearest pixel; the sums are the same on one
// thread as on several. The windows are wider than tall and taller than wide too, but never
// exactly twice 2048 pixels across over a fraction of 2048 down, where GDAL 3.6 weighs a sample's
// rows alike (a square window, as the load's are, never is).
// The mask plane: a sample is masked where GDAL's average of the mask is above one half, the mask
// written as +1 masked and -1 clear so that this is GDAL's average above 0 (GDAL 3.6 gives the
// mean of a floating-point band in single precision, which rounds a mean a little above one half
// to one half but keeps the sign of one a little above 0).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "kernels/quality_flags.h"
#include "scene/gdal/band_choice.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/grid_computation.h"
#include "scene/gdal/quality_mask.h"
#include "tests/gdal_average.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;
using namespace gdal;

constexpr int kWidth = 7650, kHeight = 3050;
constexpr double kFileNoData = -9999;

// A Float32 band of random values in [-1, 1], with nodata, not-a-number and infinite pixels here
// and there and in runs (a sample with none of its pixels valid has no value).
struct ValueRaster {
  TempFolder folder;
  std::string path = folder / "values.tif";
  std::vector<double> values;  // as the band holds them, not a number where a pixel has no value
  ValueRaster() {
    StartGdal();
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        float v = value(random);
        const std::uint32_t pick = random() % 1000;
        if (pick < 40 || (x / 7 + y / 5) % 97 == 0) v = static_cast<float>(kFileNoData);
        else if (pick < 50) v = std::nanf("");
        else if (pick < 55) v = pick % 2 ? INFINITY : -INFINITY;
        samples[static_cast<std::size_t>(y) * kWidth + x] = v;
      }
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", nullptr};
    GDALDatasetH dataset = GDALCreate(driver, path.c_str(), kWidth, kHeight, 1, GDT_Float32, const_cast<char**>(options));
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    GDALSetRasterNoDataValue(band, kFileNoData);
    EXPECT_EQ(GDALRasterIO(band, GF_Write, 0, 0, kWidth, kHeight, samples.data(), kWidth, kHeight, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(dataset);
    values.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
      values[i] = std::isfinite(samples[i]) && samples[i] != kFileNoData ? samples[i] : std::nan("");
  }
};

const ValueRaster& TheValues() {
  static const ValueRaster raster;
  return raster;
}

// The value of each pixel as it is.
class CopyRule final : public GridRowRule {
 public:
  void Compute(const double* const* dn, std::size_t count, double* out) override {
    std::memcpy(out, dn[0], count * sizeof(double));
  }
};

GridBand BandOver(const std::string& path, const ValueWindow& window) {
  StartGdal();
  std::variant<SourceBands, SceneLoadError> listed = ListSourceBands({path});
  EXPECT_TRUE(std::holds_alternative<SourceBands>(listed));
  std::string reason;
  std::optional<GridBand> band = InspectGridBand(std::get<SourceBands>(listed).all.at(0), reason);
  EXPECT_TRUE(band) << reason;
  band->window = {window.x, window.y, window.width, window.height};
  return *band;
}

struct PlaneSums {
  std::vector<double> sum = std::vector<double>(kPlaneSamples, -1), weight = std::vector<double>(kPlaneSamples, -1);
};

PlaneSums Reduce(const GridBand& band, int workers) {
  GridComputation computation;
  computation.bands = {band};
  computation.workers = workers;
  computation.makeRule = [] { return std::make_unique<CopyRule>(); };
  PlaneSums sums;
  const PlaneRowSink sink = [&](int row, const double* sum, const double* weight) {
    std::memcpy(sums.sum.data() + static_cast<std::size_t>(row) * kPlaneSide, sum, kPlaneSide * sizeof(double));
    std::memcpy(sums.weight.data() + static_cast<std::size_t>(row) * kPlaneSide, weight, kPlaneSide * sizeof(double));
  };
  std::string reason;
  EXPECT_TRUE(ReduceOntoPlane(computation, sink, {}, reason)) << reason;
  return sums;
}

// Whether the program's mean, in double, is the mean GDAL gives: the same value in single
// precision (GDAL 3.6 averages a floating-point band in single precision, from single-precision
// samples, as these are), or either of two where the program's mean lies on their midpoint to the
// last bits of double precision (the sums taken in another order).
bool SameMean(double mine, double gdal) {
  const float rounded = static_cast<float>(mine), theirs = static_cast<float>(gdal);
  if (rounded == theirs) return true;
  const double midpoint = (static_cast<double>(rounded) + static_cast<double>(theirs)) / 2;
  return std::nextafter(rounded, theirs) == theirs && std::fabs(mine - midpoint) <= 1e-14 * std::fabs(mine);
}

struct WindowCase {
  const char* name;
  ValueWindow window;
};

void PrintTo(const WindowCase& test, std::ostream* out) { *out << test.name; }

class PlaneReduction : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PlaneReduction, IsGdalsAverageOrNearestOfTheValidValues) {
  const ValueRaster& raster = TheValues();
  const ValueWindow& window = GetParam().window;
  const GridBand band = BandOver(raster.path, window);
  const PlaneSums sums = Reduce(band, 4);
  const bool average = window.width > kPlaneSide;
  ASSERT_EQ(window.width > kPlaneSide, window.height > kPlaneSide) << "GDAL takes one resampling for both axes";
  const std::vector<double> reference = GdalPlaneOf(raster.values, kWidth, kHeight, window,
                                                    average ? GRIORA_Average : GRIORA_NearestNeighbour, GDT_Float32);
  std::size_t wrong = 0, values = 0, none = 0;
  for (int r = 0; r < kPlaneSide; ++r)
    for (int c = 0; c < kPlaneSide; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * kPlaneSide + c;
      ASSERT_GE(sums.weight[i], 0) << "row " << r << " was not given";
      const bool hasValue = sums.weight[i] > 0;
      const bool gdalHasValue = !std::isnan(reference[i]);
      const double mean = hasValue ? sums.sum[i] / sums.weight[i] : 0;
      const bool same = hasValue == gdalHasValue &&
                        (!hasValue || (average ? SameMean(mean, reference[i]) : mean == reference[i]));
      if (!same && ++wrong < 6)
        ADD_FAILURE() << "sample " << c << "," << r << ": " << (hasValue ? std::to_string(mean) : "none")
                      << " where GDAL gives " << reference[i];
      values += hasValue;
      none += !hasValue;
    }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(values, kPlaneSamples / 2);
  EXPECT_GT(none, 0u) << "a sample without a valid pixel";
  // The sums do not depend on how many threads take them.
  const PlaneSums alone = Reduce(band, 1);
  EXPECT_TRUE(alone.sum == sums.sum);
  EXPECT_TRUE(alone.weight == sums.weight);
}

const WindowCase kWindows[] = {
    {"Wide7600By2300", {13, 7, 7600, 2300}},
    {"Tall2500By3001", {5, 11, 2500, 3001}},
    {"WholeRaster", {0, 0, kWidth, kHeight}},
    {"Just2049", {100, 200, 2049, 2049}},
    {"FractionsOfPixels", {10.5, 20.25, 2300.5, 2600.75}},
    {"Copy2048", {31, 17, 2048, 2048}},
    {"Nearest1500By777", {21, 3, 1500, 777}},
};
INSTANTIATE_TEST_SUITE_P(Windows, PlaneReduction, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr int kQualitySide = 4200;

// A QA_PIXEL band whose clouds cover blocks wholly, by half at random or every other column, so
// that many samples have about half of their weight masked, and over 4096 pixels (two by two a
// sample) some exactly half, which is not masked.
struct QualityRaster {
  TempFolder folder;
  std::string path = folder / "quality.tif";
  std::vector<double> masked;  // +1 where a pixel carries a flag of the default mask, -1 elsewhere
  QualityRaster() {
    StartGdal();
    std::mt19937 random(7);
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(kQualitySide) * kQualitySide);
    masked.resize(samples.size());
    for (int y = 0; y < kQualitySide; ++y)
      for (int x = 0; x < kQualitySide; ++x) {
        // Blocks of no cloud, of every other column cloudy, of half the pixels cloudy at random
        // and of cloud alone; every fifth clear pixel holds snow, which the mask leaves clear.
        const int cover = ((x / 64) + 2 * (y / 48)) % 4;
        const bool cloudy = cover == 3 || (cover == 1 && x % 2 == 0) || (cover == 2 && random() % 2 == 0);
        std::uint16_t value = cloudy ? 22280 : 21824;
        if (!cloudy && x % 5 == 0) value = 21824 | (1 << 5);
        samples[static_cast<std::size_t>(y) * kQualitySide + x] = value;
        masked[static_cast<std::size_t>(y) * kQualitySide + x] =
            (DecodeQuality(QualityLayout::LandsatQaPixel, value) & kDefaultMaskFlags) != 0 ? 1.0 : -1.0;
      }
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", nullptr};
    GDALDatasetH dataset = GDALCreate(driver, path.c_str(), kQualitySide, kQualitySide, 1, GDT_UInt16, const_cast<char**>(options));
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, kQualitySide, kQualitySide, samples.data(), kQualitySide,
                           kQualitySide, GDT_UInt16, 0, 0),
              CE_None);
    GDALClose(dataset);
  }
};

struct MaskCase {
  const char* name;
  ValueWindow window;
  bool halves;  // whether some samples are masked by exactly half of their weight
};

void PrintTo(const MaskCase& test, std::ostream* out) { *out << test.name; }

class MaskReduction : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskReduction, MasksWhereMoreThanHalfOfGdalsAverageIsMasked) {
  static const QualityRaster raster;
  const ValueWindow& window = GetParam().window;
  GridBand band = BandOver(raster.path, window);
  std::string reason;
  const std::optional<std::vector<std::uint8_t>> mask =
      ComputeMaskPlane(band, QualityLayout::LandsatQaPixel, 4, kDefaultMaskFlags, {}, reason);
  ASSERT_TRUE(mask) << reason;
  const bool average = window.width > kPlaneSide;
  const std::vector<double> reference =
      GdalPlaneOf(raster.masked, kQualitySide, kQualitySide, window, average ? GRIORA_Average : GRIORA_NearestNeighbour);
  std::size_t wrong = 0, masked = 0, half = 0;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const bool gdalMasked = reference[i] > 0;
    half += reference[i] == 0;
    if ((*mask)[i] != (gdalMasked ? 1 : 0) && ++wrong < 6)
      ADD_FAILURE() << "sample " << i % kPlaneSide << "," << i / kPlaneSide << ": " << int{(*mask)[i]}
                    << " where GDAL's mean of the mask (+1 masked, -1 clear) is " << reference[i];
    masked += (*mask)[i];
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(masked, kPlaneSamples / 5);
  EXPECT_LT(masked, kPlaneSamples * 4 / 5);
  if (GetParam().halves) {
    EXPECT_GT(half, 10000u) << "samples masked by exactly one half";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MaskReduction,
                         ::testing::Values(MaskCase{"Wide4150By2300", {13, 7, 4150, 2300}, false},
                                           MaskCase{"Tall2500By3001", {5, 11, 2500, 3001}, false},
                                           MaskCase{"Square3001", {40, 20, 3001, 3001}, false},
                                           MaskCase{"TwoByTwoASample", {6, 20, 4096, 4096}, true},
                                           MaskCase{"Nearest1900", {3, 8, 1900, 1900}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel
