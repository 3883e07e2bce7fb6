// Crafted rasters that would take gigabytes or hours, and ordinary ones beside them: each is a
// clear refusal before anything is read, or a correct load, within the bound on a load's memory
// (under 1 GiB for any input) and with a bounded count of the file reads it makes. Every load runs
// in a child process of its own (forked, the scene import linked in), whose peak resident memory
// the system measures.
#include <gtest/gtest.h>
#include <cpl_string.h>
#include <gdal.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scene/gdal/scene_file_system.h"
#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/support/crafted_tiff.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

// The README's bound on a load's memory, the whole process counted. Under AddressSanitizer, whose
// quarantine holds 256 MB of freed memory and whose red zones double small allocations (a VRT of
// 10,000 sources took 192 MiB, 1.36 GiB sanitized), the program's bound is not the process's.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostKilobytes = 2L << 20;
#else
constexpr long kMostKilobytes = 1L << 20;
#endif
// A refusal comes before the samples are read: the reads of headers, directories and VRT text.
constexpr long kMostReadsOfARefusal = 200;

struct Loaded {
  bool loaded = false;
  std::string reason;
  long reads = 0;
  long peakKilobytes = 0;
  std::vector<std::uint8_t> plane;  // the first loaded plane
  std::string loadedFlags;          // "1000000"
};

// Loads the request in a forked child, which writes what it found into the folder.
Loaded LoadInChild(const TempFolder& folder, const SceneRequest& request, int processors) {
  const std::string report = folder / "load-report.txt";
  const std::string planeFile = folder / "load-plane.raw";
  const pid_t child = ::fork();
  if (child == 0) {
    cpu_set_t allowed;
    if (processors > 0 && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      cpu_set_t chosen;
      CPU_ZERO(&chosen);
      for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen), ++taken;
      ::sched_setaffinity(0, sizeof chosen, &chosen);
    }
    const gdal::SceneFileCounts before = gdal::SceneFileCountsSoFar();
    SceneLoadResult result = LoadScene(request);
    const gdal::SceneFileCounts after = gdal::SceneFileCountsSoFar();
    std::ofstream out(report, std::ios::binary);
    out << after.reads - before.reads << '\n';
    if (result) {
      std::string flags;
      for (std::uint8_t flag : result.Scene().loaded) flags += flag ? '1' : '0';
      out << "loaded " << flags << '\n';
      for (int k = 0; k < kBandCount; ++k)
        if (result.Scene().loaded[k]) {
          std::ofstream(planeFile, std::ios::binary)
              .write(reinterpret_cast<const char*>(result.Scene().planes[k].data()), kPlaneSamples);
          break;
        }
    } else {
      out << "refused " << result.Error().reason << '\n';
    }
    out.close();
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  Loaded loaded;
  loaded.peakKilobytes = usage.ru_maxrss;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the load's process ended with status " << status;
  std::istringstream in(ReadText(report));
  std::string word;
  in >> loaded.reads >> word;
  loaded.loaded = word == "loaded";
  in.get();
  std::getline(in, loaded.loaded ? loaded.loadedFlags : loaded.reason);
  if (loaded.loaded) loaded.plane = ReadFile(planeFile);
  return loaded;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

RasterLayout Small(int value = 40) {
  RasterLayout layout;
  layout.width = 32, layout.height = 32;
  layout.value = [value](int, int, int) { return static_cast<double>(value); };
  return layout;
}

std::string SimpleSource(const std::string& file, int band = 1, const std::string& destination = "") {
  return "<SimpleSource><SourceFilename relativeToVRT=\"1\">" + file + "</SourceFilename><SourceBand>" +
         std::to_string(band) + "</SourceBand>" + destination + "</SimpleSource>\n";
}

// A VRT of one band of `side` x `side` built from `sources`.
std::string OneBandVrt(int side, const std::string& sources, const std::string& band = "dataType=\"Byte\"") {
  return "<VRTDataset rasterXSize=\"" + std::to_string(side) + "\" rasterYSize=\"" + std::to_string(side) +
         "\">\n<VRTRasterBand " + band + " band=\"1\">\n" + sources + "</VRTRasterBand>\n</VRTDataset>\n";
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  all.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The attributes of a derived band of the type, and its pixel function.
std::string DerivedBand(const std::string& type) { return "dataType=\"" + type + "\" subClass=\"VRTDerivedRasterBand\""; }
const std::string kSum = "<PixelFunctionType>sum</PixelFunctionType>\n";

// A JPEG made by GDAL from a raster, with creation options.
void CopyAsJpeg(const std::string& from, const std::string& to, const std::vector<std::string>& options) {
  GDALAllRegister();
  GDALDatasetH source = GDALOpen(from.c_str(), GA_ReadOnly);
  ASSERT_NE(source, nullptr);
  char** list = nullptr;
  for (const std::string& option : options) list = CSLAddString(list, option.c_str());
  GDALDatasetH copy = GDALCreateCopy(GDALGetDriverByName("JPEG"), to.c_str(), source, FALSE, list, nullptr, nullptr);
  CSLDestroy(list);
  ASSERT_NE(copy, nullptr) << CPLGetLastErrorMsg();
  GDALClose(copy);
  GDALClose(source);
  fs::remove(to + ".aux.xml");
}

struct BoundCase {
  const char* name;
  // Writes the files into the folder; gives the request.
  std::function<SceneRequest(const TempFolder&)> write;
  const char* refusal;  // a part of the reason; nullptr: it loads
  // For a load: the flags of the loaded planes, and the first plane's samples where checked.
  const char* loadedFlags = "1000000";
  std::function<void(const TempFolder&, const std::vector<std::uint8_t>&)> check = {};
  int processors = 0;  // the load's processors, when it depends on them; 0: those of the test
};

void PrintTo(const BoundCase& test, std::ostream* out) { *out << test.name; }

SceneRequest FirstBandOf(const std::string& file) {
  SceneRequest request;
  request.files = {file};
  request.bands = {"1", "0", "0", "0", "0", "0", "0"};
  return request;
}

SceneRequest Crafted(const TempFolder& folder, const CraftedTiff& tiff) {
  WriteText(folder / "crafted.tif", CraftedTiffBytes(tiff));
  return FirstBandOf(folder / "crafted.tif");
}

void ExpectEvery(const std::vector<std::uint8_t>& plane, std::uint8_t value) {
  ASSERT_EQ(plane.size(), kPlaneSamples);
  EXPECT_EQ(std::count(plane.begin(), plane.end(), value), static_cast<long>(kPlaneSamples)) << "not all " << int{value};
}

void ExpectConstant(const std::vector<std::uint8_t>& plane) {
  ASSERT_EQ(plane.size(), kPlaneSamples);
  EXPECT_EQ(std::count(plane.begin(), plane.end(), plane.front()), static_cast<long>(kPlaneSamples));
}

const BoundCase kBounds[] = {
    // A strip of a pixel-interleaved TIFF holds every band's samples: 300,000 x 1 x 4,000 bytes.
    {"PixelInterleavedStripOfAllBands",
     [](const TempFolder& f) {
       return Crafted(f, {300000, 3, 0, 8, CraftedTiff().blockBytes, 4000, 1, true});
     },
     "of all its 4000 bands, which are read together"},
    // The fuzzer's finding and the report's: 17,921 samples a pixel.
    {"SeventeenThousandSamplesAPixel",
     [](const TempFolder& f) {
       return Crafted(f, {300000, 3, 0, 8, CraftedTiff().blockBytes, 17921, 1, true});
     },
     "it has 17921 bands, more than the 4096"},
    {"HundredThousandChainedDirectories",
     [](const TempFolder& f) {
       CraftedTiff tiff{64, 64, 0, 1, std::string(64 * 64, '\x20')};
       tiff.directories = 100000;
       return Crafted(f, tiff);
     },
     "it chains more than 1024 images"},
    // The fuzzer's finding: 5,767,168 x 65,536 samples in tiles whose offsets and counts GDAL
    // ignores (it warns so at the first block); read on, the window's 4 billion empty samples took
    // 14 seconds before the warning failed the load, now the first block's warning stops it.
    {"TileCountsThatGdalIgnores",
     [](const TempFolder& f) {
       WriteText(f / "crafted.tif",
                 std::string("\x49\x49\x2a\x00\x08\x00\x00\x00\x0a\x00\x00\x01\x04\x00\x01\x00\x00\x00\x00\x00\x58\x00\x01\x01"
                             "\x04\x00\x01\x00\x00\x00\x00\x00\x01\x00\x42\x01\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00\x03\x01"
                             "\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x15\x01"
                             "\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x42\x01\x04\x00\x01\x00\x00\x00\x00\x00\x01\x00\x43\x01"
                             "\x04\x00\x01\x00\x00\x00\x00\x00\x01\x00\x44\x01\x04\x00\x01\x00\x00\x00\x86\x00\x00\x00\x45\x01"
                             "\x04\x00\x01\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x78\x9c\x03\x00\x00\x00\x00\x01",
                             142));
       return FirstBandOf(f / "crafted.tif");
     },
     "reading it failed: TIFFFetchStripThing:Incorrect count"},
    {"ThousandChainedDirectoriesLoad",
     [](const TempFolder& f) {
       CraftedTiff tiff{64, 64, 0, 1, std::string(64 * 64, '\x20')};
       tiff.directories = 1000;
       return Crafted(f, tiff);
     },
     nullptr, "1000000", [](const TempFolder&, const std::vector<std::uint8_t>& plane) { ExpectEvery(plane, 0x20); }},
    // 60,000 sources of one file summed: a buffer each.
    {"DerivedSumOfSixtyThousandSources",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "sum.vrt", OneBandVrt(32, kSum + Repeated(SimpleSource("band.tif"), 60000), DerivedBand("Byte")));
       return FirstBandOf(f / "sum.vrt");
     },
     "larger than a scene's VRT may be (4 MiB)"},
    {"TwelveThousandSourcesInOneVrt",
     [](const TempFolder& f) {
       WriteRaster(f / "b.tif", Small());
       WriteText(f / "many.vrt", OneBandVrt(32, Repeated("<SimpleSource><SourceFilename relativeToVRT=\"1\">b.tif"
                                                         "</SourceFilename></SimpleSource>",
                                                         12000)));
       return FirstBandOf(f / "many.vrt");
     },
     "reach more than 10000 sources"},
    // Sixteen sources summed into a band of 2048 x 2048 doubles: 16 buffers of 32 MiB a read.
    {"DerivedSumWhoseBuffersPassTheBound",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "sum.vrt", OneBandVrt(2048, kSum + Repeated(SimpleSource("band.tif"), 16), DerivedBand("Float64")));
       return FirstBandOf(f / "sum.vrt");
     },
     "MiB at once, more than the 384 MiB a load may", nullptr, {}, 1},
    {"DerivedSumOfThreeSourcesLoads",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "sum.vrt", OneBandVrt(32, kSum + Repeated(SimpleSource("band.tif"), 3), DerivedBand("Byte")));
       return FirstBandOf(f / "sum.vrt");
     },
     nullptr, "1000000", [](const TempFolder&, const std::vector<std::uint8_t>& plane) { ExpectEvery(plane, 120); }},
    // Five VRTs, each of 40 sources of the one before: 40^5 reads of the file.
    {"FiveNestedVrtsOfFortySources",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       std::string previous = "band.tif";
       for (int level = 0; level < 5; ++level) {
         const std::string name = "level" + std::to_string(level) + ".vrt";
         WriteText(f / name, OneBandVrt(32, Repeated(SimpleSource(previous), 40)));
         previous = name;
       }
       return FirstBandOf(f / previous);
     },
     "cover it 40 times over, more than the 16"},
    // Few sources each, but every one reaches all of the level below: 4^8 sources in all.
    {"NestedVrtsReachingManySources",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       std::string previous = "band.tif";
       for (int level = 0; level < 8; ++level) {
         const std::string name = "level" + std::to_string(level) + ".vrt";
         std::string quarters;
         for (int q = 0; q < 4; ++q)
           quarters += SimpleSource(previous, 1,
                                    "<DstRect xOff=\"" + std::to_string(q % 2 * 16) + "\" yOff=\"" +
                                        std::to_string(q / 2 * 16) + "\" xSize=\"16\" ySize=\"16\"/>");
         WriteText(f / name, OneBandVrt(32, quarters));
         previous = name;
       }
       return FirstBandOf(f / previous);
     },
     "reach more than 10000 sources"},
    {"SeventyThousandOverlappingSources",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "overlap.vrt", OneBandVrt(32, Repeated(SimpleSource("band.tif"), 70000)));
       return FirstBandOf(f / "overlap.vrt");
     },
     "larger than a scene's VRT may be (4 MiB)"},
    {"SeventeenOverlappingSources",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "overlap.vrt", OneBandVrt(32, Repeated(SimpleSource("band.tif"), 17)));
       return FirstBandOf(f / "overlap.vrt");
     },
     "cover it 17 times over"},
    // What `gdal_translate -of VRT -b 3 -b 2 -b 1` writes: one file named once a band.
    {"OneFileNamedByEveryBandLoads",
     [](const TempFolder& f) {
       RasterLayout layout = Small();
       layout.bands = 3;
       layout.value = [](int b, int, int) { return 10.0 * b; };
       WriteRaster(f / "rgb.tif", layout);
       std::string bands;
       for (int b = 1; b <= 3; ++b)
         bands += "<VRTRasterBand dataType=\"Byte\" band=\"" + std::to_string(b) + "\">" + SimpleSource("rgb.tif", 4 - b) +
                  "</VRTRasterBand>\n";
       WriteText(f / "bgr.vrt", "<VRTDataset rasterXSize=\"32\" rasterYSize=\"32\">\n" + bands + "</VRTDataset>\n");
       SceneRequest request;
       request.files = {f / "bgr.vrt"};
       request.bands = {"1", "2", "3", "0", "0", "0", "0"};
       return request;
     },
     nullptr, "1110000", [](const TempFolder&, const std::vector<std::uint8_t>& plane) { ExpectEvery(plane, 30); }},
    // A mosaic of 10,000 tiles of 32 x 32, each a source: the most a VRT may reach.
    {"MosaicOfTenThousandTilesLoads",
     [](const TempFolder& f) {
       WriteRaster(f / "tile.tif", Small(70));
       std::string tiles;
       for (int row = 0; row < 100; ++row)
         for (int column = 0; column < 100; ++column)
           tiles += SimpleSource("tile.tif", 1,
                                 "<SrcRect xOff=\"0\" yOff=\"0\" xSize=\"32\" ySize=\"32\"/><DstRect xOff=\"" + std::to_string(column * 32) + "\" yOff=\"" + std::to_string(row * 32) +
                                     "\" xSize=\"32\" ySize=\"32\"/>");
       WriteText(f / "mosaic.vrt", OneBandVrt(3200, tiles));
       return FirstBandOf(f / "mosaic.vrt");
     },
     nullptr, "1000000", [](const TempFolder&, const std::vector<std::uint8_t>& plane) { ExpectEvery(plane, 70); }},
    {"WarpedVrt",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "warped.vrt",
                 "<VRTDataset rasterXSize=\"32\" rasterYSize=\"32\" subClass=\"VRTWarpedDataset\">\n"
                 "<GDALWarpOptions><SourceDataset relativeToVRT=\"1\">band.tif</SourceDataset></GDALWarpOptions>\n"
                 "</VRTDataset>\n");
       return FirstBandOf(f / "warped.vrt");
     },
     "its VRT warps its sources"},
    {"KernelOfAHundredSamplesAcross",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "kernel.vrt",
                 OneBandVrt(32, "<KernelFilteredSource><SourceFilename relativeToVRT=\"1\">band.tif</SourceFilename>"
                                "<Kernel><Size>101</Size><Coefs>1</Coefs></Kernel></KernelFilteredSource>\n"));
       return FirstBandOf(f / "kernel.vrt");
     },
     "a kernel of 101 samples across"},
    {"VrtOfFiveMegabytes",
     [](const TempFolder& f) {
       WriteRaster(f / "band.tif", Small());
       WriteText(f / "large.vrt", OneBandVrt(32, SimpleSource("band.tif") + "<!--" + std::string(5 << 20, ' ') + "-->"));
       return FirstBandOf(f / "large.vrt");
     },
     "larger than a scene's VRT may be (4 MiB)"},
    // libjpeg keeps every coefficient of a progressive image: 6,000 x 6,000 x 2 bytes.
    {"ProgressiveJpegDecodedWhole",
     [](const TempFolder& f) {
       WriteText(f / "blank.tif", CraftedTiffBytes({6000, 6000, 512, 8, std::string()}));
       CopyAsJpeg(f / "blank.tif", f / "progressive.jpg", {"PROGRESSIVE=ON"});
       return FirstBandOf(f / "progressive.jpg");
     },
     "it is a progressive JPEG of 6000 x 6000 samples"},
    {"ProgressiveJpegOfAThousandLoads",
     [](const TempFolder& f) {
       WriteText(f / "blank.tif", CraftedTiffBytes({1000, 1000, 512, 8, std::string()}));
       CopyAsJpeg(f / "blank.tif", f / "progressive.jpg", {"PROGRESSIVE=ON"});
       return FirstBandOf(f / "progressive.jpg");
     },
     nullptr, "1000000", [](const TempFolder&, const std::vector<std::uint8_t>& plane) { ExpectConstant(plane); }},
    // libjpeg reads a file cut short as grey to its end, saying so only in a warning.
    {"TruncatedJpeg",
     [](const TempFolder& f) {
       RasterLayout layout;
       layout.width = 512, layout.height = 512;
       layout.value = [](int, int x, int y) { return static_cast<double>((x * 7 + y * 13 + x * y) % 251); };
       WriteRaster(f / "photo.tif", layout);
       CopyAsJpeg(f / "photo.tif", f / "photo.jpg", {});
       fs::resize_file(f / "photo.jpg", fs::file_size(f / "photo.jpg") / 2);
       return FirstBandOf(f / "photo.jpg");
     },
     "reading it failed"},
    {"WholeJpegLoads",
     [](const TempFolder& f) {
       RasterLayout layout;
       layout.width = 512, layout.height = 512;
       layout.value = [](int, int x, int y) { return static_cast<double>((x * 7 + y * 13 + x * y) % 251); };
       WriteRaster(f / "photo.tif", layout);
       CopyAsJpeg(f / "photo.tif", f / "photo.jpg", {});
       return FirstBandOf(f / "photo.jpg");
     },
     nullptr},
    // Tiles of 16 MiB, each filled, across a window of 16,384: loaded by as many readers as fit.
    {"SixteenMegabyteTilesLoad",
     [](const TempFolder& f) {
       CraftedTiff tiff{16384, 16384, 4096, 1, std::string(4096 * 4096, '\0')};
       tiff.everyBlockFilled = true;
       SceneRequest request = Crafted(f, tiff);
       request.bands = {"1", "1", "1", "1", "1", "1", "1"};
       return request;
     },
     nullptr, "1111111", [](const TempFolder&, const std::vector<std::uint8_t>& plane) { ExpectEvery(plane, 0); }},
    // GDAL keeps some hundreds of bytes for every band of an open file.
    {"EnviOfTenThousandBands",
     [](const TempFolder& f) {
       WriteText(f / "many.dat", std::string(10000, '\0'));
       WriteText(f / "many.hdr", "ENVI\nsamples = 1\nlines = 1\nbands = 10000\nheader offset = 0\nfile type = ENVI "
                                 "Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n");
       return FirstBandOf(f / "many.dat");
     },
     "it has 10000 bands, more than the 4096"},
    {"EnviCutShort",
     [](const TempFolder& f) {
       WriteText(f / "cut.dat", std::string(64 * 32, '\x11'));
       WriteText(f / "cut.hdr", "ENVI\nsamples = 64\nlines = 64\nbands = 1\nheader offset = 0\nfile type = ENVI "
                                "Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n");
       return FirstBandOf(f / "cut.dat");
     },
     "it holds 2048 bytes, fewer than the 4096 its header gives its samples"},
};

class CraftedBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(CraftedBound, RefusedBeforeReadingOrLoadedWithinTheBound) {
  TempFolder folder;
  const BoundCase& test = GetParam();
  const SceneRequest request = test.write(folder);
  const Loaded loaded = LoadInChild(folder, request, test.processors);
  // The figures of the README's account, in the test's record (--gtest_output=xml).
  RecordProperty("peak_kilobytes", std::to_string(loaded.peakKilobytes));
  RecordProperty("reads", std::to_string(loaded.reads));
  EXPECT_LT(loaded.peakKilobytes, kMostKilobytes);
  if (test.refusal != nullptr) {
    EXPECT_FALSE(loaded.loaded);
    EXPECT_NE(loaded.reason.find(test.refusal), std::string::npos) << loaded.reason;
    EXPECT_LE(loaded.reads, kMostReadsOfARefusal);
    return;
  }
  ASSERT_TRUE(loaded.loaded) << loaded.reason;
  EXPECT_EQ(loaded.loadedFlags, test.loadedFlags);
  if (test.check) test.check(folder, loaded.plane);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CraftedBound, ::testing::ValuesIn(kBounds),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zandrel::testing
