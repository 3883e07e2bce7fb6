// The index, the mask and the colour maps in sessions of the program: `index NAME` puts the index
// on its fixed scale into the result (lastOp 15) as the import computes it, the readout gives its
// value, `dump index` writes the import's export; a bad index is a message and changes nothing;
// `mask LIST on` leaves the masked samples out of the stretch's percentiles and the histogram's
// figures (against a plain reference) and the readout names the pixel's flags, while `off`
// brings the unmasked planes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/colour_maps.h"
#include "kernels/plane.h"
#include "kernels/quality_flags.h"
#include "scene/spectral_index_source.h"
#include "tests/physical_products.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;

std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;)
    if (const std::size_t equals = word.find('='); equals != std::string::npos)
      fields[word.substr(0, equals)] = word.substr(equals + 1);
  return fields;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double Dn(std::size_t band, int x, int y) {
  if ((x * 3 + y * 7 + static_cast<int>(band)) % 101 == 0) return 0;
  return 6000.0 + 1700.0 * static_cast<double>(band % 4) + 25.0 * x + 9.0 * y + (x * y) % 29 +
         3000.0 * std::sin(x / 37.0 + static_cast<double>(band)) * std::cos(y / 23.0);
}

std::uint16_t Quality(int x, int y) {
  if ((x / 64 + y / 48) % 5 == 0) return 22280;  // cloud
  if ((x / 64 + y / 48) % 5 == 1) return 21824 | (1 << 4);  // cloud shadow
  if ((x + y) % 97 == 0) return 21824 | (1 << 7);  // water, not in the default mask
  return 21824;
}

struct Scene {
  TempFolder folder;
  std::string metadata;
  explicit Scene(int side) {
    Level1Product product = Landsat8Level1();
    product.width = product.height = side;
    product.dn = Dn;
    product.quality = Quality;
    metadata = WriteLevel1Product(folder.Path().string(), product);
  }
};

TEST(IndexSession, ResultReadoutAndExportAreTheImportsAndTheColourMapDrawsTheResult) {
  Scene scene(600);
  const SessionRun run = RunSession(scene.folder,
                                    "index NDVI\nstate\ndump result r.raw\nmove 500 400\ndump index ndvi.tif\n"
                                    "command \"View > Colour Map > Viridis\"\nscreenshot v.ppm\n",
                                    {"--scene", scene.metadata});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  IndexRequest request;
  request.scene.files = {scene.metadata};
  request.expression = "NDVI";
  const auto computed = ComputeSpectralIndex(request);
  ASSERT_TRUE(std::holds_alternative<IndexResult>(computed)) << std::get<SceneLoadError>(computed).reason;
  const IndexResult& result = std::get<IndexResult>(computed);
  std::string state, pixel;
  for (const std::string& line : run.OutLines()) {
    if (line.starts_with("state ")) state = line;
    if (line.starts_with("pixel ")) pixel = line;
  }
  EXPECT_EQ(Fields(state)["lastOp"], "15") << state;
  EXPECT_TRUE(ReadFile(scene.folder / "r.raw") == result.plane);
  // The readout's value is the pixel's under the sample.
  const std::vector<std::string> plane = [&] {
    std::vector<std::string> parts;
    std::stringstream text(Fields(pixel)["plane"]);
    for (std::string part; std::getline(text, part, ',');) parts.push_back(part);
    return parts;
  }();
  ASSERT_EQ(plane.size(), 2u) << pixel;
  const double step = 600.0 / kPlaneSide;
  const std::optional<double> value =
      result.source->ValueAt((std::stoi(plane[0]) + 0.5) * step, (std::stoi(plane[1]) + 0.5) * step);
  EXPECT_EQ(Fields(pixel)["index"], value ? Figure(*value) : "-") << pixel;
  // The export.
  std::string error;
  ASSERT_TRUE(result.source->WriteGeoTiff(scene.folder / "reference.tif", error)) << error;
  EXPECT_EQ(ReadWholeBand(scene.folder / "ndvi.tif"), ReadWholeBand(scene.folder / "reference.tif"));
  // The colour map: every pixel of the picture a colour of the map, or black where a sample has
  // no value; the grey values of the result give the colours.
  const Picture picture = ReadPpm(scene.folder / "v.ppm");
  std::set<std::uint32_t> allowed = {0};
  for (const MapColour& colour : ColourMapTable(ColourMap::Viridis))
    allowed.insert(colour.red | (colour.green << 8) | (colour.blue << 16));
  std::set<std::uint32_t> seen;
  for (int y = 2; y < picture.height - 2; ++y)
    for (int x = 2; x < picture.width - 2; ++x) seen.insert(picture.At(x, y));
  for (std::uint32_t colour : seen) EXPECT_TRUE(allowed.contains(colour)) << std::hex << colour;
  EXPECT_GT(seen.size(), 40u);
}

TEST(IndexSession, AnIndexThatCannotBeComputedIsAMessageAndChangesNothing) {
  Scene scene(300);
  const SessionRun run =
      RunSession(scene.folder,
                 "index NDVI\nstate\ndump result a.raw\nindex \"(B5 - B4) / (B5 +\"\nindex NDVIX\n"
                 "state\ndump result b.raw\n",
                 {"--scene", scene.metadata});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> states, messages;
  for (const std::string& line : run.OutLines()) {
    if (line.starts_with("state ")) states.push_back(line);
    if (line.starts_with("message ")) messages.push_back(line);
  }
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0], states[1]);
  EXPECT_TRUE(ReadFile(scene.folder / "a.raw") == ReadFile(scene.folder / "b.raw"));
  ASSERT_EQ(messages.size(), 2u) << run.out;
  EXPECT_NE(messages[0].find("Cannot compute the index \\\"(B5 - B4) / (B5 +\\\":\\nit is not an expression: Unexpected end of expression at the end"),
            std::string::npos)
      << messages[0];
  EXPECT_NE(messages[0].find("caption=\"Error\" icon=error"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("\\\"NDVIX\\\" is neither an index"), std::string::npos) << messages[1];
  // Without a scene.
  TempFolder demo;
  const SessionRun none = RunSession(demo, "index NDVI\nstate\ncommand \"Image Processing > Export Index...\"\n", {"--demo"});
  ASSERT_EQ(none.exitStatus, 0) << none.err;
  EXPECT_NE(none.out.find("a spectral index is computed from a scene's bands"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("lastOp=0 "), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("No spectral index has been computed"), std::string::npos) << none.out;
  const SessionRun dump = RunSession(demo, "dump index x.tif\n", {"--demo"});
  EXPECT_EQ(dump.exitStatus, 1);
  EXPECT_NE(dump.err.find("cannot write x.tif: No spectral index has been computed"), std::string::npos) << dump.err;
}

// The plain stretch of a band's samples whose percentiles leave the masked ones out.
std::vector<std::uint8_t> MaskedStretch(const std::vector<double>& samples, const std::vector<std::uint8_t>& mask) {
  std::vector<double> leftIn = samples;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (mask[i] != 0) leftIn[i] = 0;  // as fill: no part in the percentiles
  const PlainValidity validity{std::nullopt, true};
  const auto range = PlainRange(leftIn, validity);
  return PlainStretchBetween(samples, validity, (*range)[0], (*range)[1]);
}

TEST(MaskSession, MaskedSamplesStayOutOfThePercentilesAndTheFigures) {
  Scene scene(kPlaneSide);
  const SessionRun run =
      RunSession(scene.folder,
                 "move 500 400\nmask default on\nstate\ndump band 1 b1.raw\ndump band 2 b2.raw\nmove 500 400\n"
                 "command \"Hist > Show Pic 1 Histogram\"\nmove 500 400\nmask default off\ndump band 1 c1.raw\n"
                 "command \"Disp B/W > Show Pic no1\"\nmove 500 400\n",
                 {"--scene", scene.metadata, "--scene-bands", "B4,B5,0,0,0,0,0", "--scene-window", "0,0,2048"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> pixels, histograms;
  for (const std::string& line : run.OutLines()) {
    if (line.starts_with("pixel ")) pixels.push_back(line);
    if (line.starts_with("histogram ")) histograms.push_back(line);
  }
  ASSERT_EQ(pixels.size(), 3u) << run.out;
  ASSERT_EQ(histograms.size(), 1u) << run.out;
  // The window is the band's 2048 x 2048 pixels: a sample is masked where its pixel is.
  std::vector<std::uint8_t> mask(kPlaneSamples);
  for (int y = 0; y < kPlaneSide; ++y)
    for (int x = 0; x < kPlaneSide; ++x)
      mask[static_cast<std::size_t>(y) * kPlaneSide + x] =
          (DecodeQuality(QualityLayout::LandsatQaPixel, Quality(x, y)) & kDefaultMaskFlags) != 0;
  const std::string bandFile = (scene.folder.Path() / "LC08_L1TP_190026_20230611_20230614_02_T1_B4.TIF").string();
  const std::vector<double> b4 = ReadWholeBand(bandFile);
  const std::vector<std::uint8_t> masked = MaskedStretch(b4, mask);
  const std::vector<std::uint8_t> b1 = ReadFile(scene.folder / "b1.raw");
  EXPECT_TRUE(b1 == masked) << "the masked stretch";
  EXPECT_TRUE(ReadFile(scene.folder / "c1.raw") == PlainStretch(b4, PlainValidity{std::nullopt, true}))
      << "the plain stretch once the mask is off";
  EXPECT_FALSE(b1 == ReadFile(scene.folder / "c1.raw"));
  // The figures of the samples the mask leaves in, but for the band's fill (grey 0 of a stretched
  // band), which the figures leave out too.
  std::vector<double> leftIn;
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    if (mask[i] == 0 && b1[i] != 0) leftIn.push_back(b1[i]);
  std::sort(leftIn.begin(), leftIn.end());
  double sum = 0;
  for (double v : leftIn) sum += v;
  const double mean = sum / static_cast<double>(leftIn.size());
  double squares = 0;
  for (double v : leftIn) squares += (v - mean) * (v - mean);
  const std::size_t middle = leftIn.size() / 2;
  const double median = leftIn.size() % 2 == 1 ? leftIn[middle] : (leftIn[middle - 1] + leftIn[middle]) / 2;
  std::map<std::string, std::string> figures = Fields(histograms[0]);
  EXPECT_EQ(figures["minimum"], std::to_string(static_cast<int>(leftIn.front())));
  EXPECT_EQ(figures["maximum"], std::to_string(static_cast<int>(leftIn.back())));
  EXPECT_EQ(figures["mean"], Figure(mean));
  EXPECT_NEAR(std::stod(figures["std"]), std::sqrt(squares / static_cast<double>(leftIn.size())), 1e-4);
  EXPECT_EQ(figures["median"], Figure(median));
  // The readout names the pixel's flags while the mask is on, and not before or after.
  EXPECT_EQ(Fields(pixels[0]).count("mask"), 0u);
  EXPECT_EQ(Fields(pixels[2]).count("mask"), 0u);
  std::stringstream source(Fields(pixels[1])["source"]);
  std::string column, row;
  std::getline(source, column, ',');
  std::getline(source, row, ',');
  EXPECT_EQ(Fields(pixels[1])["mask"], QualityFlagList(DecodeQuality(QualityLayout::LandsatQaPixel,
                                                                      Quality(std::stoi(column), std::stoi(row)))))
      << pixels[1];
}

TEST(MaskSession, ScenesWithoutAQualityBandAndPlanesOfNoSceneCannotBeMasked) {
  TempFolder folder;
  RasterLayout layout;
  layout.bands = 3;
  layout.type = GDT_UInt16;
  layout.value = [](int b, int x, int y) { return 100.0 * b + x + y; };
  WriteRaster(folder / "plain.tif", layout);
  const SessionRun run = RunSession(folder, "mask default on\ncommand \"View > Mask Overlay\"\nstate\n", {"--scene", "plain.tif"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("The scene has no quality band to mask with"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("The mask is off"), std::string::npos) << run.out;
  TempFolder demo;
  const SessionRun none = RunSession(demo, "mask default on\n", {"--demo"});
  ASSERT_EQ(none.exitStatus, 0) << none.err;
  EXPECT_NE(none.out.find("There is no scene to mask"), std::string::npos) << none.out;
}

}  // namespace
}  // namespace zandrel
