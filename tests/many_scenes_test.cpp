// The README's recipe for many scenes, run as it stands: its session script and its GNU parallel
// commands over three small Landsat-like scenes, each in a folder of its own. Each scene's
// folder must end up with its session's printed lines and its dumps, which must be those of the
// same session run on that scene alone, georeferenced where that scene lies.
#include <gtest/gtest.h>

#include <gdal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// The indented blocks of the README's section, each as its lines without the indent.
std::vector<std::vector<std::string>> SectionBlocks(const std::string& heading) {
  const std::filesystem::path readme =
      std::filesystem::path(ZANDREL_TEST_DATA).parent_path().parent_path() / "README.md";
  std::istringstream lines(ReadText(readme));
  std::vector<std::vector<std::string>> blocks;
  bool inSection = false, inBlock = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("## ")) {
      inSection = line == "## " + heading;
      inBlock = false;
      continue;
    }
    if (!inSection) continue;
    if (line.starts_with("    ")) {
      if (!inBlock) blocks.emplace_back();
      blocks.back().push_back(line.substr(4));
      inBlock = true;
    } else if (!line.empty()) {
      inBlock = false;
    }
  }
  return blocks;
}

// The file names of a session script's dumps.
std::vector<std::string> DumpNames(const std::vector<std::string>& script) {
  std::vector<std::string> names;
  for (const std::string& line : script)
    if (line.starts_with("dump ")) names.push_back(line.substr(line.rfind(' ') + 1));
  return names;
}

// A Landsat 8 scene of the bands its default choice reads, 300 x 300 samples of 30 m with
// its origin and values depending on seed.
std::string WriteLandsatScene(const std::filesystem::path& folder, int seed) {
  std::filesystem::create_directories(folder);
  LandsatProduct landsat;
  landsat.productId = "LC08_L1TP_19" + std::to_string(seed) + "026_20230611_20230614_02_T1";
  landsat.bandSuffixes = {"2", "3", "4", "5", "6", "7", "10"};
  RasterLayout layout;
  layout.width = 300, layout.height = 300, layout.type = GDT_UInt16;
  layout.geoTransform = std::array<double, 6>{300000.0 + 9000 * seed, 30, 0, 5000000, 0, -30};
  for (const std::string& suffix : landsat.bandSuffixes) {
    const int band = std::stoi(suffix);
    layout.value = [band, seed](int, int x, int y) {
      return x < 10 ? 0.0 : 6000.0 + ((x * (band + seed) + y * (7 + band)) % 997) * (seed + 3);
    };
    WriteRaster((folder / LandsatBandFile(landsat, suffix)).string(), layout);
  }
  return WriteLandsatMetadata(folder.string(), landsat);
}

TEST(ManyScenes, ReadmeRecipeWithGnuParallel) {
  const std::vector<std::vector<std::string>> blocks = SectionBlocks("Many scenes");
  ASSERT_GE(blocks.size(), 2u) << "the README's section lost its session script or its commands";
  const std::vector<std::string>& script = blocks[0];
  const std::vector<std::string>& commands = blocks[1];
  const std::vector<std::string> dumps = DumpNames(script);
  ASSERT_FALSE(dumps.empty());
  ASSERT_EQ(std::system("parallel --version >/dev/null 2>&1"), 0) << "GNU parallel is needed: apt-get install parallel";

  TempFolder folder;
  std::ofstream session(folder / "enhance.txt");
  for (const std::string& line : script) session << line << '\n';
  session.close();
  std::vector<std::string> metadata;
  for (int seed = 1; seed <= 3; ++seed)
    metadata.push_back(WriteLandsatScene(folder.Path() / "scenes" / ("path" + std::to_string(seed)), seed));

  // The recipe's commands in the folder of enhance.txt, with this build's zandrel first on the path.
  std::ofstream recipe(folder / "recipe.sh");
  recipe << "set -e\ncd \"$(dirname \"$0\")\"\nexport PATH=\""
         << std::filesystem::path(ZANDREL_BINARY).parent_path().string() << ":$PATH\"\n";
  for (const std::string& line : commands) recipe << line << '\n';
  recipe.close();
  const std::string run = "bash " + (folder / "recipe.sh") + " >" + (folder / "recipe.out") + " 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << ReadText(folder / "recipe.out");

  for (const std::string& path : metadata) {
    const std::filesystem::path scene = std::filesystem::path(path).parent_path();
    // The same session on this scene alone, in a folder of its own.
    TempFolder alone;
    std::ofstream(alone / "enhance.txt") << ReadText(folder / "enhance.txt");
    const SessionRun direct = RunProgram(alone, {"--script", "enhance.txt", "--scene", path});
    ASSERT_EQ(direct.exitStatus, 0) << direct.err;
    EXPECT_EQ(ReadText(scene / "session.log"), direct.out) << scene;
    EXPECT_NE(direct.out.find("fileName=" + std::filesystem::path(path).filename().string()), std::string::npos)
        << direct.out;
    for (const std::string& dump : dumps) {
      const std::vector<std::uint8_t> written = ReadFile((scene / dump).string());
      ASSERT_FALSE(written.empty()) << scene / dump << " is missing";
      EXPECT_TRUE(written == ReadFile(alone / dump)) << scene / dump;
    }
    // Georeferenced where this scene lies: its origin, 300 samples of 30 m over 2048.
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen((scene / dumps.front()).c_str(), GA_ReadOnly);
    ASSERT_NE(dataset, nullptr);
    std::array<double, 6> transform{};
    EXPECT_EQ(GDALGetGeoTransform(dataset, transform.data()), CE_None);
    GDALClose(dataset);
    const int seed = scene.filename().string().back() - '0';
    EXPECT_EQ(transform, (std::array<double, 6>{300000.0 + 9000 * seed, 300 * 30.0 / 2048, 0, 5000000, 0,
                                                 -300 * 30.0 / 2048}));
  }
  const std::string jobs = ReadText(folder / "jobs.log");
  EXPECT_EQ(std::count(jobs.begin(), jobs.end(), '\n'), 4) << jobs;  // a heading and one line per scene
}

}  // namespace
}  // namespace zandrel::testing
