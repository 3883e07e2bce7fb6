// A plane read in parts of its rows, each on a thread and a dataset of its own, holds the very
// bytes of one read of the whole window: shrunk (average), enlarged (nearest) and copied, with
// nodata, Landsat fill, windows on whole pixels and on fractions of them. Whatever the number of
// processors of the machine the tests run on, every count of parts is read here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scene/gdal/band_reader.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/load_plan.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;
using namespace gdal;

std::uint32_t Noise(int b, int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    static_cast<std::uint32_t>(b + 1) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

struct PartsCase {
  const char* name;
  RasterLayout layout;
  bool landsatFill;  // zero is fill, as in a Landsat band without its own nodata
  SceneWindow window;
};

void PrintTo(const PartsCase& test, std::ostream* out) { *out << test.name; }

RasterLayout Layout(int width, int height, GDALDataType type, std::optional<double> noData) {
  RasterLayout layout;
  layout.width = width, layout.height = height, layout.type = type, layout.noData = noData;
  layout.value = [type](int b, int x, int y) {
    if ((x / 7 + y / 5) % 13 == 0) return 0.0;  // runs of fill or nodata 0
    const double v = 3000 + 2000 * std::sin(x / 37.0 + b) * std::cos(y / 29.0) + (Noise(b, x, y) & 511);
    return type == GDT_Byte ? std::fmod(v, 256.0) : type == GDT_Int16 ? v - 4000 : type == GDT_Float32 ? v / 7 : v;
  };
  layout.creationOptions = {"COMPRESS=DEFLATE", "TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256"};
  return layout;
}

const PartsCase kCases[] = {
    {"UInt16FillShrunk", Layout(3000, 2900, GDT_UInt16, std::nullopt), true, {40, 30, 2820}},
    {"UInt16NoDataShrunkOddWindow", Layout(2600, 2600, GDT_UInt16, 0.0), false, {3, 7, 2531}},
    {"Int16NoDataEnlarged", Layout(900, 800, GDT_Int16, 0.0), false, {11, 13, 777}},
    {"Float32Enlarged", Layout(700, 700, GDT_Float32, std::nullopt), false, {0, 0, 700}},
    {"ByteCopied", Layout(2100, 2100, GDT_Byte, std::nullopt), false, {20, 40, 2048}},
    {"ByteShrunk", Layout(4100, 4100, GDT_Byte, std::nullopt), false, {1, 2, 4097}},
};

class PlaneParts : public ::testing::TestWithParam<PartsCase> {};

std::vector<std::uint8_t> ReadInParts(const PlaneJob& job, int parts) {
  std::vector<std::uint8_t> plane(kPlaneSamples, 0x5A);
  PlaneRead read(job, {}, std::nullopt, plane.data(), parts);
  EXPECT_EQ(read.Parts(), parts);
  std::vector<std::string> reasons(static_cast<std::size_t>(parts));
  {
    std::vector<std::jthread> threads;
    for (int part = 0; part < parts; ++part)
      threads.emplace_back([&, part] { EXPECT_TRUE(read.ReadPart(part, {}, {}, reasons[part])) << reasons[part]; });
  }
  return plane;
}

TEST_P(PlaneParts, HoldTheBytesOfOneRead) {
  const PartsCase& test = GetParam();
  TempFolder folder;
  const std::string file = folder / "band.tif";
  WriteRaster(file, test.layout);
  SceneRequest request{{file}, {"1", "0", "0", "0", "0", "0", "0"}, test.window, {}};
  StartGdal();
  std::variant<LoadPlan, SceneLoadError> planned = PlanLoad(request);
  ASSERT_TRUE(std::holds_alternative<LoadPlan>(planned)) << std::get<SceneLoadError>(planned).reason;
  PlaneJob job = std::get<LoadPlan>(planned).jobs.at(0);
  job.source.zeroIsFill = test.landsatFill;
  ASSERT_EQ(ExactRowParts(job.window, kMostPlaneParts), kMostPlaneParts);
  const std::vector<std::uint8_t> whole = ReadInParts(job, 1);
  // The plane is not flat, so that a part read in the wrong rows shows.
  ASSERT_NE(std::count(whole.begin(), whole.end(), whole[0]), static_cast<std::ptrdiff_t>(whole.size()));
  for (int parts : {2, 4}) EXPECT_TRUE(ReadInParts(job, parts) == whole) << parts << " parts";
}

INSTANTIATE_TEST_SUITE_P(Reads, PlaneParts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Parts only where every row's place is exact; never more than asked for, in powers of two.
TEST(ExactRowParts, OnlyOnTheExactGrid) {
  struct Case {
    SourceWindow window;
    int wanted, parts;
  };
  const Case cases[] = {
      {{0, 0, 7600, 7600}, 2, 2},        {{0, 100, 7600, 7600}, 15, 4},   {{0, 100, 7600, 7600}, 3, 2},
      {{0, 100, 7600, 7600}, 1, 1},      {{0.5, 3.25, 700, 700.5}, 4, 4}, {{0, 0.1, 1000, 1000}, 4, 1},
      {{0, 10, 1000, 1000.0 / 3}, 4, 1}, {{0, -1, 1000, 1000}, 4, 1},     {{0, 0, 1e12, 1e12}, 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExactRowParts(c.window, c.wanted), c.parts)
        << c.window.y << " " << c.window.height << " wanted " << c.wanted;
}

}  // namespace
}  // namespace zandrel
