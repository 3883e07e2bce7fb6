// The demonstration scene: what it is made to show, each a property of its planes: a dark offset
// in every band, largest in blue; the band relations of a real sensor (visible bands alike,
// near-infrared apart, a smooth coarse thermal band); a river across every row, vegetation over
// most of the land, warm bare ground and town against cool water, a straight road, a town with a
// street grid, and fields in rows of parcels. Also the state of a complete File Open, and the
// same bytes every time, in every process and on every machine (which recordings made with
// --demo rely on).
#include "document/demo_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "document/zandrel_doc.h"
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
  static std::size_t Index(int r, int c) { return static_cast<std::size_t>(r) * kPlaneSide + c; }

  // The seven bands' samples at one place, band k at band[k].
  struct Sample {
    int band[kBandCount + 1];
  };
  static Sample At(int r, int c) {
    Sample s{};
    for (int k = 1; k <= kBandCount; ++k) s.band[k] = Band(k)[Index(r, c)];
    return s;
  }
  static bool IsWater(const Sample& s) { return s.band[4] < s.band[3]; }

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
TEST_F(DemoScene, SameBytesOnEveryMachine) { EXPECT_EQ(Checksum(*scene_), 7250563944207888609ull); }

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
// Haze scatters blue light most: band 1's darkest sample is far above every other band's.
TEST_F(DemoScene, ShowsADarkOffsetAndContrastInEveryBand) {
  for (int k = 1; k <= kBandCount; ++k) {
    const auto [low, high] = std::minmax_element(Band(k).begin(), Band(k).end());
    EXPECT_GE(*low, 8) << "band " << k;
    EXPECT_LT(*high, 255) << "band " << k;
    EXPECT_GE(*high - *low, 40) << "band " << k;
  }
  const std::uint8_t blue = *std::min_element(Band(1).begin(), Band(1).end());
  for (int k : {2, 3, 4, 5, 7}) EXPECT_GE(blue, *std::min_element(Band(k).begin(), Band(k).end()) + 20) << "band " << k;
}

TEST_F(DemoScene, ShowsTheBandRelationsOfASevenBandSensor) {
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

// Water is dark in the near infrared, darker than in red: the river crosses every row, a run of
// water at least 19 samples wide (its narrowest).
TEST_F(DemoScene, ShowsARiverAcrossEveryRow) {
  for (int r = 0; r < kPlaneSide; ++r) {
    int longest = 0;
    for (int c = 0, run = 0; c < kPlaneSide; ++c) {
      run = IsWater(At(r, c)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    ASSERT_GE(longest, 19) << "row " << r;
  }
}

// Forest, crops and pasture reflect the near infrared at least twice as strongly as red, and
// they cover most of the land.
TEST_F(DemoScene, ShowsVegetationOverMostOfTheLand) {
  long vegetation = 0;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) vegetation += Band(4)[i] >= 2 * Band(3)[i];
  EXPECT_GT(vegetation, static_cast<long>(kPlaneSamples) * 55 / 100);
}

// The thermal band: bare ground and the town (brighter in the short-wave infrared than in the
// near infrared) are warmer than water.
TEST_F(DemoScene, ShowsWarmBareGroundAndCoolWater) {
  double bare = 0, water = 0;
  long bareCount = 0, waterCount = 0;
  for (int r = 0; r < kPlaneSide; ++r)
    for (int c = 0; c < kPlaneSide; ++c) {
      const Sample s = At(r, c);
      if (IsWater(s)) {
        water += s.band[6];
        ++waterCount;
      } else if (s.band[5] > s.band[4]) {
        bare += s.band[6];
        ++bareCount;
      }
    }
  ASSERT_GT(waterCount, 0);
  ASSERT_GT(bareCount, 0);
  EXPECT_GT(bare / bareCount, water / waterCount + 5);
}

// A straight road from the lower left (0, 1700) to the upper right (2047, 300), 7 samples wide:
// along its centre line the surface is dark in the near infrared, unlike the land beside it.
TEST_F(DemoScene, ShowsAStraightRoad) {
  // 1400 x + 2047 (y - 1700) is 0 on the line and grows by about 2478 a sample across it.
  const auto across = [](int r, int c) { return 1400LL * c + 2047LL * (r - 1700); };
  double onRoad = 0, beside = 0;
  long onCount = 0, besideCount = 0;
  for (int r = 0; r < kPlaneSide; ++r)
    for (int c = 0; c < kPlaneSide; ++c) {
      const long long distance = std::llabs(across(r, c));
      const Sample s = At(r, c);
      if (IsWater(s)) continue;
      if (distance < 2500) {
        onRoad += s.band[4];
        ++onCount;
      } else if (distance > 30000 && distance < 40000) {
        beside += s.band[4];
        ++besideCount;
      }
    }
  ASSERT_GT(onCount, 1000);
  ASSERT_GT(besideCount, 2000);
  EXPECT_LT(onRoad / onCount * 2, beside / besideCount);
}

// A town around (1480, 560), at least 147 samples in radius, with a street every 64 rows and
// columns, 4 samples wide: the streets are uniform and darker in the near infrared than the
// blocks between them.
TEST_F(DemoScene, ShowsATownWithAStreetGrid) {
  std::vector<double> streets[kBandCount + 1], blocks[kBandCount + 1];
  for (int r = 560 - 140; r <= 560 + 140; ++r)
    for (int c = 1480 - 140; c <= 1480 + 140; ++c) {
      if ((r - 560) * (r - 560) + (c - 1480) * (c - 1480) >= 140 * 140) continue;
      const bool street = (r & 63) < 4 || (c & 63) < 4;
      const bool block = (r & 63) >= 8 && (r & 63) < 60 && (c & 63) >= 8 && (c & 63) < 60;
      if (!street && !block) continue;
      for (int k = 1; k <= kBandCount; ++k) (street ? streets : blocks)[k].push_back(Band(k)[Index(r, c)]);
    }
  const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
  const auto spread = [&](const std::vector<double>& v) {
    const double m = mean(v);
    double sum = 0;
    for (double x : v) sum += (x - m) * (x - m);
    return std::sqrt(sum / v.size());
  };
  ASSERT_GT(streets[1].size(), 5000u);
  ASSERT_GT(blocks[1].size(), 30000u);
  for (int k : {1, 4, 5}) EXPECT_LT(spread(streets[k]) * 3, spread(blocks[k])) << "band " << k;
  EXPECT_LT(mean(streets[4]) + 8, mean(blocks[4]));
}

// Fields lie in rows of parcels 80 samples high: the near infrared changes across the edge
// between two rows of parcels far more than between other neighbouring rows.
TEST_F(DemoScene, ShowsFieldsInRowsOfParcels) {
  double atEdges = 0, elsewhere = 0;
  int edges = 0, others = 0;
  for (int r = 1; r < kPlaneSide; ++r) {
    double change = 0;
    for (int c = 0; c < kPlaneSide; ++c) change += std::abs(Band(4)[Index(r, c)] - Band(4)[Index(r - 1, c)]);
    if (r % 80 == 0) {
      atEdges += change;
      ++edges;
    } else {
      elsewhere += change;
      ++others;
    }
  }
  EXPECT_GT(atEdges / edges, 4 * elsewhere / others);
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
