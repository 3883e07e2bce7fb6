// The program's tables, row by row: each filter, sensor and named index does what its row says,
// reached from the row alone. A new row is checked here with no new test code, so these tests
// hold the README's guide to its word: the row (with the kernel and menu items the guide lists)
// is all a new filter, sensor or index takes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kernels/band_expression.h"
#include "kernels/plane.h"
#include "kernels/spectral_index.h"
#include "ops/filter_table.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "scene/scene_import.h"
#include "scene/sensors.h"
#include "scene/spectral_index_source.h"
#include "tests/physical_products.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// --- filters

std::vector<std::uint8_t> RandomPlane(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> grey(0, 255);
  std::vector<std::uint8_t> plane(kPlaneSamples);
  for (std::uint8_t& sample : plane) sample = static_cast<std::uint8_t>(grey(random));
  return plane;
}

// Every row: its two commands on both menus, its own op code, and a session's Histogram command
// filtering the chosen band by the row's kernel into the result, the op code the row's.
TEST(FilterRows, EachRowIsOnTheMenusAndRunsItsKernelOnTheChosenBand) {
  TempFolder folder;
  const std::vector<std::uint8_t> band = RandomPlane(31);
  WriteFile(folder / "band.raw", band);
  std::vector<std::string> files(kBandCount, "band.raw");
  std::set<OpCode> ops;
  std::set<unsigned> commands;
  for (const FilterRow& row : FilterRows()) {
    SCOPED_TRACE("op " + std::to_string(row.op));
    EXPECT_TRUE(ops.insert(row.op).second) << "two rows share an op code";
    for (const unsigned command : {row.histogramCommand, row.displayCommand}) {
      EXPECT_TRUE(commands.insert(command).second) << "two rows share command " << command;
      EXPECT_TRUE(MenuHasCommand(LoadMenu(IDR_MAINFRAME), command)) << command << " is not on the menu bar";
      EXPECT_TRUE(MenuHasCommand(LoadMenu(IDR_POPUP), command)) << command << " is not on the right-click menu";
    }
    const SessionRun run = RunSession(folder, FileOpenScript(files) + "band 3\ncommand " +
                                                  std::to_string(row.histogramCommand) +
                                                  "\ndump result result.raw\ncommand " +
                                                  std::to_string(row.displayCommand) + "\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::uint8_t> expected(kPlaneSamples);
    row.filter(band.data(), expected.data());
    EXPECT_TRUE(ReadFile(folder / "result.raw") == expected) << "the result is not the row's kernel's output";
    ASSERT_FALSE(run.OutLines().empty());
    EXPECT_TRUE(run.OutLines().back().starts_with("state lastOp=" + std::to_string(row.op) + " selBand=3 "))
        << run.OutLines().back();
  }
}

// --- sensors

// A product of the sensor written from its row alone: every band of the row a constant raster
// of its own value, named as the row's product names its band files.
struct RowProduct {
  std::vector<std::string> files;  // the request's files
  std::vector<int> values;         // each band's value, in the row's band order
};

int BandValue(std::size_t band) { return 10 + 5 * static_cast<int>(band); }

RasterLayout ConstantRaster(int value) {
  RasterLayout layout;
  layout.width = 24, layout.height = 20;
  layout.value = [value](int, int, int) { return static_cast<double>(value); };
  return layout;
}

RowProduct WriteRowProduct(const TempFolder& folder, const Sensor& sensor) {
  RowProduct product;
  for (std::size_t i = 0; i < sensor.bands.size(); ++i) product.values.push_back(BandValue(i));
  if (sensor.product == SensorProduct::BandFileNames) {
    for (std::size_t i = 0; i < sensor.bands.size(); ++i) {
      product.files.push_back(folder / ("T00XXX_20000101T000000_" + std::string(sensor.bands[i].name) + ".tif"));
      WriteRaster(product.files.back(), ConstantRaster(product.values[i]));
    }
    return product;
  }
  // The row's own spacecraft where it names some; otherwise one no other row claims.
  LandsatProduct landsat;
  landsat.spacecraft = sensor.spacecraftIds.empty() ? "LANDSAT_X" : std::string(sensor.spacecraftIds.front());
  landsat.sensor = std::string(sensor.sensorIds.front());
  landsat.productId = "LX0X_L1TP_000000_20000101_20000101_02_T1";
  for (std::size_t i = 0; i < sensor.bands.size(); ++i) {
    const std::string suffix = std::string(sensor.bands[i].name).substr(1);  // "B6_VCID_1" is suffix "6_VCID_1"
    landsat.bandSuffixes.push_back(suffix);
    WriteRaster(folder / LandsatBandFile(landsat, suffix), ConstantRaster(product.values[i]));
  }
  product.files = {WriteLandsatMetadata(folder.Path().string(), landsat)};
  return product;
}

// The value of the row's band of that name; 0 for a plane left black. A default may give
// alternatives ("B6_VCID_1|B6"): the first is the product's band.
int DefaultValue(const Sensor& sensor, std::string_view entry) {
  if (entry == "0") return 0;
  const std::string_view name = entry.substr(0, entry.find('|'));
  for (std::size_t i = 0; i < sensor.bands.size(); ++i)
    if (sensor.bands[i].name == name) return BandValue(i);
  ADD_FAILURE() << sensor.id << "'s default plane " << name << " is none of its bands";
  return -1;
}

// The formula with each role's word replaced by the sensor's band of that role, as a computed
// index names it: "(nir - red) / (nir + red)" is "(B5 - B4) / (B5 + B4)" for OLI.
std::string FormulaOver(const NamedIndex& index, const Sensor& sensor) {
  std::string text, word;
  const auto flush = [&] {
    for (int role = 0; role < kBandRoleCount; ++role)
      if (word == BandRoleWord(static_cast<BandRole>(role))) word = std::string(RoleBand(sensor, static_cast<BandRole>(role)));
    text += word;
    word.clear();
  };
  for (const char c : index.formula) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c == '.' && word.empty())) {
      word += c;
      continue;
    }
    flush();
    text += c;
  }
  flush();
  return text;
}

// A product of the sensor with the metadata of its physical values, from its row alone: the
// Landsat metadata's factors for every band, or a Sentinel-2 folder of the bands of its roles.
std::vector<std::string> WritePhysicalProduct(const TempFolder& folder, const Sensor& sensor) {
  const std::string where = (folder.Path() / "physical").string();
  std::filesystem::create_directories(where);
  if (sensor.product == SensorProduct::BandFileNames) {
    Sentinel2Product product;
    product.jpeg2000 = false;
    product.bands.clear();
    for (int role = 0; role < kBandRoleCount; ++role) {
      const std::string band(RoleBand(sensor, static_cast<BandRole>(role)));
      if (band.empty()) continue;
      bool known = false;
      for (const Sentinel2Band& entry : product.bands) known = known || entry.name == band;
      if (!known) product.bands.push_back({band, 10});
    }
    product.dn = [](const std::string& band, int x, int y) { return 1000.0 + 7 * band.back() + x + y; };
    return {WriteSentinel2Product(where, product)};
  }
  Level1Product product;
  product.product.spacecraft = sensor.spacecraftIds.empty() ? "LANDSAT_X" : std::string(sensor.spacecraftIds.front());
  product.product.sensor = std::string(sensor.sensorIds.front());
  product.product.productId = "LX0X_L1TP_000000_20000101_20000101_02_T1";
  for (const SensorBand& band : sensor.bands) {
    const std::string suffix = std::string(band.name).substr(1);
    product.product.bandSuffixes.push_back(suffix);
    if (band.quantity == BandQuantity::Temperature)
      product.factors.push_back({suffix, 3.342e-4, 0.1, {}, {}, 774.8853, 1321.0789});
    else
      product.factors.push_back({suffix, 0.01, -0.1, 2e-5, -0.1, {}, {}});
  }
  product.dn = [](std::size_t band, int x, int y) { return 5000.0 + 700.0 * static_cast<double>(band) + x + y; };
  return {WriteLevel1Product(where, product)};
}

bool ServesEveryRole(const Sensor& sensor, const NamedIndex& index) {
  for (int j = 0; j < index.roleCount; ++j)
    if (RoleBand(sensor, index.roles[j]).empty()) return false;
  return true;
}

// Every row: its product recognised from its files, its default planes filled by the bands the
// row names, its bands' wavelengths where they reflect light, its roles named among its bands,
// and every named index whose roles it serves computed from the bands of those roles.
TEST(SensorRows, EachRowLoadsItsProductAndServesTheIndicesOfItsRoles) {
  for (const Sensor& sensor : Sensors()) {
    SCOPED_TRACE(std::string(sensor.id));
    for (int role = 0; role < kBandRoleCount; ++role) {
      const std::string_view band = RoleBand(sensor, static_cast<BandRole>(role));
      if (!band.empty()) {
        EXPECT_NE(FindSensorBand(sensor, band), nullptr) << "role band " << band << " is not a band";
      }
    }
    // A metadata file may give a band no name: it names none of the row's bands.
    EXPECT_EQ(FindSensorBand(sensor, ""), nullptr);
    for (const SensorBand& band : sensor.bands)
      if (band.quantity == BandQuantity::Reflectance) {
        EXPECT_TRUE(band.HasWavelength()) << band.name;
      }

    TempFolder folder;
    const RowProduct product = WriteRowProduct(folder, sensor);
    SceneRequest request;
    request.files = product.files;
    SceneLoadResult loaded = LoadScene(request);
    ASSERT_TRUE(loaded) << SceneLoadMessage(loaded.Error());
    for (int k = 0; k < kBandCount; ++k) {
      const int expected = DefaultValue(sensor, sensor.defaultPlanes[k]);
      const BandPlane& plane = loaded.Scene().planes[k];
      EXPECT_EQ(loaded.Scene().loaded[k], expected != 0) << "plane " << k + 1;
      EXPECT_EQ(std::count(plane.begin(), plane.end(), static_cast<std::uint8_t>(expected)), static_cast<long>(kPlaneSamples))
          << "plane " << k + 1 << " holds " << int{plane[0]} << ", not " << sensor.defaultPlanes[k] << "'s "
          << expected;
    }

    const std::vector<std::string> physical = WritePhysicalProduct(folder, sensor);
    for (const NamedIndex& index : NamedIndices()) {
      if (!ServesEveryRole(sensor, index)) continue;
      IndexRequest indexRequest;
      indexRequest.scene.files = physical;
      indexRequest.expression = std::string(index.name);
      const std::variant<IndexResult, SceneLoadError> computed = ComputeSpectralIndex(indexRequest);
      ASSERT_TRUE(std::holds_alternative<IndexResult>(computed))
          << index.name << ": " << std::get<SceneLoadError>(computed).reason;
      EXPECT_EQ(std::get<IndexResult>(computed).formula, std::string(index.name) + " = " + FormulaOver(index, sensor));
    }
  }
}

// --- named indices

// Every row: its formula text, read as a band expression over the roles' words, is what its
// code computes, and uses only the roles the row reads; its name is found in any case.
TEST(IndexRows, EachRowsFormulaTextIsWhatItComputes) {
  std::mt19937 random(20270104);
  std::uniform_real_distribution<double> reflectance(-0.05, 0.9);
  for (const NamedIndex& index : NamedIndices()) {
    SCOPED_TRACE(std::string(index.name));
    std::string lower(index.name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindNamedIndex(lower), &index);
    std::string error;
    const auto expression = BandExpression::Parse(std::string(index.formula), error);
    ASSERT_TRUE(expression) << error;
    // The expression's variables, each a role the row reads.
    std::vector<int> slot;
    for (const std::string& name : expression->Names()) {
      int found = -1;
      for (int j = 0; j < index.roleCount; ++j)
        if (name == BandRoleWord(index.roles[j])) found = j;
      ASSERT_GE(found, 0) << "the formula reads " << name << ", which is none of the row's roles";
      slot.push_back(found);
    }
    const auto evaluator = expression->MakeEvaluator();
    for (int trial = 0; trial < 2000; ++trial) {
      double roles[3] = {reflectance(random), reflectance(random), reflectance(random)};
      std::vector<double> values;
      for (const int j : slot) values.push_back(roles[j]);
      const double fromText = evaluator->Evaluate(values.data());
      const double fromCode = index.compute(roles);
      // The same arithmetic, but muparser may fold constants in another order: a few ulps.
      EXPECT_NEAR(fromText, fromCode, 1e-12 * std::max(1.0, std::fabs(fromCode))) << "at " << trial;
    }
  }
}

}  // namespace
}  // namespace zandrel::testing
