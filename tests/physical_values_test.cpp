// Physical values by the products' own metadata: Landsat 5, 7 and 8 Level-1 scenes (Collection 2's
// MTL groups, and Collection 1's for Landsat 7) give top-of-atmosphere reflectance, sun-corrected,
// and brightness temperature; Sentinel-2 Level-1C and Level-2A products, before and after
// processing baseline 04.00, give reflectance with their offset and quantification value. Each is
// checked at many places against the published formula written out here, from the MTL's or the
// MTD's numbers and the DN that GDAL reads from the band file at the probed pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "scene/scene_description.h"
#include "scene/scene_import.h"
#include "tests/physical_products.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;

double LandsatDn(std::size_t band, int x, int y) {
  // The band number shifts the pattern, so one place can be fill in one band and data in the next:
  // (0, 0) is 0 in band 0 but 6900 in band 1.
  if ((x * 7 + y * 3 + static_cast<int>(band)) % 23 == 0) return 0;  // fill
  // The values run from 6000 to below 18000 for up to eight bands on the 48 by 40 grid. They fit
  // UInt16, and a data pixel is never 0.
  return 6000.0 + 900.0 * static_cast<double>(band) + 37.0 * x + 101.0 * y + (x * y) % 17;
}

// A function pointer rather than a finished product, so each test builds its own copy and can set
// its callbacks.
struct LandsatCase {
  const char* name;
  Level1Product (*make)();
};

// GoogleTest finds this by its name and argument types and prints the case's name instead of its
// bytes.
void PrintTo(const LandsatCase& test, std::ostream* out) { *out << test.name; }

class LandsatPhysicalValues : public ::testing::TestWithParam<LandsatCase> {};

// The band of each plane of a sensor's defaults, as suffixes of its factors.
std::map<std::string, std::size_t> FactorsByName(const Level1Product& product) {
  std::map<std::string, std::size_t> byName;
  // Probed values are named with a B before the suffix, so Landsat 8's "10" is looked up as "B10"
  // and gives index 6.
  for (std::size_t i = 0; i < product.factors.size(); ++i) byName["B" + product.factors[i].suffix] = i;
  return byName;
}

// Writes a product, loads it from its MTL alone, probes a grid of places and works out each value
// again from the stored DN and the factors.
TEST_P(LandsatPhysicalValues, EqualThePublishedFormulasOfTheMtlsFactors) {
  TempFolder folder;
  Level1Product product = GetParam().make();
  product.dn = LandsatDn;
  const std::string metadata = WriteLevel1Product(folder.Path().string(), product);
  SceneLoadResult result = LoadScene(SceneRequest{{metadata}, {}, {}, {}});
  ASSERT_TRUE(result) << result.Error().reason;
  // The loops below call the probe without checking it again.
  ASSERT_TRUE(result.Scene().probe);
  const std::map<std::string, std::size_t> byName = FactorsByName(product);
  // Reflectance is divided by the sine of the sun's elevation. For Landsat 8's 61.84 degrees that
  // is about 0.882, so a DN of 10000 gives (0.2 - 0.1) / 0.882, about 0.113.
  const double sine = std::sin(product.sunElevation * std::numbers::pi / 180.0);
  // Holds the bands in the order of product.factors, so the index found by name serves both. The
  // samples come from the files, not from LandsatDn, so the expected values rest on what was
  // really stored.
  std::vector<std::vector<double>> dn;
  for (const Level1BandFactors& f : product.factors)
    dn.push_back(ReadWholeBand((folder.Path() / LandsatBandFile(product.product, f.suffix)).string()));
  int reflectances = 0, temperatures = 0, fills = 0;
  for (int row = 3; row < kPlaneSide; row += 97)
    for (int column = 5; column < kPlaneSide; column += 89) {
      const ProbedPlace place = result.Scene().probe->Probe(column, row);
      ASSERT_TRUE(place.sourcePixel);
      // The place is given in pixels of the source raster, not of the plane, which is why it can
      // index the samples read above.
      const int x = static_cast<int>((*place.sourcePixel)[0]), y = static_cast<int>((*place.sourcePixel)[1]);
      for (const ProbedValue& value : place.values) {
        ASSERT_TRUE(byName.contains(value.name)) << value.name;
        const std::size_t i = byName.at(value.name);
        const Level1BandFactors& f = product.factors[i];
        const double sample = dn[i][static_cast<std::size_t>(y) * product.width + x];
        // Fill must give no physical value. Without this branch the formulas would turn the 0 into
        // a number that looks real, such as a reflectance of -0.1 / sine for Landsat 8.
        if (sample == 0) {
          EXPECT_FALSE(value.valid);
          EXPECT_FALSE(value.physical.has_value()) << value.name << " has a physical value at fill";
          ++fills;
          continue;
        }
        ASSERT_TRUE(value.physical.has_value()) << value.name;
        const double radiance = f.radianceMultiply * sample + f.radianceAdd;
        ASSERT_TRUE(value.radiance.has_value()) << value.name;
        EXPECT_DOUBLE_EQ(*value.radiance, radiance) << value.name;
        // Having K1 is what makes a band thermal here. For Landsat 8's B10 a DN of 15000 gives a
        // radiance of 5.113, and 1321.0789 / ln(774.8853 / 5.113 + 1) is about 262.8 K. The sun's
        // elevation plays no part.
        if (f.k1) {
          EXPECT_EQ(value.physicalUnit, "K");
          EXPECT_DOUBLE_EQ(*value.physical, *f.k2 / std::log(*f.k1 / radiance + 1.0)) << value.name << " at " << x << "," << y;
          ++temperatures;
        } else {
          EXPECT_EQ(value.physicalUnit, "reflectance");
          EXPECT_DOUBLE_EQ(*value.physical, (*f.reflectanceMultiply * sample + *f.reflectanceAdd) / sine)
              << value.name << " at " << x << "," << y;
          ++reflectances;
        }
        // The source value stays the DN, as the readout printed it before.
        EXPECT_EQ(value.value, sample);
        EXPECT_TRUE(value.integral);
      }
    }
  // These counts make sure that each branch really ran; a probe that returned no values would
  // otherwise pass.
  EXPECT_GT(reflectances, 100);
  EXPECT_GT(temperatures, 10);
  EXPECT_GT(fills, 0);
}

const LandsatCase kLandsatCases[] = {
    {"Landsat8Collection2", Landsat8Level1},
    {"Landsat7Collection1", Landsat7Level1Collection1},
    {"Landsat5Collection2", Landsat5Level1},
};
// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Products, LandsatPhysicalValues, ::testing::ValuesIn(kLandsatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Sentinel-2 ---

double Sentinel2Dn(const std::string& band, int x, int y) {
  if ((x + 2 * y) % 31 == 0) return 0;  // no data
  // The third character of the name tells bands apart, so a name needs at least three. B04 adds 52
  // and gives 981 at (1, 0); B11 adds 13. B02 and B12 both add 26, but on grids of different pixel
  // size.
  return 900.0 + 13.0 * (band[2] - '0') + 29.0 * x + 7.0 * y;
}

struct Sentinel2Case {
  const char* name;
  bool level2A;
  const char* baseline;
  bool jpeg2000;
};

void PrintTo(const Sentinel2Case& test, std::ostream* out) { *out << test.name; }

class Sentinel2PhysicalValues : public ::testing::TestWithParam<Sentinel2Case> {};

// Checks the description of the product first, then the loaded values. The expected offset comes
// from the same function that the writer used for the metadata.
TEST_P(Sentinel2PhysicalValues, AreTheDnPlusTheOffsetOverTheQuantificationValue) {
  TempFolder folder;
  Sentinel2Product product;
  product.level2A = GetParam().level2A;
  product.baseline = GetParam().baseline;
  product.jpeg2000 = GetParam().jpeg2000;
  product.dn = Sentinel2Dn;
  // Gives the values 0 to 11. The writer uses them for the Level-2A cases only.
  product.classes = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 12); };
  const std::string metadata = WriteSentinel2Product(folder.Path().string(), product);
  // The band dialog's description names the bands by the sensor.
  const auto described = DescribeScene({metadata});
  // The error is taken out only when the assertion fails; on success std::get would throw here.
  ASSERT_TRUE(std::holds_alternative<SceneDescription>(described)) << std::get<SceneLoadError>(described).reason;
  EXPECT_EQ(std::get<SceneDescription>(described).sensor, "Sentinel-2 MSI");
  // An equal count means that the classification, the true colour image and the 60 m names without
  // files are not offered as bands.
  EXPECT_EQ(std::get<SceneDescription>(described).bands.size(), product.bands.size());

  SceneLoadResult result = LoadScene(SceneRequest{{metadata}, {}, {}, {}});
  ASSERT_TRUE(result) << result.Error().reason;
  // Six bands fill six of the seven planes. The empty one, index 5, is the plane that holds the
  // thermal band of Landsat 8, and Sentinel-2 has none.
  EXPECT_EQ(result.Scene().loaded, (std::array<std::uint8_t, kBandCount>{1, 1, 1, 1, 1, 0, 1}));
  const double offset = Sentinel2Offset(product);
  std::map<std::string, std::vector<double>> dn;
  std::map<std::string, int> metres;
  for (const Sentinel2Band& band : product.bands) {
    dn[band.name] = ReadWholeBand(Sentinel2BandPath(folder.Path().string(), product, band.name));
    metres[band.name] = band.metres;
  }
  int checked = 0, noData = 0;
  for (int row = 1; row < kPlaneSide; row += 61)
    for (int column = 2; column < kPlaneSide; column += 67) {
      const ProbedPlace place = result.Scene().probe->Probe(column, row);
      ASSERT_TRUE(place.sourcePixel);
      for (const ProbedValue& value : place.values) {
        ASSERT_TRUE(dn.contains(value.name)) << value.name;
        // The 20 m bands' pixel under the 10 m pixel.
        const int scale = metres[value.name] / 10;
        const int side = product.side10 / scale;
        // The source pixel counts in 10 m pixels. In a 20 m band the scale is 2, so (13, 6)
        // becomes (6, 3), and with a side of 32 its sample is at 3 * 32 + 6 = 102.
        const int x = static_cast<int>((*place.sourcePixel)[0]) / scale, y = static_cast<int>((*place.sourcePixel)[1]) / scale;
        const double sample = dn[value.name][static_cast<std::size_t>(y) * side + x];
        if (sample == 0) {
          EXPECT_FALSE(value.physical.has_value());
          ++noData;
          continue;
        }
        ASSERT_TRUE(value.physical.has_value()) << value.name;
        EXPECT_EQ(value.physicalUnit, "reflectance");
        // A small DN with an offset gives a negative reflectance, and it still counts as a value:
        // 981 from baseline 04.00 gives (981 - 1000) / 10000 = -0.0019. Only a DN of 0 means no
        // data.
        EXPECT_DOUBLE_EQ(*value.physical, (sample + offset) / product.quantification) << value.name << " at " << x << "," << y;
        ++checked;
      }
    }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(noData, 0);
}

// Each level has one baseline before 04.00 and one from it on, so both are read with and without
// the offset list. The 02.14 case also covers GeoTIFF band files.
const Sentinel2Case kSentinel2Cases[] = {
    {"Level1CBaseline0301", false, "03.01", true},
    {"Level1CBaseline0400", false, "04.00", true},
    {"Level2ABaseline0214", true, "02.14", false},
    {"Level2ABaseline0509", true, "05.09", true},
};
INSTANTIATE_TEST_SUITE_P(Products, Sentinel2PhysicalValues, ::testing::ValuesIn(kSentinel2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The metadata file's band files must lie below its folder, and it must be a product's.
struct MetadataFaultCase {
  const char* name;
  // Takes the whole text of a good metadata file and returns the faulty one. The lambdas in the
  // table capture nothing, so they convert to this plain pointer.
  std::string (*edit)(std::string text);
  const char* reason;
};

void PrintTo(const MetadataFaultCase& test, std::ostream* out) { *out << test.name; }

class Sentinel2MetadataFaults : public ::testing::TestWithParam<MetadataFaultCase> {};

// The product is valid until its metadata is edited, so the refusal comes from that one edit. It
// is a Level-1C product, whose element names the edits rely on.
TEST_P(Sentinel2MetadataFaults, AreRefusedWithTheirReason) {
  TempFolder folder;
  Sentinel2Product product;
  product.dn = Sentinel2Dn;
  product.jpeg2000 = false;
  const std::string metadata = WriteSentinel2Product((folder.Path() / "safe").string(), product);
  std::ofstream((folder.Path() / "outside.tif").string()) << "";
  const std::string text = GetParam().edit(ReadText(metadata));
  // The temporary stream closes at the end of the statement, so the edited text is on disk before
  // the scene is loaded.
  std::ofstream(metadata, std::ios::trunc) << text;
  SceneLoadResult result = LoadScene(SceneRequest{{metadata}, {}, {}, {}});
  ASSERT_FALSE(result);
  // Only a part of the message is compared, so the wording around it may change.
  EXPECT_NE(result.Error().reason.find(GetParam().reason), std::string::npos) << result.Error().reason;
}

// The searched strings must match the writer's output to the letter; an edit that finds nothing
// leaves a good product, and the test then fails because it loads. NoBandThere renames the bands
// in the metadata only, so the files on disk no longer match any name.
const MetadataFaultCase kMetadataFaults[] = {
    {"PathUpTheTree", [](std::string t) { return ReplaceAll(t, "<IMAGE_FILE>GRANULE", "<IMAGE_FILE>../GRANULE"); },
     "which is not a path below its folder"},
    {"AbsolutePath", [](std::string t) { return ReplaceAll(t, "<IMAGE_FILE>GRANULE", "<IMAGE_FILE>/GRANULE"); },
     "which is not a path below its folder"},
    {"NoQuantificationValue",
     [](std::string t) { return ReplaceAll(t, "<QUANTIFICATION_VALUE unit=\"none\">10000</QUANTIFICATION_VALUE>", ""); },
     "it gives no QUANTIFICATION_VALUE"},
    {"NoBandThere", [](std::string t) { return ReplaceAll(t, "T33UUP_20230611T100559_B", "T33UUP_20230611T100559_X"); },
     "it names no band file that is there"},
    {"NotXml", [](std::string) { return std::string("<Level-1C_User_Product><"); }, "it is not well-formed XML"},
};
INSTANTIATE_TEST_SUITE_P(Faults, Sentinel2MetadataFaults, ::testing::ValuesIn(kMetadataFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The readout's line gives the physical values only while View > Physical Values is on: a session
// that never turns them on prints what it printed before.
TEST(PhysicalReadout, LineGivesThemOnlyWhenTurnedOn) {
  TempFolder folder;
  Level1Product product = Landsat8Level1();
  product.dn = LandsatDn;
  const std::string metadata = WriteLevel1Product(folder.Path().string(), product);
  // The three moves go to the same place, so their lines can differ only through the switch. That
  // place must not be fill in any band, since a number is expected from every plane.
  const SessionRun run = RunSession(folder, "move 500 400\nphysical on\nmove 500 400\ncopy\nphysical off\nmove 500 400\n",
                                    {"--scene", metadata});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  // Three moves and one copy print a line each; switching the values on and off prints nothing.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0].find("physical_values="), std::string::npos) << lines[0];
  EXPECT_EQ(lines[3], lines[0]);
  // Searching backwards from position 0 tests for a prefix: the values are added at the end and
  // the rest of the line stays unchanged.
  ASSERT_EQ(lines[1].rfind(lines[0] + " physical_values=", 0), 0u) << lines[1];
  const std::string values = lines[1].substr(lines[0].size() + std::string(" physical_values=").size());
  std::vector<std::string> parts;
  // When no comma is left, the end of the text takes its place, and start then moves past the end
  // and stops the loop. For "a,b" the parts are "a" and "b", with start going 0, 2, 4.
  for (std::size_t start = 0; start <= values.size();) {
    const std::size_t comma = std::min(values.find(',', start), values.size());
    parts.push_back(values.substr(start, comma - start));
    start = comma + 1;
  }
  ASSERT_EQ(parts.size(), 7u) << lines[1];
  // Plane 6 holds B10: a temperature in kelvin; the others reflectance.
  EXPECT_GT(std::stod(parts[5]), 200.0);
  // The smallest DN, 6000, gives 2.0E-05 * 6000 - 0.1 = 0.02 before the sun's correction, so
  // reflectance is above 0 at every data pixel.
  for (int k : {0, 1, 2, 3, 4, 6}) {
    EXPECT_GT(std::stod(parts[k]), 0.0) << parts[k];
    EXPECT_LT(std::stod(parts[k]), 2.0) << parts[k];
  }
  // Copy gives each band's physical value with its unit, the same as the line.
  EXPECT_NE(lines[2].find("\\t" + parts[0] + " reflectance\\t"), std::string::npos) << lines[2];
  // The printed line shows a tab as a backslash and a t. Having one on both sides makes the match
  // cover a whole field, not the tail of a longer number.
  EXPECT_NE(lines[2].find("\\t" + parts[5] + " K\\t"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace zandrel
