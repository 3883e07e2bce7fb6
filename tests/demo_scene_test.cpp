// The demonstration scene: the same bytes every time and in every process, the state of a
// complete File Open, a dark offset in every band, and the band relations of a real sensor
// (visible bands alike, near-infrared apart, a smooth coarse thermal band).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scene/demo_scene.h"
#include "scene/zandrel_doc.h"
#include "tests/session_support.h"
#include "tests/support/plain_count.h"

namespace zandrel::testing {
namespace {

// FNV-1a over the seven planes.
std::uint64_t Checksum(const CZandrelDoc& document) {
  std::uint64_t hash = 14695981039346656037ull;
  for (int k = 0; k < kBandCount; ++k)
    for (std::uint8_t sample : document.m_band[k]) hash = (hash ^ sample) * 1099511628211ull;
  return hash;
}

class DemoScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scene_ = new CZandrelDoc;
    FillDemoScene(*scene_);
  }
  static void TearDownTestSuite() {
    delete scene_;
    scene_ = nullptr;
  }
  static const BandPlane& Band(int k) { return scene_->m_band[k - 1]; }

  static double Mean(int k) {
    double sum = 0;
    for (std::uint8_t v : Band(k)) sum += v;
    return sum / kPlaneSamples;
  }
  static double Correlation(int j, int k) {
    const double mj = Mean(j), mk = Mean(k);
    double sjk = 0, sjj = 0, skk = 0;
    for (std::size_t i = 0; i < kPlaneSamples; ++i) {
      const double a = Band(j)[i] - mj, b = Band(k)[i] - mk;
      sjk += a * b;
      sjj += a * a;
      skk += b * b;
    }
    return sjk / std::sqrt(sjj * skk);
  }
  // Mean absolute difference between horizontal neighbours.
  static double Roughness(int k) {
    double sum = 0;
    for (int r = 0; r < kPlaneSide; ++r)
      for (int c = 1; c < kPlaneSide; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * kPlaneSide + c;
        sum += std::abs(Band(k)[i] - Band(k)[i - 1]);
      }
    return sum / (static_cast<double>(kPlaneSide) * (kPlaneSide - 1));
  }

  static CZandrelDoc* scene_;
};

CZandrelDoc* DemoScene::scene_ = nullptr;

TEST_F(DemoScene, LooksLikeACompleteFileOpen) {
  EXPECT_EQ(std::vector<std::uint8_t>(scene_->m_loaded, scene_->m_loaded + kBandCount),
            std::vector<std::uint8_t>(kBandCount, 1));
  EXPECT_EQ(scene_->m_allLoaded, 1);
  EXPECT_EQ(scene_->m_fileName, "band7.raw");
  EXPECT_EQ(scene_->m_lastOp, OP_NONE);
  EXPECT_EQ(scene_->m_selBand, 0);
  EXPECT_TRUE(std::all_of(scene_->m_result.begin(), scene_->m_result.end(), [](std::uint8_t v) { return v == 0; }));
}

// The scene is integer-only with a fixed seed: every machine and compiler makes the very same
// bytes, which recordings made with --demo rely on.
TEST_F(DemoScene, SameBytesOnEveryMachine) {
  EXPECT_EQ(Checksum(*scene_), 7250563944207888609ull);
}

TEST_F(DemoScene, SameBytesEveryTime) {
  const auto again = std::make_unique<CZandrelDoc>();
  for (int k = 0; k < kBandCount; ++k) std::fill(again->m_band[k].begin(), again->m_band[k].end(), 0xA5);
  FillDemoScene(*again);
  EXPECT_EQ(Checksum(*again), Checksum(*scene_));
  for (int k = 0; k < kBandCount; ++k) EXPECT_TRUE(again->m_band[k] == scene_->m_band[k]) << "band " << k + 1;
  // The planes were not black before: the counts are made afresh, not kept from before.
  for (int k = 1; k <= kBandCount; ++k)
    EXPECT_TRUE(SameCounts(again->BandCounts(k), PlainCount(again->m_band[k - 1].data()))) << "band " << k;
}

// Every band has a dark offset for radiometric correction to remove, and a spread of values.
TEST_F(DemoScene, EveryBandHasADarkOffsetAndContrast) {
  for (int k = 1; k <= kBandCount; ++k) {
    const auto [low, high] = std::minmax_element(Band(k).begin(), Band(k).end());
    EXPECT_GE(*low, 8) << "band " << k;
    EXPECT_LT(*high, 255) << "band " << k;
    EXPECT_GE(*high - *low, 40) << "band " << k;
  }
}

TEST_F(DemoScene, BandRelationsOfASevenBandSensor) {
  // Blue, green and red move together.
  EXPECT_GT(Correlation(1, 2), 0.9);
  EXPECT_GT(Correlation(1, 3), 0.9);
  EXPECT_GT(Correlation(2, 3), 0.9);
  // Near-infrared does not: vegetation is bright in it and dark in red.
  for (int k : {1, 2, 3}) EXPECT_LT(Correlation(4, k), 0.3) << "band " << k;
  // The short-wave infrared bands follow each other more than they follow near-infrared.
  EXPECT_GT(Correlation(5, 7), 0.8);
  EXPECT_GT(Correlation(5, 7), Correlation(4, 5) + 0.3);
  // The thermal band is smooth: neighbours differ far less than in any reflective band.
  for (int k : {1, 2, 3, 4, 5, 7}) EXPECT_LT(Roughness(6) * 3, Roughness(k)) << "band " << k;
  EXPECT_LT(Roughness(6), 1.0);
}

// --write-demo writes the very planes of --demo, in another process.
TEST_F(DemoScene, WrittenFilesHoldTheScene) {
  TempFolder folder;
  const std::string target = folder / "new/scene";
  const SessionRun run = RunProgram(folder, {"--write-demo", target});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");
  for (int k = 1; k <= kBandCount; ++k) {
    const std::vector<std::uint8_t> bytes = ReadFile(target + "/band" + std::to_string(k) + ".raw");
    EXPECT_TRUE(bytes == std::vector<std::uint8_t>(Band(k).begin(), Band(k).end())) << "band " << k;
  }
}

TEST_F(DemoScene, ScriptsCanStartWithTheScene) {
  TempFolder folder;
  const SessionRun run = RunSession(folder, "state\ndump band 4 b4.raw\n", {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 "
                                "loaded=1111111 allLoaded=1 fileName=band7.raw"}));
  EXPECT_TRUE(ReadFile(folder / "b4.raw") == std::vector<std::uint8_t>(Band(4).begin(), Band(4).end()));
}

TEST(DemoSceneFiles, UnwritableFolderIsReported) {
  TempFolder folder;
  WriteFile(folder / "plain", {1, 2, 3});
  std::filesystem::create_directory(folder.Path() / "scene");
  std::filesystem::create_directory(folder.Path() / "scene" / "band3.raw");
  const struct {
    std::string target;
    std::string error;
  } cases[] = {
      {folder / "plain", "zandrel: cannot create the folder " + folder / "plain" + ": Not a directory\n"},
      {folder / "plain/below", "zandrel: cannot create the folder " + folder / "plain/below" + ": Not a directory\n"},
      {folder / "scene", "zandrel: cannot write " + folder / "scene/band3.raw" + ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    const SessionRun run = RunProgram(folder, {"--write-demo", c.target});
    EXPECT_EQ(run.exitStatus, 1) << c.target;
    EXPECT_EQ(run.err, c.error);
  }
}

}  // namespace
}  // namespace zandrel::testing
