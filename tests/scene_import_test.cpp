// Scene loading: every plane compared, sample by sample, with a reference made another way:
// GDAL's resampling of the same window as gdal_translate makes it, or a plain loop where the
// resampling is simple enough to write out (a 2 : 1 average, a window of exactly 2048), then
// the stretch written out plainly. Byte bands must come out as GDAL resamples them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

constexpr int kSide = 2048;

// A reproducible pseudo-random value 0 .. 2^32-1 of a sample.
std::uint32_t Hash(int b, int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    static_cast<std::uint32_t>(b + 7) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// A smooth field with texture: what a land surface looks like to a sensor.
double Terrain(int b, int x, int y, double scale) {
  return scale * (0.5 + 0.3 * std::sin(x / 37.0 + b) * std::cos(y / 23.0 - b) + 0.2 * (Hash(b, x, y) % 1000) / 1000.0);
}

// One plane's expected samples, computed when the test runs.
struct PlaneReference {
  int plane;  // 1..7
  std::function<std::vector<std::uint8_t>()> samples;
  bool flat = false;  // a window within a pixel or two: the plane may be nearly one grey
};

struct ValueSetup {
  SceneRequest request;
  std::vector<PlaneReference> references;
  std::string loaded;  // the load flags, "1111111"
};

struct ValueCase {
  const char* name;
  std::function<ValueSetup(const TempFolder&)> setup;
};

void PrintTo(const ValueCase& test, std::ostream* out) { *out << test.name; }

std::vector<std::uint8_t> ToBytes(const std::vector<double>& samples) {
  return std::vector<std::uint8_t>(samples.begin(), samples.end());
}

// A reference through GDAL's resampling, then the stretch (or the bytes as they are).
PlaneReference Translated(int plane, const std::string& file, int band, int x, int y, int size,
                          const std::string& resampling, GDALDataType type, PlainValidity validity = {},
                          double low = 0.1, double high = 99.9) {
  return {plane, [=] {
            const std::vector<double> window = TranslatedWindow(file, band, x, y, size, resampling, type);
            return type == GDT_Byte ? ToBytes(window) : PlainStretch(window, validity, low, high);
          }};
}

// The mean of the valid samples of each 2 x 2 block, of a band of whole numbers: rounded to the
// nearest, halves away from zero, as GDAL resamples integer bands; a block with none holds the
// invalid value.
std::vector<double> HalvedMean(const std::function<double(int, int)>& value, const std::function<bool(double)>& valid,
                               double invalid) {
  std::vector<double> out(static_cast<std::size_t>(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      double sum = 0;
      int count = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const double v = value(2 * x + dx, 2 * y + dy);
          if (valid(v)) sum += v, ++count;
        }
      out[static_cast<std::size_t>(y) * kSide + x] = count == 0 ? invalid : std::round(sum / count);
    }
  return out;
}

std::vector<std::string> SevenFiles(const TempFolder& folder, const std::string& stem, const RasterLayout& layout) {
  std::vector<std::string> files;
  for (int k = 1; k <= 7; ++k) {
    RasterLayout band = layout;
    band.value = [value = layout.value, k](int, int x, int y) { return value(k, x, y); };
    files.push_back(folder / (stem + std::to_string(k) + ".tif"));
    WriteRaster(files.back(), band);
  }
  return files;
}

// A coarse band beside a 10 m one of the same origin, the coarse band first: the window, in the
// fine band's pixels, covers a part of the coarse band that the reference reads (fractional
// pixels, as -srcwin takes them).
struct CoarsePart {
  const char* name;
  int coarseSide;      // in pixels, square
  double coarsePixel;  // in metres
  int seed;            // of the samples
  SceneWindow window;
  std::array<double, 3> part;  // x, y, size in the coarse band's pixels
  bool flat = false;
};

ValueCase CoarsePartCase(const CoarsePart& row) {
  return {row.name, [row](const TempFolder& folder) {
            RasterLayout coarse;
            coarse.width = coarse.height = row.coarseSide;
            coarse.geoTransform = std::array<double, 6>{600000, row.coarsePixel, 0, 5000000, 0, -row.coarsePixel};
            coarse.value = [seed = row.seed](int, int x, int y) { return static_cast<double>(Hash(seed, x, y) % 256); };
            const std::vector<std::string> files = {folder / "coarse.tif", folder / "fine.tif"};
            WriteRaster(files[0], coarse);
            RasterLayout fine = coarse;
            fine.width = fine.height = static_cast<int>(row.coarseSide * row.coarsePixel / 10);
            fine.geoTransform = std::array<double, 6>{600000, 10, 0, 5000000, 0, -10};
            WriteRaster(files[1], fine);
            ValueSetup setup{{files, {"1", "2", "0", "0", "0", "0", "0"}, row.window, {}}, {}, "1100000"};
            setup.references.push_back({1,
                                        [file = files[0], part = row.part] {
                                          return ToBytes(TranslatedWindow(file, 1, part[0], part[1], part[2], part[2],
                                                                          "nearest", GDT_Byte));
                                        },
                                        row.flat});
            return setup;
          }};
}

const ValueCase kValueCases[] = {
    // A wide Byte raster: the centred square, enlarged, each sample the source pixel under its centre as GDAL takes it.
    {"ByteSevenBandsEnlarged",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 300, layout.height = 200, layout.bands = 7;
       layout.value = [](int b, int x, int y) { return static_cast<double>(Hash(b, x, y) % 256); };
       const std::string file = folder / "seven.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {}, {}, {}}, {}, "1111111"};
       for (int k = 1; k <= 7; ++k) setup.references.push_back(Translated(k, file, k, 50, 0, 200, "nearest", GDT_Byte));
       return setup;
     }},
    // Two UInt16 files, their bands counted in file order, a window of the user's, shrunk by a
    // ratio that is not whole.
    {"UInt16FilesWindowShrunk",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 2100, layout.height = 2090, layout.type = GDT_UInt16;
       const std::vector<std::string> files = {folder / "first.tif", folder / "second.tif"};
       for (int k = 1; k <= 2; ++k) {
         layout.value = [k](int, int x, int y) { return std::floor(Terrain(k, x, y, 9000 + 500 * k)); };
         WriteRaster(files[k - 1], layout);
       }
       ValueSetup setup{{files, {"2", "0", "0", "0", "0", "0", "1"}, SceneWindow{30, 20, 2060}, {}}, {}, "1000001"};
       setup.references.push_back(Translated(1, files[1], 1, 30, 20, 2060, "average", GDT_Float32));
       setup.references.push_back(Translated(7, files[0], 1, 30, 20, 2060, "average", GDT_Float32));
       return setup;
     }},
    // A striped UInt16 band shrunk by a ratio that is not whole, its window at the band's right and
    // bottom edges: the planes read from the bands' blocks are GDAL's average.
    {"UInt16StripsAtTheEdgesShrunk",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 2400, layout.height = 2350, layout.type = GDT_UInt16;
       layout.creationOptions = {"TILED=NO", "BLOCKYSIZE=5", "COMPRESS=LZW", "PREDICTOR=2"};
       layout.value = [](int, int x, int y) { return std::floor(Terrain(3, x, y, 30000)); };
       const std::string file = folder / "strips.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"0", "1", "0", "0", "0", "0", "0"}, SceneWindow{111, 61, 2289}, {}}, {}, "0100000"};
       setup.references.push_back(Translated(2, file, 1, 111, 61, 2289, "average", GDT_Float32));
       return setup;
     }},
    // Two Int16 bands interleaved by band, with nodata, shrunk from a window of the user's.
    {"Int16BandInterleavedNoDataShrunk",
     [](const TempFolder& folder) {
       constexpr double kNoData = -32768;
       RasterLayout layout;
       layout.width = 2700, layout.height = 2600, layout.bands = 2, layout.type = GDT_Int16, layout.noData = kNoData;
       layout.creationOptions = {"TILED=YES", "INTERLEAVE=BAND", "COMPRESS=DEFLATE"};
       layout.value = [](int b, int x, int y) {
         return (x / 4 + y / 9) % 19 == 0 ? kNoData : std::floor(Terrain(b, x, y, 9000) - 4000);
       };
       const std::string file = folder / "int16.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"2", "1", "0", "0", "0", "0", "0"}, SceneWindow{40, 20, 2577}, {}}, {}, "1100000"};
       setup.references.push_back(Translated(1, file, 2, 40, 20, 2577, "average", GDT_Float32, {kNoData, false}));
       setup.references.push_back(Translated(2, file, 1, 40, 20, 2577, "average", GDT_Float32, {kNoData, false}));
       return setup;
     }},
    // Int16 with nodata, halved: the plain mean of each block's valid samples.
    {"Int16NoDataHalved",
     [](const TempFolder& folder) {
       constexpr double kNoData = -9999;
       const auto value = [](int x, int y) {
         if ((x / 3 + y / 5) % 11 == 0) return kNoData;  // runs that cover whole blocks and parts of them
         return std::floor(Terrain(2, x, y, 6000) - 2500);
       };
       RasterLayout layout;
       layout.width = 4096, layout.height = 4096, layout.type = GDT_Int16, layout.noData = kNoData;
       layout.value = [value](int, int x, int y) { return value(x, y); };
       const std::string file = folder / "int16.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"1", "0", "0", "0", "0", "0", "0"}, {}, {}}, {}, "1000000"};
       setup.references.push_back({1, [value] {
                                     return PlainStretch(
                                         HalvedMean(value, [](double v) { return v != kNoData; }, kNoData),
                                         {kNoData, false});
                                   }});
       setup.references.push_back(Translated(1, file, 1, 0, 0, 4096, "average", GDT_Float32, {kNoData, false}));
       return setup;
     }},
    // Float32 reflectance with nodata and NaN, a window, enlarged, stretched between 2 and 98 %.
    {"Float32NoDataNaNEnlarged",
     [](const TempFolder& folder) {
       constexpr double kNoData = -9999.5;
       RasterLayout layout;
       layout.width = 700, layout.height = 650, layout.type = GDT_Float32, layout.noData = kNoData;
       layout.value = [](int, int x, int y) {
         if (x > 400 && y > 380) return kNoData;
         if (Hash(3, x, y) % 97 == 0) return std::nan("");
         return static_cast<double>(static_cast<float>(Terrain(1, x, y, 0.6)));
       };
       const std::string file = folder / "float.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"0", "0", "1", "0", "0", "0", "0"}, SceneWindow{100, 90, 500}, {2, 98}},
                        {},
                        "0010000"};
       setup.references.push_back(
           Translated(3, file, 1, 100, 90, 500, "nearest", GDT_Float32, {kNoData, false}, 2, 98));
       return setup;
     }},
    // Bands of two resolutions, the coarse one first: the window is in the fine band's pixels
    // and covers the matching half-size window of the coarse band.
    {"TwoResolutions",
     [](const TempFolder& folder) {
       RasterLayout coarse;
       coarse.width = 512, coarse.height = 512, coarse.type = GDT_UInt16;
       coarse.geoTransform = std::array<double, 6>{600000, 20, 0, 5000000, 0, -20};
       coarse.value = [](int, int x, int y) { return std::floor(Terrain(6, x, y, 3000)); };
       std::vector<std::string> files = {folder / "coarse.tif"};
       WriteRaster(files[0], coarse);
       RasterLayout fine = coarse;
       fine.width = 1024, fine.height = 1024;
       fine.geoTransform = std::array<double, 6>{600000, 10, 0, 5000000, 0, -10};
       for (int k = 2; k <= 3; ++k) {
         fine.value = [k](int, int x, int y) { return std::floor(Terrain(k, x, y, 4000)); };
         files.push_back(folder / ("fine" + std::to_string(k) + ".tif"));
         WriteRaster(files.back(), fine);
       }
       ValueSetup setup{{files, {"2", "3", "0", "0", "0", "1", "0"}, SceneWindow{100, 60, 800}, {}}, {}, "1100010"};
       setup.references.push_back(Translated(6, files[0], 1, 50, 30, 400, "nearest", GDT_Float32));
       setup.references.push_back(Translated(1, files[1], 1, 100, 60, 800, "nearest", GDT_Float32));
       setup.references.push_back(Translated(2, files[2], 1, 100, 60, 800, "nearest", GDT_Float32));
       return setup;
     }},
    // A VRT over seven files is one raster of seven bands.
    {"VrtOfSevenFiles",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 512, layout.height = 512;
       layout.value = [](int b, int x, int y) { return std::floor(Terrain(b, x, y, 250)); };
       const std::vector<std::string> files = SevenFiles(folder, "part", layout);
       const std::string vrt = folder / "stack.vrt";
       WriteSeparateVrt(vrt, files);
       ValueSetup setup{{{vrt}, {}, {}, {}}, {}, "1111111"};
       for (int k = 1; k <= 7; ++k)
         setup.references.push_back(Translated(k, files[k - 1], 1, 0, 0, 512, "nearest", GDT_Byte));
       return setup;
     }},
    // A Landsat band with fill 0 and no nodata of its own: fill takes no part in the averages.
    {"LandsatFillHalved",
     [](const TempFolder& folder) {
       const auto value = [](int x, int y) {
         if (x < 700 + y / 8 || Hash(4, x, y) % 53 == 0) return 0.0;  // the slanted edge of a scene, and drop-outs
         return std::floor(Terrain(4, x, y, 20000) + 7000);
       };
       LandsatProduct landsat;
       landsat.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
       const std::string metadata = WriteLandsatMetadata(folder.Path().string(), landsat);
       RasterLayout layout;
       layout.width = 4096, layout.height = 4096, layout.type = GDT_UInt16;
       layout.value = [value](int, int x, int y) { return value(x, y); };
       WriteRaster(folder / LandsatBandFile(landsat, "4"), layout);
       ValueSetup setup{{{metadata}, {"0", "0", "B4", "0", "0", "0", "0"}, {}, {}}, {}, "0010000"};
       setup.references.push_back({3, [value] {
                                     return PlainStretch(HalvedMean(value, [](double v) { return v != 0; }, 0),
                                                         {std::nullopt, true});
                                   }});
       return setup;
     }},
    // The default window of an odd-sized band: the largest centred square, its offset rounded
    // down, across one axis and then the other.
    // Without georeferencing the window is in every band's own pixels, its rows and columns apart.
    {"WindowOfBandsWithoutGeoreferencing",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 120, layout.height = 90;
       layout.bands = 2;
       layout.geoTransform.reset();
       layout.epsg = 0;
       layout.value = [](int b, int x, int y) { return static_cast<double>(Hash(b, x, y) % 256); };
       const std::string file = folder / "plain.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"1", "2", "0", "0", "0", "0", "0"}, SceneWindow{70, 15, 40}, {}}, {}, "1100000"};
       setup.references.push_back(Translated(1, file, 1, 70, 15, 40, "nearest", GDT_Byte));
       setup.references.push_back(Translated(2, file, 2, 70, 15, 40, "nearest", GDT_Byte));
       return setup;
     }},
    {"CentredWindowOfATallOddBand",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 349, layout.height = 352;
       layout.value = [](int, int x, int y) { return static_cast<double>(Hash(1, x, y) % 256); };
       const std::string file = folder / "tall.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"1", "0", "0", "0", "0", "0", "0"}, {}, {}}, {}, "1000000"};
       setup.references.push_back(Translated(1, file, 1, 0, (352 - 349) / 2, 349, "nearest", GDT_Byte));
       return setup;
     }},
    {"CentredWindowOfAWideOddBand",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 357, layout.height = 350;
       layout.value = [](int, int x, int y) { return static_cast<double>(Hash(2, x, y) % 256); };
       const std::string file = folder / "wide.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"1", "0", "0", "0", "0", "0", "0"}, {}, {}}, {}, "1000000"};
       setup.references.push_back(Translated(1, file, 1, (357 - 350) / 2, 0, 350, "nearest", GDT_Byte));
       return setup;
     }},
    // A window that reaches exactly the band's right and bottom edges is inside it.
    {"WindowThatExactlyFits",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 512, layout.height = 400;
       layout.value = [](int, int x, int y) { return static_cast<double>(Hash(3, x, y) % 256); };
       const std::string file = folder / "fits.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"0", "1", "0", "0", "0", "0", "0"}, SceneWindow{112, 0, 400}, {}}, {}, "0100000"};
       setup.references.push_back(Translated(2, file, 1, 112, 0, 400, "nearest", GDT_Byte));
       return setup;
     }},
    // A window at an odd offset of a 10 m band covers a 20 m band from the middle of a pixel to
    // the middle of another: both ends of its part are fractional.
    CoarsePartCase({"CoarseBandWithFractionalEnds", 512, 20, 6, {101, 61, 800}, {50.5, 30.5, 400.0}}),
    // The same, where the coarse band's part is exactly 2048 pixels across: its samples are
    // copied from half a pixel in, not from the whole pixel before.
    CoarsePartCase({"CoarseBandCopiedFromAFractionalStart", 2100, 20, 7, {101, 61, 4096}, {50.5, 30.5, 2048.0}}),
    // A window of one 10 m pixel over a 40 m band: its part is a quarter of a pixel, which still
    // lies in one whole pixel of the band, not in none.
    CoarsePartCase({"CoarseBandPartWithinOnePixel", 32, 40, 8, {101, 61, 1}, {25.25, 15.25, 0.25}, true}),
    // The ordinary VRT of some bands of a file (`gdal_translate -of VRT -b 4 -b 3 -b 2`) names that
    // file once for each band: each plane is its band.
    {"VrtNamingOneFileThrice",
     [](const TempFolder& folder) {
       RasterLayout layout;
       layout.width = 300, layout.height = 300, layout.bands = 4;
       layout.value = [](int b, int x, int y) { return static_cast<double>(Hash(b + 20, x, y) % 256); };
       const std::string file = folder / "four.tif";
       WriteRaster(file, layout);
       const std::string vrt = folder / "false_colour.vrt";
       WriteBandsVrt(vrt, file, {4, 3, 2});
       ValueSetup setup{{{vrt}, {"1", "2", "3", "0", "0", "0", "0"}, {}, {}}, {}, "1110000"};
       for (int k = 1; k <= 3; ++k) setup.references.push_back(Translated(k, file, 5 - k, 0, 0, 300, "nearest", GDT_Byte));
       return setup;
     }},
    // A window of exactly 2048 samples is copied: the stretch of the samples themselves.
    {"ExactSizeCopied",
     [](const TempFolder& folder) {
       const auto value = [](int x, int y) { return std::floor(Terrain(5, x, y, 50000)); };
       RasterLayout layout;
       layout.width = 2100, layout.height = 2048, layout.type = GDT_UInt16;
       layout.value = [value](int, int x, int y) { return value(x, y); };
       const std::string file = folder / "exact.tif";
       WriteRaster(file, layout);
       ValueSetup setup{{{file}, {"0", "0", "0", "0", "0", "0", "1"}, {}, {}}, {}, "0000001"};
       setup.references.push_back({7, [value] {
                                     std::vector<double> samples;
                                     for (int y = 0; y < kSide; ++y)
                                       for (int x = 0; x < kSide; ++x) samples.push_back(value(x + 26, y));
                                     return PlainStretch(samples, {});
                                   }});
       return setup;
     }},
    // A stretch asked for stretches Byte bands too: a window of exactly 2048 of a Byte band, its
    // own samples stretched between their 2nd and 98th percentiles.
    {"ByteStretchedWhenAsked",
     [](const TempFolder& folder) {
       const auto value = [](int x, int y) { return std::floor(Terrain(2, x, y, 180)) + 20; };
       RasterLayout layout;
       layout.width = 2048, layout.height = 2060;
       layout.value = [value](int, int x, int y) { return value(x, y); };
       const std::string file = folder / "byte.tif";
       WriteRaster(file, layout);
       SceneRequest request{{file}, {"1", "0", "0", "0", "0", "0", "0"}, {}, {}};
       request.stretch = {2, 98, true};
       ValueSetup setup{request, {}, "1000000"};
       setup.references.push_back({1, [value] {
                                     std::vector<double> samples;
                                     for (int y = 0; y < kSide; ++y)
                                       for (int x = 0; x < kSide; ++x) samples.push_back(value(x, y + 6));
                                     return PlainStretch(samples, {}, 2, 98);
                                   }});
       return setup;
     }},
    // A Landsat Byte band (a Collection 1 product) with its stretch asked for: the fill value 0
    // stays 0 and takes no part in the percentiles; enlarged, each sample is the source pixel
    // under its centre.
    {"LandsatByteStretchedWithoutItsFill",
     [](const TempFolder& folder) {
       LandsatProduct landsat;
       landsat.spacecraft = "LANDSAT_5";
       landsat.sensor = "TM";
       landsat.productId = "LT05_L1TP_190026_20110611_20161008_01_T1";
       landsat.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7"};
       RasterLayout layout;
       layout.width = 600, layout.height = 500;
       layout.value = [](int b, int x, int y) { return x < 90 ? 0.0 : static_cast<double>(Hash(b, x, y) % 200 + 30); };
       for (const std::string& suffix : landsat.bandSuffixes)
         WriteRaster(folder / LandsatBandFile(landsat, suffix), layout);
       const std::string metadata = WriteLandsatMetadata(folder.Path().string(), landsat);
       SceneRequest request{{metadata}, {}, {}, {}};
       request.stretch = {1, 99, true};
       ValueSetup setup{request, {}, "1111111"};
       for (int k : {1, 4})
         setup.references.push_back(Translated(k, folder / LandsatBandFile(landsat, std::to_string(k)), 1, 50, 0, 500,
                                               "nearest", GDT_Float32, {std::nullopt, true}, 1, 99));
       return setup;
     }},
};

class SceneValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SceneValues, PlanesMatchAnIndependentReference) {
  TempFolder folder;
  const ValueSetup setup = GetParam().setup(folder);
  SceneLoadResult result = LoadScene(setup.request);
  ASSERT_TRUE(result) << SceneLoadMessage(result.Error());
  const LoadedScene& scene = result.Scene();
  std::string loaded;
  for (std::uint8_t flag : scene.loaded) loaded += std::to_string(flag);
  EXPECT_EQ(loaded, setup.loaded);
  for (int k = 1; k <= 7; ++k) {
    if (setup.loaded[k - 1] == '1') continue;
    EXPECT_TRUE(std::all_of(scene.planes[k - 1].begin(), scene.planes[k - 1].end(), [](std::uint8_t v) { return v == 0; }))
        << "plane " << k << " is left out and must be black";
  }
  for (const PlaneReference& reference : setup.references) {
    const std::vector<std::uint8_t> expected = reference.samples();
    const BandPlane& plane = scene.planes[reference.plane - 1];
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < kPlaneSamples; ++i)
      if (plane[i] != expected[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "plane " << reference.plane << ": first at row " << first / kSide << ", column "
                             << first % kSide << ": " << int{plane[first]} << " instead of " << int{expected[first]};
    // The references must not be trivial: a stretched plane uses most of the grey range.
    const auto [low, high] = std::minmax_element(expected.begin(), expected.end());
    if (!reference.flat) {
      EXPECT_LT(int{*low} + 100, int{*high}) << "plane " << reference.plane;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// The georeference of the planes: the source's coordinate system, the window's corner, its side
// over 2048 as the sample size.
TEST(SceneGeoreferencing, WindowCornerAndSampleSize) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = 1000, layout.height = 900, layout.bands = 7;
  layout.geoTransform = std::array<double, 6>{350000, 10, 0, 5800000, 0, -10};
  layout.value = [](int b, int x, int y) { return static_cast<double>((x + y + b) % 256); };
  WriteRaster(folder / "s.tif", layout);
  for (const auto& [window, transform] :
       {std::pair{std::optional<SceneWindow>{}, std::array<double, 6>{350500, 900.0 * 10 / 2048, 0, 5800000, 0,
                                                                        -900.0 * 10 / 2048}},
        std::pair{std::optional<SceneWindow>{SceneWindow{100, 60, 512}},
                  std::array<double, 6>{351000, 2.5, 0, 5799400, 0, -2.5}}}) {
    SceneLoadResult result = LoadScene({{folder / "s.tif"}, {}, window, {}});
    ASSERT_TRUE(result) << SceneLoadMessage(result.Error());
    ASSERT_TRUE(result.Scene().georeference.has_value());
    EXPECT_EQ(result.Scene().georeference->geoTransform, transform);
    EXPECT_NE(result.Scene().georeference->coordinateSystem.find("32633"), std::string::npos);
  }
  layout.geoTransform.reset();
  layout.epsg = 0;
  WriteRaster(folder / "plain.tif", layout);
  SceneLoadResult plain = LoadScene({{folder / "plain.tif"}, {}, {}, {}});
  ASSERT_TRUE(plain) << SceneLoadMessage(plain.Error());
  EXPECT_FALSE(plain.Scene().georeference.has_value());
}

}  // namespace
}  // namespace zandrel::testing
