// The scene import as a module of its own: the program maps GDAL only when a scene is asked for,
// finds the module beside itself, and without it says so on scene use only. The table that the
// tests link in is the one the module exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/scene_backend.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;

constexpr const char* kMissing = "the scene import (zandrel-gdal.so) is not installed";

std::string WriteSmallScene(const TempFolder& folder) {
  RasterLayout layout;
  layout.width = 300, layout.height = 200, layout.bands = 7, layout.type = GDT_UInt16;
  layout.value = [](int b, int x, int y) { return static_cast<double>((x * (b + 1) + y * 5) % 3000 + 50 * b); };
  WriteRaster(folder / "scene.tif", layout);
  return "scene.tif";
}

// The dynamic loader's list of the files it maps, on standard error.
const auto kTraceFiles = [] { ::setenv("LD_DEBUG", "files", 1); };

bool Maps(const SessionRun& run, const std::string& library) {
  return run.err.find("file=") != std::string::npos &&
         run.err.find(library) != std::string::npos;
}

struct MapCase {
  const char* name;
  bool scene;  // the script loads a scene
  std::vector<std::string> args;
};

class SceneModuleMapping : public ::testing::TestWithParam<MapCase> {};

// Without a scene neither the module nor GDAL is mapped; a scene maps both. The trace itself is
// checked to be there, so that an empty trace cannot pass.
TEST_P(SceneModuleMapping, GdalOnlyForAScene) {
  const MapCase& c = GetParam();
  TempFolder folder;
  const std::string scene = WriteSmallScene(folder);
  const std::string script = (c.scene ? "scene " + scene + "\n" : std::string()) + "state\n";
  std::vector<std::string> args = {"--script", "session.txt"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::ofstream(folder / "session.txt") << script;
  const SessionRun run = RunProgram(folder, args, "", kTraceFiles);
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  ASSERT_TRUE(Maps(run, "libc.so")) << "no trace of the loader";
  EXPECT_EQ(Maps(run, "libgdal"), c.scene);
  EXPECT_EQ(Maps(run, kSceneModuleName), c.scene);
  EXPECT_NE(run.out.find(c.scene ? "loaded=1111111" : "state "), std::string::npos) << run.out;
}

const MapCase kMapCases[] = {
    {"EmptySession", false, {}},
    {"Demo", false, {"--demo"}},
    {"SceneLine", true, {}},
    {"StartScene", true, {"--scene", "scene.tif"}},
};
INSTANTIATE_TEST_SUITE_P(Sessions, SceneModuleMapping, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy of the program in a folder without the module.
class WithoutModule : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = bin_ / "zandrel";
    std::filesystem::copy_file(ZANDREL_BINARY, program_);
    scene_ = folder_.Path() / WriteSmallScene(folder_);
  }
  SessionRun Run(const std::string& script, const std::vector<std::string>& args = {}) {
    std::ofstream(folder_ / "session.txt") << script;
    std::vector<std::string> all = {"--script", "session.txt"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgramFile(program_.string(), folder_, all);
  }

  TempFolder bin_;
  TempFolder folder_;
  std::filesystem::path program_;
  std::filesystem::path scene_;
};

// Sessions without scenes run as always.
TEST_F(WithoutModule, SessionsWithoutScenesRun) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--demo"}}) {
    const SessionRun run = Run("state\ndump band 2 b2.raw\n", args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "b2.raw"));
  }
}

// Each scene call says that the import is missing: a scene line, the start scene, a file given on
// the command line, and a GeoTIFF dump.
TEST_F(WithoutModule, SceneUseSaysSo) {
  const SessionRun line = Run("scene " + scene_.string() + "\nstate\n");
  EXPECT_EQ(line.exitStatus, 0) << line.err;
  EXPECT_NE(line.out.find("message \"Cannot load the scene from \\\"" + scene_.string() + "\\\":\\n" + kMissing +
                          "\" caption=\"Error\" icon=error"),
            std::string::npos)
      << line.out;
  EXPECT_NE(line.out.find("loaded=0000000"), std::string::npos) << line.out;

  const SessionRun start = Run("state\n", {"--scene", scene_.string()});
  EXPECT_EQ(start.exitStatus, 2);
  EXPECT_EQ(start.err, "zandrel: cannot load the scene from " + scene_.string() + ": " + kMissing + "\n");
  EXPECT_EQ(start.out, "");

  const SessionRun file = Run("state\n", {scene_.string()});
  EXPECT_EQ(file.exitStatus, 2) << file.out;
  EXPECT_NE(file.err.find(kMissing), std::string::npos) << file.err;

  const SessionRun dump = Run("dump band 1 b1.tif\n", {"--demo"});
  EXPECT_EQ(dump.exitStatus, 1);
  EXPECT_EQ(dump.err, "session.txt:1: cannot write b1.tif: " + std::string(kMissing) + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "b1.tif"));
}

// The module is looked for beside the program, then in the install tree's folder for it.
TEST(SceneModuleSearch, BesideTheProgramThenTheInstallTree) {
  const std::vector<std::string> candidates = SceneModuleCandidates();
  ASSERT_EQ(candidates.size(), 2u);
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates[0], (self.parent_path() / kSceneModuleName).string());
  EXPECT_EQ(candidates[1], (self.parent_path().parent_path() / "lib" / "zandrel" / kSceneModuleName).string());
}

// The linked table has every entry and the build of this program.
TEST(SceneModuleTable, EveryEntryIsFilled) {
  std::string reason;
  const SceneBackend* table = SceneBackendTable(reason);
  ASSERT_NE(table, nullptr) << reason;
  EXPECT_EQ(table->size, sizeof(SceneBackend));
  EXPECT_STREQ(table->build, kSceneBackendBuild);
  EXPECT_NE(table->loadScene, nullptr);
  EXPECT_NE(table->opensAsSceneRaster, nullptr);
  EXPECT_NE(table->describeScene, nullptr);
  EXPECT_NE(table->writeGeoTiffPlane, nullptr);
}

}  // namespace
}  // namespace zandrel
