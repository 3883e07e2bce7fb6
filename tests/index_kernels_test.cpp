// The kernels of the spectral indices and the masks against plain references: each named index's
// published formula written out, free expressions against the same arithmetic, the fixed scale,
// the plane footprints by the part of each pixel each sample covers, the colour maps' anchors,
// the OIF and the counts that leave masked samples out, and the stretch's percentiles over the
// samples a mask leaves in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "kernels/band_expression.h"
#include "kernels/colour_maps.h"
#include "kernels/histogram.h"
#include "kernels/mask_overlay.h"
#include "kernels/oif.h"
#include "kernels/plane.h"
#include "kernels/plane_footprints.h"
#include "kernels/spectral_index.h"
#include "scene/spectral_index_source.h"
#include "scene/percentile_stretch.h"
#include "tests/scene_rasters.h"

namespace zandrel {
namespace {

// The published formulas, each in its own words: blue, green, red, nir, swir1, swir2.
struct Bands {
  // The order counts: RandomReflectances fills a Bands by position, so moving a field here would
  // silently give its numbers to another band.
  double blue, green, red, nir, swir1, swir2;
};

// The kernel's results are compared with these exactly, so the order of operations is part of the
// reference: an algebraically equal regrouping can differ in the last bit and fail. A name without
// a formula here records a failure, so an index added to the table cannot pass untested.
double Reference(std::string_view name, const Bands& b) {
  if (name == "NDVI") return (b.nir - b.red) / (b.nir + b.red);
  if (name == "EVI") return 2.5 * (b.nir - b.red) / (b.nir + 6.0 * b.red - 7.5 * b.blue + 1.0);
  if (name == "SAVI") return (1.0 + 0.5) * (b.nir - b.red) / (b.nir + b.red + 0.5);
  if (name == "NDWI") return (b.green - b.nir) / (b.green + b.nir);
  if (name == "MNDWI") return (b.green - b.swir1) / (b.green + b.swir1);
  if (name == "NBR") return (b.nir - b.swir2) / (b.nir + b.swir2);
  if (name == "NDBI") return (b.swir1 - b.nir) / (b.swir1 + b.nir);
  if (name == "NDSI") return (b.green - b.swir1) / (b.green + b.swir1);
  if (name == "NDMI") return (b.nir - b.swir1) / (b.nir + b.swir1);
  ADD_FAILURE() << "no reference for " << name;
  return 0;
}

// Turns the roles an index lists into the matching reflectances, so that the test can build the
// kernel's input rows from the same Bands that Reference reads.
double RoleValue(BandRole role, const Bands& b) {
  switch (role) {
    case BandRole::Blue: return b.blue;
    case BandRole::Green: return b.green;
    case BandRole::Red: return b.red;
    case BandRole::Nir: return b.nir;
    case BandRole::Swir1: return b.swir1;
    case BandRole::Swir2: return b.swir2;
  }
  return 0;
}

// Gives count + 1 rows, the same on each run because the seed is fixed. The range dips below zero,
// so numerators and denominators of both signs occur.
std::vector<Bands> RandomReflectances(int count) {
  std::mt19937 random(20230611);
  std::uniform_real_distribution<double> reflectance(-0.05, 0.9);
  std::vector<Bands> all;
  for (int i = 0; i < count; ++i)
    all.push_back({reflectance(random), reflectance(random), reflectance(random), reflectance(random), reflectance(random),
                   reflectance(random)});
  // Only NDVI becomes 0 / 0 on this row. SAVI's added 0.5 makes it 0 / 0.5 = 0, and NBR is -0.3 /
  // 0.3 = -1.
  all.push_back({0.1, 0.1, 0.0, 0.0, 0.3, 0.3});  // nir + red = 0: not a finite number
  return all;
}

TEST(NamedIndices, EqualTheirPublishedFormulasAtEveryValue) {
  const std::vector<Bands> values = RandomReflectances(5000);
  std::vector<std::string> names;
  for (const NamedIndex& index : NamedIndices()) {
    names.emplace_back(index.name);
    // One row per role, in the order of index.roles: ComputeNamedIndexRow gets bare pointers and
    // tells the bands apart by that position alone.
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(index.roleCount));
    for (const Bands& b : values)
      for (int j = 0; j < index.roleCount; ++j) rows[static_cast<std::size_t>(j)].push_back(RoleValue(index.roles[j], b));
    // The pointers are taken once the rows are full, since a push_back may move a row's storage
    // and leave an earlier pointer dangling.
    std::vector<const double*> pointers;
    for (const std::vector<double>& row : rows) pointers.push_back(row.data());
    std::vector<double> out(values.size());
    ComputeNamedIndexRow(index, pointers.data(), values.size(), out.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double expected = Reference(index.name, values[i]);
      // NaN is unequal to itself, so EXPECT_EQ would fail even where both sides are NaN; it has to
      // be asked for separately.
      if (std::isnan(expected)) EXPECT_TRUE(std::isnan(out[i])) << index.name;
      else EXPECT_EQ(out[i], expected) << index.name << " at " << i;
    }
  }
  // Pins the table's order as well as its contents. A new index needs an entry here and a formula
  // in Reference.
  EXPECT_EQ(names, (std::vector<std::string>{"NDVI", "EVI", "SAVI", "NDWI", "MNDWI", "NBR", "NDBI", "NDSI", "NDMI"}));
  EXPECT_EQ(FindNamedIndex("ndvi"), FindNamedIndex("NDVI"));
  // One letter too many finds nothing: a name has to match whole, not by its beginning.
  EXPECT_EQ(FindNamedIndex("NDVII"), nullptr);
}

TEST(IndexGrey, MapsTheFixedScaleRoundedHalfUp) {
  // Worked on -1 to 1: 0.5 gives 1.5 * 255 / 2 + 0.5 = 191.75, so 191, and 0 gives 127.5 + 0.5 =
  // 128. Values beyond the scale stop at 0 or 255, and NaN is expected as 0.
  const struct {
    double value, low, high;
    int grey;
  } cases[] = {{-1, -1, 1, 0},         {1, -1, 1, 255},   {0, -1, 1, 128},       {-2, -1, 1, 0},
               {5, -1, 1, 255},        {0.5, -1, 1, 191}, {-0.5, -1, 1, 64},    {0.25, 0, 0.5, 128},
               {300, 250, 350, 128},   {NAN, -1, 1, 0},   {-1.0 / 255, -1, 1, 127}};
  for (const auto& test : cases) {
    const double plain = std::floor((test.value - test.low) * 255.0 / (test.high - test.low) + 0.5);
    // NaN is held only against the table's own figure: it would pass through the clamp unchanged,
    // and converting it to int is undefined.
    if (!std::isnan(test.value)) {
      EXPECT_EQ(IndexGrey(test.value, test.low, test.high), static_cast<int>(std::clamp(plain, 0.0, 255.0)));
    }
    EXPECT_EQ(IndexGrey(test.value, test.low, test.high), test.grey) << test.value << " on " << test.low << "," << test.high;
  }
}

TEST(BandExpression, EvaluatesAsPlainDoubleArithmeticOnEveryThread) {
  std::string error;
  const auto expression = BandExpression::Parse("(B5 - B4) / (B5 + B4) + 0.5 * sqrt(abs(B8A)) - B5 * B5", error);
  ASSERT_TRUE(expression) << error;
  // Names() fixes the order of the values handed to Evaluate. It is not the order of the text,
  // which mentions B5 first, and a band used several times is listed once.
  ASSERT_EQ(expression->Names(), (std::vector<std::string>{"B4", "B5", "B8A"}));
  const std::vector<Bands> values = RandomReflectances(2000);
  // Both threads share the parsed expression, but each makes an evaluator of its own. Offset 0
  // takes the even rows and offset 1 the odd ones, so between them each row is evaluated once.
  const auto check = [&](int offset) {
    const auto evaluator = expression->MakeEvaluator();
    for (std::size_t i = static_cast<std::size_t>(offset); i < values.size(); i += 2) {
      // Any three columns would do, as the expression knows its bands only by name; these must
      // merely reach the array in the order of Names().
      const double b4 = values[i].red, b5 = values[i].nir, b8a = values[i].swir1;
      const double in[3] = {b4, b5, b8a};
      const double expected = (b5 - b4) / (b5 + b4) + 0.5 * std::sqrt(std::fabs(b8a)) - b5 * b5;
      const double got = evaluator->Evaluate(in);
      // The last row, where nir + red is 0, makes the quotient NaN, and NaN needs its own check
      // because it never compares equal.
      if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got));
      else EXPECT_EQ(got, expected) << i;
    }
  };
  std::thread other(check, 1);
  check(0);
  // The thread's copy of the lambda still refers to the locals of this test, so it must be joined
  // before they go out of scope.
  other.join();
}

TEST(BandExpression, NamesThePlaceOfWhatIsWrong) {
  // Each expected text is only a part of the message. Places count characters from 1: in "B5 +*
  // B4" the star is the fifth, and in "B4 = 3" the equals sign is the fourth.
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"(B5 - B4) / (B5 + ", "at the end"},
      {"B5 +* B4", "Unexpected operator \"*\" found at character 5"},
      {"B5 B4", "found at character 4"},
      {"sqrt(B5", "Missing parenthesis"},
      {"foo(B4)", "at character 4"},
      {"", "empty"},
      {"B4 = 3", "\"=\" at character 4 would assign to a band"},
      {"B4, B5", "gives 2 values"},
  };
  for (const auto& test : cases) {
    std::string error;
    EXPECT_FALSE(BandExpression::Parse(test.text, error)) << test.text;
    EXPECT_NE(error.find(test.said), std::string::npos) << test.text << ": " << error;
  }
  std::string error;
  // Comparisons contain an equals sign too, and must not be taken for the assignment refused
  // above.
  EXPECT_TRUE(BandExpression::Parse("B4 == 3 || B5 <= 2", error)) << error;
}

// The footprints cover the window as GDAL's average does: sample j the stretch
// [origin + j r, origin + (j + 1) r) of r = span / 2048 pixels, each pixel weighing the part of it
// the stretch covers (whole pixels 1), so that a footprint weighs r in all and each pixel of the
// window 1 over the samples it lies under; a window of whole pixels gives PlaneFootprints' whole
// 2048ths. Enlarging, and over 2048 pixels, each sample shows the pixel that holds its centre.
TEST(PlaneFootprints, CoverTheWindowByThePartOfEachPixelUnderEachSample) {
  // Spans just over 2048, fractional starts and thirds put sample edges at many places within a
  // pixel, while 65536 gives exactly 32 whole pixels to a sample. All are above 2048, so the axis
  // must reduce.
  const struct {
    double origin, span;
  } cases[] = {{0, 2049}, {10, 2048.5}, {3, 2531}, {0.5, 2600.5}, {100, 7600}, {1, 4097}, {2.25, 3000.75},
               {100.0 / 3, 8000.0 / 3}, {0, 65536}, {7, 3001}};
  for (const auto& test : cases) {
    const PlaneAxis axis = MapPlaneAxis(test.origin, test.span);
    ASSERT_TRUE(axis.reduce);
    const double ratio = test.span / kPlaneSide;
    ASSERT_EQ(axis.first, static_cast<long long>(std::floor(test.origin)));
    ASSERT_EQ(axis.end, static_cast<long long>(std::ceil(test.origin + test.span)));
    // Summed over all samples, to check afterwards that no pixel is lost or counted twice where
    // two footprints meet.
    std::map<long long, double> weightOfPixel;
    for (int j = 0; j < kPlaneSide; ++j) {
      const AxisFootprint& f = axis.footprints[static_cast<std::size_t>(j)];
      // Each edge is worked out from j itself rather than by adding ratio again and again, so
      // rounding does not build up along the 2048 samples. For span 2049, sample 0 covers pixel 0
      // and 1/2048 of pixel 1.
      const long double low = test.origin + static_cast<long double>(j) * ratio;
      const long double high = test.origin + static_cast<long double>(j + 1) * ratio;
      double total = 0;
      for (long long k = f.first; k < f.end; ++k) {
        // The part of [k, k + 1) inside [low, high).
        const long double covered = std::min<long double>(k + 1, high) - std::max<long double>(k, low);
        // firstWeight is asked first, so in a footprint of a single pixel it is the whole weight
        // and lastWeight plays no part. Pixels strictly between the two ends count 1.
        const double weight = k == f.first ? f.firstWeight : k == f.end - 1 ? f.lastWeight : 1.0;
        EXPECT_NEAR(weight, static_cast<double>(covered), 1e-7) << test.span << " sample " << j << " pixel " << k;
        total += weight;
        weightOfPixel[k] += weight;
      }
      EXPECT_NEAR(total, ratio, 1e-7) << test.span << " sample " << j;
      if (j > 0) {
        // Neighbouring footprints may share the one pixel their common edge cuts, and no more.
        EXPECT_GE(f.first, axis.footprints[static_cast<std::size_t>(j - 1)].end - 1);
      }
    }
    for (long long k = axis.first; k < axis.end; ++k) {
      // A pixel at the window's end counts only for the part inside it: with origin 0.5 and span
      // 2600.5, pixel 0 must total 0.5 and pixel 2600 must total 1.
      const long double inside = std::min<long double>(k + 1, test.origin + test.span) - std::max<long double>(k, test.origin);
      EXPECT_NEAR(weightOfPixel[k], static_cast<double>(inside), 1e-7) << test.span << " pixel " << k;
    }
    // A window of whole pixels: the same footprints, from its start, in whole 2048ths.
    if (test.origin == std::floor(test.origin) && test.span == std::floor(test.span)) {
      // PlaneFootprints is given only a length and counts pixels from 0, so the origin is added
      // before the two are compared.
      const std::vector<Footprint> whole = PlaneFootprints(static_cast<int>(test.span));
      for (int j = 0; j < kPlaneSide; ++j) {
        const AxisFootprint& f = axis.footprints[static_cast<std::size_t>(j)];
        const Footprint& w = whole[static_cast<std::size_t>(j)];
        ASSERT_EQ(w.first + static_cast<long long>(test.origin), f.first) << j;
        ASSERT_EQ(w.end + static_cast<long long>(test.origin), f.end) << j;
        // Exact equality is asked here, unlike the tolerances above, because the weights of such a
        // window are whole numbers in these units: the 1/2048 of span 2049 is simply 1.
        EXPECT_EQ(w.firstWeight, f.firstWeight * kWholeWeight) << j;
        // With one pixel only firstWeight has a meaning, so lastWeight is left out of the
        // comparison.
        if (f.end - f.first > 1) {
          EXPECT_EQ(w.lastWeight, f.lastWeight * kWholeWeight) << j;
        }
      }
    }
  }
  // A span of exactly 2048 still does not reduce, even when it starts in the middle of a pixel.
  for (const auto& test :
       {std::pair{0.0, 1000.0}, std::pair{13.0, 777.0}, std::pair{0.5, 2047.5}, std::pair{10.0, 2048.0}, std::pair{0.5, 2048.0}}) {
    const PlaneAxis axis = MapPlaneAxis(test.first, test.second);
    ASSERT_FALSE(axis.reduce);
    for (int c = 0; c < kPlaneSide; ++c) {
      // For origin 0.5 and span 2048 the centre of sample 0 is exactly 1.0, on the edge between
      // two pixels. The half-open test below gives it to pixel 1, not pixel 0.
      const double centre = test.first + (c + 0.5) * test.second / kPlaneSide;
      const long long pixel = axis.pixelOf[static_cast<std::size_t>(c)];
      EXPECT_TRUE(static_cast<double>(pixel) <= centre && centre < static_cast<double>(pixel + 1)) << c;
    }
  }
}

// Masked when more than half of the weight under the sample is.
TEST(PlaneFootprints, AMaskedSampleHasMoreThanHalfOfItsWeightMasked) {
  // The arguments are the masked weight and the whole weight. Exactly half, as 2 of 4, is not
  // masked, nor is a sample with no weight at all. A surplus of 2^-22 over half already counts, so
  // the comparison leaves no tolerance that wide.
  EXPECT_TRUE(MajorityMasked(2, 3));
  EXPECT_FALSE(MajorityMasked(2, 4));
  EXPECT_FALSE(MajorityMasked(0, 0));
  EXPECT_TRUE(MajorityMasked(0.5 + 1.0 / 4194304, 1));
  EXPECT_FALSE(MajorityMasked(0.5, 1));
}

TEST(ColourMaps, HoldTheirPublishedAnchors) {
  const ColourTable& viridis = ColourMapTable(ColourMap::Viridis);
  // The tolerance applies to each channel by itself, not to a distance between colours.
  const auto near = [](MapColour a, MapColour b, int by) {
    return std::abs(a.red - b.red) <= by && std::abs(a.green - b.green) <= by && std::abs(a.blue - b.blue) <= by;
  };
  EXPECT_TRUE(near(viridis[0], {68, 1, 84}, 3));
  EXPECT_TRUE(near(viridis[128], {33, 145, 140}, 3));
  EXPECT_TRUE(near(viridis[255], {253, 231, 37}, 4));
  // A perceptual map: its lightness rises with the grey value.
  double previous = -1;
  for (const MapColour& colour : viridis) {
    const double luma = 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue;
    // The slack of 0.5 lets the luma dip slightly between neighbours, as channels held in whole
    // numbers can make it: one step down in blue alone lowers it by 0.0722.
    EXPECT_GT(luma, previous - 0.5);
    previous = luma;
  }
  const ColourTable& diverging = ColourMapTable(ColourMap::Diverging);
  EXPECT_EQ(diverging[0], (MapColour{0x8c, 0x51, 0x0a}));
  EXPECT_EQ(diverging[255], (MapColour{0x01, 0x66, 0x5e}));
  // Among 256 entries the middle falls between 127 and 128, so the neutral grey is asked for
  // within a tolerance while the two ends are exact.
  EXPECT_TRUE(near(diverging[128], {0xf5, 0xf5, 0xf5}, 3));

  std::vector<std::uint8_t> plane(kPlaneSamples), invalid(kPlaneSamples), red(kPlaneSamples), green(kPlaneSamples),
      blue(kPlaneSamples);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    // The product wraps at 256, and as 7 is odd each run of 256 samples holds every grey value
    // once.
    plane[i] = static_cast<std::uint8_t>(i * 7);
    invalid[i] = i % 11 == 0;
  }
  ApplyColourMap(viridis, plane.data(), invalid.data(), {1, 2, 3}, red.data(), green.data(), blue.data());
  // The stride shares no factor with 11 or 256, so the samples visited include invalid ones and do
  // not keep meeting the same grey values.
  for (std::size_t i = 0; i < kPlaneSamples; i += 997) {
    const MapColour expected = invalid[i] ? MapColour{1, 2, 3} : viridis[plane[i]];
    EXPECT_EQ((MapColour{red[i], green[i], blue[i]}), expected) << i;
  }
}

std::vector<std::uint8_t> RandomPlane(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> plane(kPlaneSamples);
  for (std::uint8_t& sample : plane) sample = static_cast<std::uint8_t>(random() % 256);
  return plane;
}

// 1 is masked and 0 left in. Blocks are 90 samples wide and 64 rows high: in the first rows
// columns 0 to 89 are masked, then 450 to 539; in the next 64 rows the first masked columns are
// 270 to 359.
std::vector<std::uint8_t> RandomMask(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> mask(kPlaneSamples);
  // Blocks of cloud, as a mask is.
  for (std::size_t i = 0; i < kPlaneSamples; ++i) mask[i] = ((i / kPlaneSide / 64) * 7 + (i % kPlaneSide) / 90) % 5 == 0;
  // Scattered single samples break up the blocks, so that masked and unmasked samples also
  // alternate within short runs. Some may hit a sample already masked.
  for (int n = 0; n < 1000; ++n) mask[random() % kPlaneSamples] = 1;
  return mask;
}

TEST(OifExcluding, WithoutAMaskIsTheOifAndWithOneTheStatisticsOfTheSamplesLeftIn) {
  std::vector<std::vector<std::uint8_t>> bands;
  for (unsigned b = 0; b < 7; ++b) {
    // Band 0 has to come first, as every third sample of the others is derived from it: for b = 1
    // a 200 becomes 200 / 2 + 20 = 120. The largest such value is 255 / 7 + 120 = 156, so the cast
    // does not wrap.
    bands.push_back(RandomPlane(b + 1));
    // Bands that correlate, so that the triples differ.
    for (std::size_t i = 0; i < kPlaneSamples; i += 3) bands[b][i] = static_cast<std::uint8_t>(bands[0][i] / (b + 1) + b * 20);
  }
  std::vector<const std::uint8_t*> planes;
  for (const auto& band : bands) planes.push_back(band.data());
  const std::vector<std::uint8_t> none(kPlaneSamples, 0);
  OifSums full, excluding;
  AccumulateOifSums(planes, full);
  AccumulateOifSumsExcluding(planes, none.data(), excluding);
  EXPECT_EQ(excluding.samples, full.samples);
  for (int a = 0; a < 7; ++a) {
    // Compared exactly: a mask that leaves everything in must not change even the rounding of the
    // sums.
    EXPECT_EQ(excluding.sum[a], full.sum[a]);
    EXPECT_EQ(excluding.sq[a], full.sq[a]);
    for (int b = a + 1; b < 7; ++b) EXPECT_EQ(excluding.prod[a][b], full.prod[a][b]);
  }
  EXPECT_EQ(FindOifTripleExcluding(planes, none.data()), FindOifTriple(planes));

  const std::vector<std::uint8_t> mask = RandomMask(7);
  // The same OifSums is used again without being cleared, so this call must replace the earlier
  // figures and not add to them.
  AccumulateOifSumsExcluding(planes, mask.data(), excluding);
  std::int64_t counted = 0;
  for (std::uint8_t m : mask) counted += m == 0;
  EXPECT_EQ(excluding.samples, counted);
  // Two plain passes over the samples left in.
  double mean[7];
  for (int a = 0; a < 7; ++a) {
    double sum = 0;
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      if (mask[i] == 0) sum += bands[a][i];
    // Sums of whole grey values are exact in a double at this size, so the order of adding does
    // not matter here, unlike for the deviations below.
    EXPECT_EQ(excluding.sum[a], sum);
    mean[a] = sum / static_cast<double>(counted);
  }
  for (int a = 0; a < 7; ++a)
    for (int b = a; b < 7; ++b) {
      // These terms are rounded, so exact equality also ties the kernel to the rounding of this
      // pass: deviations from the finished mean, added in sample order. Only pairs with a < b are
      // read from prod; the squares are in sq.
      double sum = 0;
      for (std::size_t i = 0; i < kPlaneSamples; ++i)
        if (mask[i] == 0) sum += (bands[a][i] - mean[a]) * (bands[b][i] - mean[b]);
      EXPECT_EQ(a == b ? excluding.sq[a] : excluding.prod[a][b], sum) << a << "," << b;
    }
}

TEST(CountPlaneExcluding, CountsTheSamplesTheMaskLeavesIn) {
  const std::vector<std::uint8_t> plane = RandomPlane(3), mask = RandomMask(5);
  Histogram256 counts;
  CountPlaneExcluding(plane.data(), mask.data(), counts);
  Histogram256 plain;
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    if (mask[i] == 0) ++plain[plane[i]];
  // The largest bin is found by hand, to be compared with the maxCount that CountPlaneExcluding
  // leaves in its result.
  std::int32_t largest = 0;
  for (int g = 0; g < 256; ++g) {
    EXPECT_EQ(counts[g], plain[g]) << g;
    largest = std::max(largest, plain[g]);
  }
  EXPECT_EQ(counts.maxCount, largest);
  // Expected as 0 although millions of random samples are spread over just 256 values, so do not
  // read minCount as the smallest bin.
  EXPECT_EQ(counts.minCount, 0);
}

TEST(MaskOverlay, WashesMaskedSamplesHalfwayToMagenta) {
  const std::vector<std::uint8_t> red = RandomPlane(11), green = RandomPlane(12), blue = RandomPlane(13), mask = RandomMask(1);
  std::vector<std::uint8_t> r(kPlaneSamples), g(kPlaneSamples), b(kPlaneSamples);
  WashMaskedSamples(mask.data(), red.data(), green.data(), blue.data(), r.data(), g.data(), b.data());
  for (std::size_t i = 0; i < kPlaneSamples; i += 101) {
    if (mask[i] == 0) {
      EXPECT_EQ(r[i], red[i]);
      EXPECT_EQ(g[i], green[i]);
      EXPECT_EQ(b[i], blue[i]);
    } else {
      // Halves round down: a red of 200 becomes 227, a green of 201 becomes 100, and a blue of 255
      // stays 255.
      EXPECT_EQ(r[i], (red[i] + 255) / 2);
      EXPECT_EQ(g[i], green[i] / 2);
      EXPECT_EQ(b[i], (blue[i] + 255) / 2);
    }
  }
}

// The percentiles of the stretch over the valid samples the mask leaves in, for both ways of
// finding them (the sort of single precision, the counts of 16 bits); every valid sample is mapped.
TEST(StretchExcluding, PercentilesComeFromTheSamplesTheMaskLeavesIn) {
  std::mt19937 random(99);
  std::vector<std::uint16_t> samples(kPlaneSamples);
  const std::vector<std::uint8_t> mask = RandomMask(2);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    // Masked samples are bright, as clouds are: they would pull the high percentile up.
    samples[i] = mask[i] != 0 ? static_cast<std::uint16_t>(40000 + random() % 20000) : static_cast<std::uint16_t>(random() % 12000);
    // Set last, so fill falls on masked and unmasked samples alike.
    if (i % 997 == 0) samples[i] = 0;  // fill
  }
  std::vector<double> leftIn, all;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    all.push_back(samples[i]);
    leftIn.push_back(mask[i] != 0 ? 0.0 : samples[i]);  // 0: left out, as fill is
  }
  testing::PlainValidity validity{std::nullopt, true};
  const auto range = testing::PlainRange(leftIn, validity);
  ASSERT_TRUE(range);
  // The limits come from leftIn but the mapping runs over all, since a masked sample still gets a
  // grey value from limits it had no part in.
  const std::vector<std::uint8_t> expected = testing::PlainStretchBetween(all, validity, (*range)[0], (*range)[1]);
  SampleValidity excluding;
  excluding.zeroIsFill = true;
  excluding.excluded = mask.data();
  std::vector<std::uint8_t> grey(kPlaneSamples);
  const auto binned = StretchToGrey(samples.data(), kPlaneSamples, excluding, SceneStretch{}, grey.data());
  ASSERT_TRUE(binned);
  EXPECT_EQ(binned->low, (*range)[0]);
  EXPECT_EQ(binned->high, (*range)[1]);
  EXPECT_TRUE(grey == expected);
  // A float holds each 16-bit value exactly, so the other way of finding the percentiles must give
  // the same limits and the same plane.
  std::vector<float> floats(samples.begin(), samples.end());
  const auto sorted = StretchToGrey(floats.data(), kPlaneSamples, excluding, SceneStretch{}, grey.data());
  ASSERT_TRUE(sorted);
  EXPECT_EQ(sorted->low, (*range)[0]);
  EXPECT_EQ(sorted->high, (*range)[1]);
  EXPECT_TRUE(grey == expected);
  // Every valid sample masked: the percentiles are those of all of them.
  const std::vector<std::uint8_t> everything(kPlaneSamples, 1);
  // Only the pointer is set, so the mask has to stay alive until the stretch has run.
  excluding.excluded = everything.data();
  const auto fallback = StretchToGrey(samples.data(), kPlaneSamples, excluding, SceneStretch{}, grey.data());
  const auto plain = testing::PlainRange(all, validity);
  ASSERT_TRUE(fallback && plain);
  EXPECT_EQ(fallback->low, (*plain)[0]);
  EXPECT_EQ(fallback->high, (*plain)[1]);
}

}  // namespace
}  // namespace zandrel
