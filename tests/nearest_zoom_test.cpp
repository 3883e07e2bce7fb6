// Past the source's resolution each plane sample is the source pixel its centre falls in: a zoom
// to a window of 100 pixels of a Landsat 8 subset shows each source pixel as a block some 20
// client pixels across, and every block holds the value that GDAL reads for that pixel straight
// from its band file (no resampling), through the stretch rule written out plainly.
#include <gtest/gtest.h>

#include <gdal.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

constexpr int kWindow = 100;
// A client area whose picture is 2000 pixels across: 20 a source pixel at a window of 100.
constexpr int kClient = 2004;
constexpr int kInset = 2;

// Pixels that differ from their neighbours, so that no blend of them gives any one of them.
double Value(int b, int x, int y) { return 6000 + (x * 131 + y * 71 + b * 997) % 4000 + ((x * y) % 7) * 300; }

// The window of `count` x `count` pixels at (x, y) of band 1 of a file, as GDAL reads it.
std::vector<double> SourcePixels(const std::string& path, int x, int y, int count) {
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(dataset, nullptr) << path;
  std::vector<double> pixels(static_cast<std::size_t>(count) * count);
  if (dataset == nullptr) return pixels;
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, x, y, count, count, pixels.data(), count, count,
                         GDT_Float64, 0, 0),
            CE_None);
  GDALClose(dataset);
  return pixels;
}

// The source pixel (0 .. kWindow - 1 along a line) under the centre of plane sample i.
int PixelUnder(int i) { return static_cast<int>((i + 0.5) * kWindow / kPlaneSide); }

TEST(NearestZoom, BlocksHoldTheSourcePixelsGdalReads) {
  TempFolder folder;
  GDALAllRegister();
  LandsatProduct product;
  product.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7", "10"};
  RasterLayout layout;
  layout.width = 900, layout.height = 900;
  layout.type = GDT_UInt16;
  for (std::size_t i = 0; i < product.bandSuffixes.size(); ++i) {
    const int b = static_cast<int>(i) + 1;
    layout.value = [b](int, int x, int y) { return Value(b, x, y); };
    WriteRaster(folder / LandsatBandFile(product, product.bandSuffixes[i]), layout);
  }
  const std::string metadata = WriteLandsatMetadata(folder.Path().string(), product);
  const std::string centre = std::to_string(kClient / 2);
  std::string script = "size " + std::to_string(kClient) + " " + std::to_string(kClient) + "\n";
  for (int i = 0; i < 3; ++i) script += "zoom in " + centre + " " + centre + "\n";
  script += "restretch\ncommand \"Disp B/W > Show Pic no1\"\nscreenshot zoom.ppm\n";
  for (int k = 1; k <= kBandCount; ++k) script += "dump band " + std::to_string(k) + " plane" + std::to_string(k) + ".raw\n";
  const SessionRun run = RunSession(folder, script, {"--scene", metadata, "--scene-window", "50,50,800"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::string window;
  for (const std::string& line : run.OutLines())
    if (line.starts_with("view window=")) window = line.substr(12, line.find(' ', 12) - 12);
  int x = 0, y = 0, size = 0;
  char comma = 0;
  std::istringstream(window) >> x >> comma >> y >> comma >> size;
  ASSERT_EQ(size, kWindow) << run.out;
  // The planes' bands: B2, B3, B4, B5, B6, B10, B7.
  const std::vector<std::string> planeBands = {"2", "3", "4", "5", "6", "10", "7"};
  std::vector<std::vector<std::uint8_t>> planes;
  for (int k = 1; k <= kBandCount; ++k) {
    SCOPED_TRACE("plane " + std::to_string(k));
    const std::vector<double> pixels = SourcePixels(folder / LandsatBandFile(product, planeBands[k - 1]), x, y, kWindow);
    std::vector<double> samples(kPlaneSamples);
    for (int r = 0; r < kPlaneSide; ++r)
      for (int c = 0; c < kPlaneSide; ++c)
        samples[static_cast<std::size_t>(r) * kPlaneSide + c] =
            pixels[static_cast<std::size_t>(PixelUnder(r)) * kWindow + PixelUnder(c)];
    planes.push_back(ReadFile(folder / ("plane" + std::to_string(k) + ".raw")));
    EXPECT_TRUE(planes.back() == PlainStretch(samples, {std::nullopt, true}));
  }
  // The picture of plane 1: the sample each client pixel shows (the last that maps to it), its
  // source pixel, and the runs of one source pixel along a row and down a column.
  const Picture shot = ReadPpm(folder / "zoom.ppm");
  ASSERT_EQ(shot.width, kClient);
  std::vector<int> shown(kClient, -1);
  const int length = kClient - 2 * kInset;
  for (int c = 0; c < kPlaneSide; ++c) shown[static_cast<std::size_t>(c) * length / kPlaneSide + kInset] = c;
  int wrong = 0;
  std::map<int, int> runs;  // run length: how many
  for (int py = kInset; py < kInset + length; ++py) {
    int run = 0;
    for (int px = kInset; px < kInset + length; ++px) {
      const int r = shown[py], c = shown[px];
      const std::uint32_t grey = planes[0][static_cast<std::size_t>(r) * kPlaneSide + c];
      wrong += shot.At(px, py) != grey * 0x010101u;
      ++run;
      if (px + 1 == kInset + length || PixelUnder(shown[px + 1]) != PixelUnder(c)) {
        if (py == kClient / 2) ++runs[run];
        run = 0;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // A hundred blocks across, each 19 to 21 pixels: 20 on average.
  int blocks = 0;
  for (const auto& [length, count] : runs) {
    EXPECT_GE(length, 19);
    EXPECT_LE(length, 21);
    blocks += count;
  }
  EXPECT_EQ(blocks, kWindow);
}

}  // namespace
}  // namespace zandrel::testing
