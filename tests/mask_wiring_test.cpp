// The mask's way through the program: the OIF with `oif` in the list takes the statistics of the
// samples the mask leaves in, and without it those of every sample; a zoom keeps the mask; a
// Sentinel-2 scene of band files finds its scene classification beside them; Export Index writes
// what `dump index` writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kernels/oif.h"
#include "kernels/quality_flags.h"
#include "scene/scene_import.h"
#include "document/zandrel_doc.h"
#include "tests/physical_products.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

using namespace testing;

std::string WriteProduct(const TempFolder& folder) {
  Level1Product product = Landsat8Level1();
  product.width = product.height = 320;
  // Clouds bright in every band, so that they tie the bands together; elsewhere the bands differ.
  const auto cloudy = [](int x, int y) { return (x / 40 + y / 32) % 3 == 0; };
  product.dn = [cloudy](std::size_t band, int x, int y) {
    if (cloudy(x, y)) return 30000.0 + 50.0 * static_cast<double>(band) + (x + y) % 7;
    const double b = static_cast<double>(band);
    return 7000.0 + 900.0 * b + 600.0 * std::sin(x / (9.0 + 3 * b)) + 500.0 * std::cos(y / (5.0 + 2 * b)) + (x * y) % 11;
  };
  product.quality = [cloudy](int x, int y) -> std::uint16_t { return cloudy(x, y) ? 22280 : 21824; };
  return WriteLevel1Product(folder.Path().string(), product);
}

std::string TripleMessage(const std::optional<OifTriple>& triple) {
  if (!triple) return "none";
  return "The Selected Channels are " + std::to_string(triple->a + 1) + " & " + std::to_string(triple->b + 1) + " & " +
         std::to_string(triple->c + 1);
}

std::string MessageOf(const SessionRun& run) {
  for (const std::string& line : run.OutLines())
    if (line.starts_with("message \"The Selected")) return line.substr(9, line.find('"', 9) - 9);
  return "none";
}

TEST(MaskWiring, TheOifLeavesMaskedSamplesOutOnlyWithOif) {
  TempFolder folder;
  const std::string metadata = WriteProduct(folder);
  InProcessSession session;
  ASSERT_EQ(session.Run("scene \"" + metadata + "\"\nmask default,oif on\n").exitStatus, 0);
  const CZandrelDoc& document = session.Document();
  ASSERT_TRUE(document.m_scene && document.m_scene->mask);
  std::vector<const std::uint8_t*> planes;
  for (int k = 0; k < kBandCount; ++k) planes.push_back(document.m_band[k].data());
  const std::string masked = TripleMessage(FindOifTripleExcluding(planes, document.m_scene->mask->data()));
  const std::string all = TripleMessage(FindOifTriple(planes));
  ASSERT_NE(masked, all) << "the clouds should change the triple";
  EXPECT_EQ(MessageOf(session.Run("command \"OIF > Display Color Picture\"\n")), masked);
  ASSERT_EQ(session.Run("mask default on\n").exitStatus, 0);
  EXPECT_EQ(MessageOf(session.Run("command \"OIF > Display Color Picture\"\n")), all);
}

TEST(MaskWiring, AZoomKeepsTheMaskAndANewSceneStartsWithout) {
  TempFolder folder;
  const std::string metadata = WriteProduct(folder);
  InProcessSession session;
  const SessionRun run = session.Run("scene \"" + metadata + "\"\nmask default on\nzoom in 500 400\nmove 500 400\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const CZandrelDoc& document = session.Document();
  ASSERT_TRUE(document.m_scene);
  EXPECT_TRUE(document.m_scene->mask);
  EXPECT_EQ(document.m_scene->request.maskFlags, std::optional<std::uint8_t>(kDefaultMaskFlags));
  EXPECT_NE(run.OutLines().back().find(" mask="), std::string::npos) << run.out;
  ASSERT_EQ(session.Run("scene \"" + metadata + "\"\n").exitStatus, 0);
  EXPECT_FALSE(document.m_mask.on);
  EXPECT_EQ(document.ActiveMask(), nullptr);
}

TEST(MaskWiring, ExportIndexWritesWhatDumpIndexWrites) {
  TempFolder folder;
  const std::string metadata = WriteProduct(folder);
  const SessionRun run = RunSession(folder,
                                    "index NDVI\nfile exported\ncommand \"Image Processing > Export Index...\"\n"
                                    "dump index dumped.tif\n",
                                    {"--scene", metadata});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // A name without the type's extension gets it.
  ASSERT_TRUE(std::filesystem::exists(folder / "exported.tif"));
  EXPECT_EQ(ReadWholeBand(folder / "exported.tif"), ReadWholeBand(folder / "dumped.tif"));
}

TEST(MaskWiring, Sentinel2BandFilesFindTheirSceneClassificationBeside) {
  TempFolder folder;
  Sentinel2Product product;
  product.level2A = true;
  product.jpeg2000 = false;
  product.dn = [](const std::string&, int x, int y) { return 1000.0 + x + y; };
  product.classes = [](int x, int) { return static_cast<std::uint8_t>(x < 16 ? 9 : 4); };
  WriteSentinel2Product((folder.Path() / "safe").string(), product);
  // The band files and the scene classification in one folder, as a download may hold them.
  std::filesystem::create_directories(folder.Path() / "flat");
  std::vector<std::string> files;
  for (const char* band : {"B02", "B03", "B04", "B08", "SCL"}) {
    const std::filesystem::path from = Sentinel2BandPath((folder.Path() / "safe").string(), product, band);
    std::filesystem::copy_file(from, folder.Path() / "flat" / from.filename());
    if (std::string(band) != "SCL") files.push_back((folder.Path() / "flat" / from.filename()).string());
  }
  SceneRequest request;
  request.files = files;
  request.maskFlags = kDefaultMaskFlags;
  SceneLoadResult result = LoadScene(request);
  ASSERT_TRUE(result) << result.Error().reason;
  EXPECT_EQ(result.Scene().qualityBand, "SCL");
  ASSERT_TRUE(result.Scene().mask);
  // Classes 9 (cloud) in the first 16 of 32 columns at 20 m: the left half of the plane.
  const std::vector<std::uint8_t>& mask = *result.Scene().mask;
  EXPECT_EQ(mask[100], 1);
  EXPECT_EQ(mask[kPlaneSide - 100], 0);
  // Without a mask asked for, the scene says which band it would use and computes nothing.
  request.maskFlags.reset();
  SceneLoadResult plain = LoadScene(request);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.Scene().qualityBand, "SCL");
  EXPECT_FALSE(plain.Scene().mask);
}

}  // namespace
}  // namespace zandrel
