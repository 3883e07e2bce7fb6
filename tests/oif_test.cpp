// The Optimum Index Factor: the accumulators against a plain loop-per-sum reference, bit for
// bit, on the demo scene and random bands in every instruction set; the search rules on statistics chosen so that every factor is exact; scenes of
// orthogonal patterns with known answers; and the two commands end to end.
#include "kernels/oif.h"
#include "ops/operations.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hwy/targets.h"
#include "kernels/plane.h"
#include "tests/session_support.h"
#include "tests/support/demo_bands.h"

namespace zandrel {

void PrintTo(const OifTriple& triple, std::ostream* out) {
  *out << "(" << triple.a << ", " << triple.b << ", " << triple.c << ")";
}

namespace {

using Planes = std::unique_ptr<BandPlane[]>;

Planes MakePlanes() { return std::make_unique<BandPlane[]>(kBandCount); }

std::vector<const std::uint8_t*> List(const Planes& planes, std::vector<int> indices) {
  std::vector<const std::uint8_t*> list;
  for (int index : indices) list.push_back(planes[index].data());
  return list;
}

// +1 or -1 by bit `bit` of the column: patterns of different bits are exactly uncorrelated and
// each has mean 0 over every row.
int Walsh(int bit, std::size_t position) { return ((position % kPlaneSide) >> bit) & 1 ? 1 : -1; }

// One sample: 100 plus amplitude times the pattern of each (bit, amplitude) term.
void FillPatterns(BandPlane& plane, std::vector<std::pair<int, int>> terms) {
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    int value = 100;
    for (const auto& [bit, amplitude] : terms) value += amplitude * Walsh(bit, i);
    plane[i] = static_cast<std::uint8_t>(value);
  }
}

// The statistics as the textbook writes them: one loop over all positions per sum.
struct ReferenceSums {
  double sum[kBandCount] = {};
  double sq[kBandCount] = {};
  double prod[kBandCount][kBandCount] = {};
};

ReferenceSums ComputeReference(const std::vector<const std::uint8_t*>& bands) {
  const int m = static_cast<int>(bands.size());
  ReferenceSums r;
  double mean[kBandCount];
  for (int a = 0; a < m; ++a) {
    for (std::size_t i = 0; i < kPlaneSamples; ++i) r.sum[a] = r.sum[a] + static_cast<double>(bands[a][i]);
    mean[a] = r.sum[a] * 2.384185791015625e-07;
  }
  for (int a = 0; a < m; ++a) {
    for (std::size_t i = 0; i < kPlaneSamples; ++i) {
      const double d = static_cast<double>(bands[a][i]) - mean[a];
      r.sq[a] = r.sq[a] + d * d;
    }
  }
  for (int a = 0; a < m; ++a) {
    for (int b = a + 1; b < m; ++b) {
      for (std::size_t i = 0; i < kPlaneSamples; ++i) {
        const double da = static_cast<double>(bands[a][i]) - mean[a];
        const double db = static_cast<double>(bands[b][i]) - mean[b];
        r.prod[a][b] = r.prod[a][b] + da * db;
      }
    }
  }
  return r;
}

// Fills the table of factors first, then walks it for the first strictly greatest one.
std::optional<OifTriple> ReferenceChoice(const ReferenceSums& r, int m) {
  double sd[kBandCount];
  for (int a = 0; a < m; ++a) sd[a] = std::sqrt(r.sq[a] / 4194303.0);
  const auto correlation = [&](int a, int b) { return (r.prod[a][b] / 4194303.0) / (sd[a] * sd[b]); };
  std::vector<std::pair<OifTriple, double>> table;
  for (int a = 0; a < m; ++a)
    for (int b = a + 1; b < m; ++b)
      for (int c = b + 1; c < m; ++c) {
        const double spread = (sd[a] + sd[b]) + sd[c];
        const double redundancy =
            (std::fabs(correlation(a, b)) + std::fabs(correlation(a, c))) + std::fabs(correlation(b, c));
        table.push_back({OifTriple{a, b, c}, spread / redundancy});
      }
  std::optional<OifTriple> best;
  double bestValue = 0.0;
  for (const auto& [triple, value] : table) {
    if (value > bestValue) {
      bestValue = value;
      best = triple;
    }
  }
  return best;
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

void ExpectSameSums(const OifSums& sums, const ReferenceSums& reference, int m) {
  ASSERT_EQ(sums.bandCount, m);
  for (int a = 0; a < m; ++a) {
    EXPECT_EQ(Bits(sums.sum[a]), Bits(reference.sum[a])) << "sum " << a;
    EXPECT_EQ(Bits(sums.sq[a]), Bits(reference.sq[a])) << "sq " << a;
    for (int b = a + 1; b < m; ++b) EXPECT_EQ(Bits(sums.prod[a][b]), Bits(reference.prod[a][b])) << "prod " << a << b;
  }
}

// Bands of a shared random signal in different proportions plus noise of their own, so that
// the means are not integers and every sum rounds: any change of order shows in the bits.
Planes CorrelatedScene(unsigned seed) {
  Planes planes = MakePlanes();
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> signal(0, 150);
  std::uniform_int_distribution<int> noise(0, 100);
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const int common = signal(generator);
    for (int k = 0; k < kBandCount; ++k)
      planes[k][i] = static_cast<std::uint8_t>((common * (k + 2)) / 9 + noise(generator) / (k + 1));
  }
  return planes;
}

// The demo scene's bands, or correlated random ones (seed > 0).
Planes ScenePlanes(unsigned seed) {
  if (seed > 0) return CorrelatedScene(seed);
  Planes planes = MakePlanes();
  for (int k = 0; k < kBandCount; ++k) planes[k] = testing::DemoBands()[k];
  return planes;
}

// Every instruction set that the kernels were compiled for and this machine runs, in turn: each
// must give the plain loops' bits.
TEST(OifSums, MatchThePlainLoopsBitForBitAndChooseTheSameTriple) {
  struct Case {
    const char* name;
    unsigned seed;  // 0 for the demo scene
    std::vector<int> list;
  };
  const Case cases[] = {
      {"demo scene, all seven bands", 0, {0, 1, 2, 3, 4, 5, 6}},
      {"demo scene without band 6", 0, {0, 1, 2, 3, 4, 6}},
      {"random, all seven bands", 1, {0, 1, 2, 3, 4, 5, 6}},
      {"random without band 6", 1, {0, 1, 2, 3, 4, 6}},
      {"random, three bands out of order", 1, {6, 2, 4}},
      {"random, four bands", 1, {3, 0, 5, 1}},
      {"random, five bands", 1, {0, 2, 3, 5, 6}},
  };
  // Making a correlated scene costs more than the sums: each scene is made once.
  std::map<unsigned, Planes> scenes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Planes& planes = scenes[c.seed];
    if (!planes) planes = ScenePlanes(c.seed);
    const std::vector<const std::uint8_t*> bands = List(planes, c.list);
    const int m = static_cast<int>(bands.size());
    const ReferenceSums reference = ComputeReference(bands);
    const std::optional<OifTriple> expected = ReferenceChoice(reference, m);
    ASSERT_TRUE(expected.has_value());
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
      SCOPED_TRACE(hwy::TargetName(target));
      hwy::SetSupportedTargetsForTest(target);
      OifSums sums;
      AccumulateOifSums(bands, sums);
      ExpectSameSums(sums, reference, m);
      EXPECT_EQ(ChooseOifTriple(sums), expected);
    }
    hwy::SetSupportedTargetsForTest(0);
    EXPECT_EQ(FindOifTriple(bands), expected);
  }
}

// One or two bands give sums but no triple; more than seven give nothing at all.
TEST(OifSums, ShortAndOverlongLists) {
  const Planes planes = CorrelatedScene(6);
  for (const std::vector<int>& list : std::vector<std::vector<int>>{{4}, {5, 1}}) {
    const std::vector<const std::uint8_t*> bands = List(planes, list);
    OifSums sums;
    AccumulateOifSums(bands, sums);
    ExpectSameSums(sums, ComputeReference(bands), static_cast<int>(list.size()));
    EXPECT_EQ(ChooseOifTriple(sums), std::nullopt);
  }
  std::vector<const std::uint8_t*> eight = List(planes, {0, 1, 2, 3, 4, 5, 6});
  eight.push_back(planes[0].data());
  OifSums sums;
  sums.bandCount = 3;
  AccumulateOifSums(eight, sums);
  EXPECT_EQ(sums.bandCount, 0);
  EXPECT_EQ(FindOifTriple(eight), std::nullopt);
}

// Statistics whose standard deviations are small integers and whose correlations are dyadic
// fractions: sq = sd^2 x 4194303 and prod = r x sd_a x sd_b x 4194303 are exact, so is every
// step down to the factors, and ties are true ties.
OifSums Crafted(std::vector<double> sd, double correlation, std::vector<std::tuple<int, int, double>> overrides) {
  OifSums sums;
  sums.bandCount = static_cast<int>(sd.size());
  double r[kBandCount][kBandCount];
  for (auto& row : r)
    for (double& value : row) value = correlation;
  for (const auto& [a, b, value] : overrides) r[a][b] = value;
  for (int a = 0; a < sums.bandCount; ++a) {
    sums.sq[a] = sd[a] * sd[a] * 4194303.0;
    for (int b = a + 1; b < sums.bandCount; ++b) sums.prod[a][b] = r[a][b] * sd[a] * sd[b] * 4194303.0;
  }
  return sums;
}

TEST(ChooseOifTriple, SearchRules) {
  struct Case {
    const char* name;
    OifSums sums;
    std::optional<OifTriple> expected;
  };
  const Case cases[] = {
      // Every triple scores 3 / 1.5 = 2: the first one stays.
      {"equal factors keep the first", Crafted({1, 1, 1, 1}, 0.5, {}), OifTriple{0, 1, 2}},
      // (0,1,x) score 3 / 1.25, (0,2,3) and (1,2,3) score 3 / 0.75 = 4: the first of the two.
      {"the first of a later tie", Crafted({1, 1, 1, 1}, 0.25, {{0, 1, 0.75}}), OifTriple{0, 2, 3}},
      // |r01| = 0.5 makes (0,1,x) score 3 / 1; the signed sum would make it 3 / 0, infinite.
      {"correlations count by their size", Crafted({1, 1, 1, 1}, 0.25, {{0, 1, -0.5}}), OifTriple{0, 2, 3}},
      // Triples with band index 3 score 10 / 1.5, the others 3 / 1.5.
      {"the widest spread wins", Crafted({1, 1, 1, 8}, 0.5, {}), OifTriple{0, 1, 3}},
      // Indices 3..6 are mutually uncorrelated: four infinite triples, of which (3,4,5) comes
      // first although (4,5,6) has the larger spread; (0,1,2) scores 24 / 1.5, finite.
      {"the first infinite factor stays",
       Crafted({8, 8, 8, 1, 1, 1, 2}, 0.5, {{3, 4, 0}, {3, 5, 0}, {3, 6, 0}, {4, 5, 0}, {4, 6, 0}, {5, 6, 0}}),
       OifTriple{3, 4, 5}},
      // sd 0 and covariances 0: every correlation with band index 0 is 0 / 0.
      {"a constant band is never taken", Crafted({0, 1, 1, 1}, 0.5, {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}),
       OifTriple{1, 2, 3}},
      {"one varying band of three", Crafted({0, 0, 1}, 0.0, {}), std::nullopt},
      {"two varying bands of three", Crafted({0, 1, 1}, 0.5, {{0, 1, 0}, {0, 2, 0}}), std::nullopt},
      {"no band varies", Crafted({0, 0, 0, 0, 0, 0, 0}, 0.0, {}), std::nullopt},
      {"three varying bands", Crafted({1, 2, 4}, 0.5, {}), OifTriple{0, 1, 2}},
      {"fewer than three bands", Crafted({1, 2}, 0.5, {}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseOifTriple(c.sums), c.expected) << c.name;
}

TEST(FindOifTriple, ScenesWithKnownAnswers) {
  Planes planes = MakePlanes();
  // Bands 1 and 2 are one pattern (r = 1); bands 1, 3 and 4 are mutually uncorrelated, the
  // first infinite triple in order; bands 5, 6 and 7 are uncorrelated too and vary five times
  // as much, but come later.
  FillPatterns(planes[0], {{0, 10}});
  FillPatterns(planes[1], {{0, 10}});
  FillPatterns(planes[2], {{1, 10}});
  FillPatterns(planes[3], {{2, 10}});
  FillPatterns(planes[4], {{3, 50}});
  FillPatterns(planes[5], {{4, 50}});
  FillPatterns(planes[6], {{5, 50}});
  EXPECT_EQ(FindOifTriple(List(planes, {0, 1, 2, 3, 4, 5, 6})), (OifTriple{0, 2, 3}));
  EXPECT_EQ(FindOifTriple(List(planes, {0, 1, 2, 3, 4, 6})), (OifTriple{0, 2, 3}));

  // Only bands 6 and 7 vary: no triple.
  for (int k = 0; k < 5; ++k) planes[k].fill(static_cast<std::uint8_t>(k * 40));
  EXPECT_EQ(FindOifTriple(List(planes, {0, 1, 2, 3, 4, 5, 6})), std::nullopt);
  for (auto& plane : std::span(planes.get(), kBandCount)) plane.fill(0);
  EXPECT_EQ(FindOifTriple(List(planes, {0, 1, 2, 3, 4, 5, 6})), std::nullopt);
}

// The commands end to end on band files: bands 1, 6 and 7 are mutually uncorrelated, and so
// are 2, 3 and 7; band 6 varies by far the most.
//   band 1 = 40 h0 + 10 h1   band 2 = 40 h0 - 10 h1   band 3 = 10 h0 + 40 h1
//   band 4 = 30 h0 + 30 h1   band 5 = 20 h0 + 20 h2   band 6 = 100 h3   band 7 = 30 h2
// Over all seven, (1, 6, 7) is the first infinite triple. Without band 6, no triple with band 1
// is infinite (band 7 is its only uncorrelated partner), and (2, 3, 7) is the first. Were band 6
// read in place of band 7, the answer would be 2, 3, 6.
class OifCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Planes planes = MakePlanes();
    FillPatterns(planes[0], {{0, 40}, {1, 10}});
    FillPatterns(planes[1], {{0, 40}, {1, -10}});
    FillPatterns(planes[2], {{0, 10}, {1, 40}});
    FillPatterns(planes[3], {{0, 30}, {1, 30}});
    FillPatterns(planes[4], {{0, 20}, {2, 20}});
    FillPatterns(planes[5], {{3, 100}});
    FillPatterns(planes[6], {{2, 30}});
    for (int k = 0; k < kBandCount; ++k) {
      const std::string name = "band" + std::to_string(k + 1) + ".raw";
      testing::WriteFile(folder_ / name, std::vector<std::uint8_t>(planes[k].begin(), planes[k].end()));
      load_ += "file " + name + "\n";
    }
    load_ += "key Ctrl+O\n";
  }

  testing::TempFolder folder_;
  std::string load_;
};

TEST_F(OifCommands, NameTheTripleThenDrawItLowestBandInRed) {
  struct Case {
    const char* command;
    const char* message;
    const char* channels;
  };
  const Case cases[] = {
      {"32789", "The Selected Channels are 1 & 6 & 7", "1 6 7"},
      {"32790", "The Selected Channels are 2 & 3 & 7", "2 3 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const testing::SessionRun run = testing::RunSession(
        folder_, load_ + "size 300 200\ncommand " + c.command + "\nscreenshot oif.ppm\nstate\n" +
                     "size 300 200\nchannels " + c.channels + "\ncommand 32856\nscreenshot chosen.ppm\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> expected = {
        "cursor wait",
        "message \"" + std::string(c.message) + "\" caption=\"Zandrel\" icon=none",
        "cursor arrow",
        "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 "
        "allLoaded=1 fileName=band7.raw",
        "cursor wait",
        "cursor arrow",
    };
    EXPECT_EQ(run.OutLines(), expected);
    const testing::Picture oif = testing::ReadPpm(folder_ / "oif.ppm");
    const testing::Picture chosen = testing::ReadPpm(folder_ / "chosen.ppm");
    EXPECT_EQ(oif.pixels, chosen.pixels);
  }
}

TEST_F(OifCommands, LeaveTheResultOfTheLastOperationDisplayable) {
  const std::string show = "size 100 100\ncommand 32815\n";
  const testing::SessionRun run =
      testing::RunSession(folder_, load_ + "band 4\ncommand 32814\n" + show + "screenshot before.ppm\ncommand 32789\n" +
                                       show + "screenshot after.ppm\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "state lastOp=2 selBand=4 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 "
            "allLoaded=1 fileName=band7.raw");
  const testing::Picture before = testing::ReadPpm(folder_ / "before.ppm");
  // The negative of band 4 holds no white sample, so a drawn picture shows at (2, 2).
  EXPECT_NE(before.At(2, 2), 0x00FFFFFFu);
  EXPECT_EQ(testing::ReadPpm(folder_ / "after.ppm").pixels, before.pixels);
}

TEST(OifCommandsWithoutVaryingBands, SayNoTripleCanBeChosenAndDrawNothing) {
  testing::TempFolder folder;
  for (const char* command : {"32789", "32790"}) {
    const testing::SessionRun run =
        testing::RunSession(folder, std::string("size 50 40\ncommand ") + command + "\nscreenshot none.ppm\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> expected = {
        "cursor wait",
        "cursor arrow",
        "message \"" + std::string(kNoOifTripleMessage) + "\" caption=\"Zandrel\" icon=warning",
        "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
        "allLoaded=0 fileName=\"\"",
    };
    EXPECT_EQ(run.OutLines(), expected) << command;
    const testing::Picture none = testing::ReadPpm(folder / "none.ppm");
    EXPECT_EQ(none.pixels, std::vector<std::uint32_t>(50 * 40, 0x00FFFFFFu)) << command;
  }
}

}  // namespace
}  // namespace zandrel
