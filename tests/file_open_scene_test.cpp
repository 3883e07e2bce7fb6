// File Open given a raster that GDAL reads (its first bytes a TIFF's, a JPEG 2000's, a PNG's, a
// JPEG's, an Imagine file's or an ENVI header's, and not of one plane's size) asks whether to open
// it with Open Scene: yes shows the band dialog on it, no changes nothing. A raw band of the
// plane's size loads byte for byte whatever its first bytes, as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/plane.h"
#include "document/raster_signature.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

std::string StateOf(const SessionRun& run) {
  std::string state;
  for (const std::string& line : run.OutLines())
    if (line.starts_with("state ")) state = line;
  return state;
}

struct OpenCase {
  const char* name;
  std::string reply;     // the answer to the question, or empty where none is asked
  bool sceneLoaded;
};

void PrintTo(const OpenCase& test, std::ostream* out) { *out << test.name; }

class FileOpenOfAScene : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FileOpenOfAScene, AsksAndOpensSceneOnlyOnYes) {
  const OpenCase& test = GetParam();
  TempFolder folder;
  RasterLayout layout;
  layout.width = 300, layout.height = 200, layout.bands = 7;
  layout.value = [](int b, int x, int y) { return static_cast<double>((x + y * b) % 256); };
  WriteRaster(folder / "scene.tif", layout);
  std::vector<std::uint8_t> planeBefore(kPlaneSamples, 77);
  // Loads band files first (all 77), then File Open chooses the GeoTIFF.
  std::vector<std::string> bands;
  for (int k = 1; k <= kBandCount; ++k) {
    bands.push_back(folder / ("band" + std::to_string(k) + ".raw"));
    WriteFile(bands.back(), planeBefore);
  }
  const std::string script = FileOpenScript(bands) + "state\nfile scene.tif\n" + test.reply +
                             (test.sceneLoaded ? "dialog 140 ok\n" : "") + "key Ctrl+O\nstate\ndump band 1 plane.raw\n";
  const SessionRun run = RunSession(folder, script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  int questions = 0;
  for (const std::string& line : lines)
    questions += line.find("\\\"scene.tif\\\" is a scene (TIFF)") != std::string::npos && line.find("icon=question") != std::string::npos;
  EXPECT_EQ(questions, 1) << run.out;
  EXPECT_EQ(run.out.find("You Have not Loaded"), std::string::npos) << "the question has said it all";
  const std::vector<std::uint8_t> plane = ReadFile(folder / "plane.raw");
  if (test.sceneLoaded) {
    EXPECT_NE(StateOf(run).find("fileName=scene.tif"), std::string::npos) << run.out;
    EXPECT_FALSE(plane == planeBefore);
  } else {
    // Nothing changed: the state line after is the one before, the planes hold their bands.
    std::string before;
    for (const std::string& line : lines)
      if (line.starts_with("state ")) {
        before = line;
        break;
      }
    EXPECT_EQ(StateOf(run), before);
    EXPECT_TRUE(plane == planeBefore);
  }
}

const OpenCase kCases[] = {
    {"NoChangesNothing", "reply no\n", false},
    {"YesOpensTheBandDialog", "reply yes\n", true},
};

INSTANTIATE_TEST_SUITE_P(Answers, FileOpenOfAScene, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// The signatures, and the raw band of the plane's size that File Open reads whatever it starts with.
TEST(RasterSignatures, KindsAndRawBandsOfThePlanesSize) {
  TempFolder folder;
  const std::vector<std::pair<std::string, const char*>> heads = {
      {std::string("II*\0", 4), "TIFF"},          {std::string("MM\0*", 4), "TIFF"},
      {std::string("II+\0", 4), "TIFF"},          {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12), "JPEG 2000"},
      {"\xFF\x4F\xFF\x51", "JPEG 2000"},           {"\x89PNG\r\n\x1A\n", "PNG"},
      {"\xFF\xD8\xFF\xE0", "JPEG"},                {"EHFA_HEADER_TAG", "ERDAS Imagine"},
      {"ENVI\ndescription = {}", "ENVI header"},   {"IJ*\0", nullptr},
      {"plain text", nullptr},                     {"", nullptr}};
  for (const auto& [head, kind] : heads) {
    SCOPED_TRACE(kind != nullptr ? kind : "none");
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.resize(bytes.size() + 100, 0);
    WriteFile(folder / "file", bytes);
    const std::optional<std::string> found = RasterKindOf(folder / "file");
    EXPECT_EQ(found.value_or("none"), kind != nullptr ? kind : "none");
    bytes.resize(kPlaneSamples, 0);
    WriteFile(folder / "file", bytes);
    EXPECT_FALSE(RasterKindOf(folder / "file").has_value()) << "a file of one plane's size is a raw band";
  }
  // A raw band of the plane's size that starts as a TIFF loads as before, asking nothing.
  std::vector<std::uint8_t> band(kPlaneSamples, 9);
  band[0] = 'I', band[1] = 'I', band[2] = '*', band[3] = 0;
  std::vector<std::string> bands(kBandCount, folder / "tiff-like.raw");
  WriteFile(bands[0], band);
  const SessionRun run = RunSession(folder, FileOpenScript(bands) + "state\ndump band 1 plane.raw\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.find("message"), std::string::npos) << run.out;
  EXPECT_TRUE(ReadFile(folder / "plane.raw") == band);
  // An ENVI header leads to its data file.
  WriteFile(folder / "cube.hdr", std::vector<std::uint8_t>{'E', 'N', 'V', 'I', '\n'});
  EXPECT_EQ(SceneFileOf(folder / "cube.hdr"), folder / "cube.hdr") << "no data file beside it";
  WriteFile(folder / "cube.dat", std::vector<std::uint8_t>(10, 1));
  EXPECT_EQ(SceneFileOf(folder / "cube.hdr"), folder / "cube.dat");
  EXPECT_EQ(SceneFileOf(folder / "scene.tif"), folder / "scene.tif");
}

}  // namespace
}  // namespace zandrel::testing
