// Crafted scene files: each is refused with a clear reason or loads correctly, and none makes the
// program open a file outside what the user chose, reach the network, hang, crash or take
// gigabytes. Where strace is at hand, every run is traced: no file of the forbidden set is
// opened, and no Internet socket is made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/support/crafted_tiff.h"
#include "tests/support/piped_session.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";

// A real raster outside the scene's folder, which nothing in the folder may read.
void WriteSecrets(const TempFolder& folder) {
  fs::create_directories(folder.Path() / "secret");
  RasterLayout layout;
  layout.width = 32, layout.height = 32;
  layout.value = [](int, int x, int y) { return 1.0 + (x + y) % 7; };
  WriteRaster(folder / "secret/secret.tif", layout);
  std::ofstream(folder / "secret/secret.txt") << "root:*:19000:0:99999:7:::\n";
}

std::string SceneFile(const TempFolder& folder, const std::string& name) { return folder / ("scene/" + name); }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

RasterLayout Band(int value = 40) {
  RasterLayout layout;
  layout.width = 32, layout.height = 32;
  layout.value = [value](int, int, int) { return static_cast<double>(value); };
  return layout;
}

// A VRT of one 32 x 32 band whose source is `source` (as the XML gives it).
std::string OneSourceVrt(const std::string& source, bool relative, const std::string& kind = "SimpleSource",
                         const std::string& geoTransform = "500000, 30, 0, 4000000, 0, -30") {
  return "<VRTDataset rasterXSize=\"32\" rasterYSize=\"32\">\n  <GeoTransform>" + geoTransform +
         "</GeoTransform>\n  <VRTRasterBand dataType=\"Byte\" band=\"1\">\n    <" + kind +
         ">\n      <SourceFilename relativeToVRT=\"" + (relative ? "1" : "0") + "\">" + source +
         "</SourceFilename>\n      <SourceBand>1</SourceBand>\n    </" + kind +
         ">\n  </VRTRasterBand>\n</VRTDataset>\n";
}

std::string RawBandVrt(const std::string& source, bool relative) {
  return "<VRTDataset rasterXSize=\"64\" rasterYSize=\"64\">\n  <VRTRasterBand dataType=\"Byte\" band=\"1\" "
         "subClass=\"VRTRawRasterBand\">\n    <SourceFilename relativeToVRT=\"" +
         std::string(relative ? "1" : "0") + "\">" + source +
         "</SourceFilename>\n    <ImageOffset>0</ImageOffset>\n    <PixelOffset>1</PixelOffset>\n"
         "    <LineOffset>64</LineOffset>\n  </VRTRasterBand>\n</VRTDataset>\n";
}

// The scene's words after `scene` in the script, and what the run must show.
struct Crafted {
  std::string scene;                     // the files and settings of the `scene` line
  std::string refusal;                   // a part of the message box's reason; empty: it loads
  std::vector<std::string> forbidden;    // files that must not be opened (besides the secrets)
};

struct CraftedCase {
  const char* name;
  std::function<Crafted(const TempFolder&)> write;
};

void PrintTo(const CraftedCase& test, std::ostream* out) { *out << test.name; }

constexpr const char* kFirstBand = " bands=1,0,0,0,0,0,0";

Crafted Vrt(const TempFolder& folder, const std::string& text, const std::string& refusal,
            std::vector<std::string> forbidden = {}) {
  WriteText(SceneFile(folder, "crafted.vrt"), text);
  return {"scene/crafted.vrt" + std::string(kFirstBand), refusal, std::move(forbidden)};
}

Crafted Metadata(const TempFolder& folder, const std::string& bandTwo, const std::string& refusal,
                 std::vector<std::string> forbidden = {}) {
  for (const char* band : {"B3", "B4"}) WriteRaster(SceneFile(folder, std::string("LC08_") + band + ".TIF"), Band());
  WriteText(SceneFile(folder, "LC08_CRAFTED_MTL.txt"),
            "GROUP = LANDSAT_METADATA_FILE\n  SPACECRAFT_ID = \"LANDSAT_8\"\n  SENSOR_ID = \"OLI_TIRS\"\n"
            "  FILE_NAME_BAND_2 = \"" + bandTwo + "\"\n  FILE_NAME_BAND_3 = \"LC08_B3.TIF\"\n"
            "  FILE_NAME_BAND_4 = \"LC08_B4.TIF\"\nEND_GROUP = LANDSAT_METADATA_FILE\nEND\n");
  return {"scene/LC08_CRAFTED_MTL.txt bands=B2,B3,B4,0,0,0,0", refusal, std::move(forbidden)};
}

Crafted Tiff(const TempFolder& folder, const CraftedTiff& tiff, const std::string& refusal) {
  WriteText(SceneFile(folder, "crafted.tif"), CraftedTiffBytes(tiff));
  return {"scene/crafted.tif" + std::string(kFirstBand), refusal, {}};
}

// The path from the scene's folder to a file of the system (`/dev/stdin`), up to the root and down.
std::string FromSceneFolderTo(const TempFolder& folder, const std::string& absolute) {
  std::string up;
  for (const auto& part : fs::canonical(folder.Path() / "scene")) {
    if (part != "/") up += "../";
  }
  return up + absolute.substr(1);
}

// An ERDAS Imagine raster in the scene's folder whose samples lie in the spill file it names.
Crafted Imagine(const TempFolder& folder, const std::string& spill, const std::string& refusal,
                std::vector<std::string> forbidden = {}) {
  std::string written;
  const std::string image = WriteImagineWithSpill(folder / "scene", spill, &written);
  // Its own spill file lies beside it, under another name: a spill file the rule lets through is
  // taken where the raster says.
  const fs::path named = folder.Path() / "scene" / spill;
  if (!fs::exists(fs::symlink_status(named)) && named.lexically_normal().string().starts_with(folder.Path().string()))
    fs::copy_file(written, named);
  return {"scene/" + fs::path(image).filename().string() + kFirstBand, refusal, std::move(forbidden)};
}

// An ERDAS Imagine raster whose first entry under the root says its data is `dataSize` bytes
// (little-endian words: the header's pointer at 16, the root entry's at 8 into what it points to,
// an entry's child at 12 and its data size at 20).
Crafted ImagineWithDataSize(const TempFolder& folder, std::uint32_t dataSize, const std::string& refusal) {
  const std::string path = SceneFile(folder, "entries.img");
  WriteRaster(path, Band(), "HFA");
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const auto word = [&](std::uint32_t at) {
    unsigned char bytes[4] = {};
    file.seekg(at);
    file.read(reinterpret_cast<char*>(bytes), 4);
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
  };
  const std::uint32_t child = word(word(word(16) + 8) + 12);
  const unsigned char size[4] = {static_cast<unsigned char>(dataSize), static_cast<unsigned char>(dataSize >> 8),
                                 static_cast<unsigned char>(dataSize >> 16), static_cast<unsigned char>(dataSize >> 24)};
  file.seekp(child + 20);
  file.write(reinterpret_cast<const char*>(size), 4);
  return {"scene/entries.img" + std::string(kFirstBand), refusal, {}};
}

// A VRT of one band whose geotransform is `transform`, refused for `refusal`.
CraftedCase UnplacedCase(const char* name, const char* transform, const char* refusal) {
  return {name, [transform, refusal](const TempFolder& f) {
            WriteRaster(SceneFile(f, "band.tif"), Band());
            return Vrt(f, OneSourceVrt("band.tif", true, "SimpleSource", transform), refusal);
          }};
}

const CraftedCase kCrafted[] = {
    // A raw band reads the bytes of any file as samples.
    {"RawBandOnShadow", [](const TempFolder& f) { return Vrt(f, RawBandVrt("/etc/shadow", false), "raw band", {"/etc/shadow"}); }},
    {"RawBandOnEnvironment",
     [](const TempFolder& f) { return Vrt(f, RawBandVrt("/proc/self/environ", false), "raw band", {"/proc/self/environ"}); }},
    {"RawBandUpTheTree",
     [](const TempFolder& f) {
       return Vrt(f, RawBandVrt("../../../../../../../../etc/passwd", true), "raw band", {"/etc/passwd"});
     }},
    // GDAL takes a file for a VRT by its mark within the first kilobyte: the check looks as far.
    {"RawBandBehindALongComment",
     [](const TempFolder& f) {
       return Vrt(f, "<!-- " + std::string(900, 'x') + " -->\n" + RawBandVrt("/etc/shadow", false),
                  "raw band", {"/etc/shadow"});
     }},
    // Sources outside the folder: by an absolute name, up the tree, through a link.
    {"SourceOutsideByName",
     [](const TempFolder& f) { return Vrt(f, OneSourceVrt(f / "secret/secret.tif", false), "lies outside the folder"); }},
    {"SourceUpTheTree",
     [](const TempFolder& f) { return Vrt(f, OneSourceVrt("../secret/secret.tif", true), "lies outside the folder"); }},
    // A folder beside the scene's whose name starts with the scene folder's is outside it too.
    {"SourceInASiblingFolderOfTheSamePrefix",
     [](const TempFolder& f) {
       fs::create_directories(f.Path() / "scene2");
       WriteRaster(f / "scene2/x.tif", Band());
       return Vrt(f, OneSourceVrt("../scene2/x.tif", true), "lies outside the folder", {f / "scene2/x.tif"});
     }},
    {"SourceThroughALink",
     [](const TempFolder& f) {
       fs::create_symlink("../secret/secret.tif", SceneFile(f, "link.tif"));
       return Vrt(f, OneSourceVrt("link.tif", true), "lies outside the folder");
     }},
    {"NestedVrtOutside",
     [](const TempFolder& f) {
       WriteText(SceneFile(f, "inner.vrt"), OneSourceVrt("../secret/secret.tif", true));
       return Vrt(f, OneSourceVrt("inner.vrt", true), "lies outside the folder");
     }},
    // Devices, the process's own memory, pipes.
    {"SourceRandomDevice", [](const TempFolder& f) { return Vrt(f, OneSourceVrt("/dev/urandom", false), "not a regular file", {"/dev/urandom"}); }},
    {"SourceZeroDevice", [](const TempFolder& f) { return Vrt(f, OneSourceVrt("/dev/zero", false), "not a regular file", {"/dev/zero"}); }},
    {"SourceProcessMemory",
     [](const TempFolder& f) { return Vrt(f, OneSourceVrt("/proc/self/mem", false), "not a file on a disk", {"/proc/self/mem"}); }},
    {"SourceFifo",
     [](const TempFolder& f) {
       ::mkfifo(SceneFile(f, "pipe.tif").c_str(), 0600);
       return Vrt(f, OneSourceVrt("pipe.tif", true), "not a regular file", {SceneFile(f, "pipe.tif")});
     }},
    // GDAL's virtual file systems: the network, archives, standard input, memory.
    {"SourceOverHttp",
     [](const TempFolder& f) { return Vrt(f, OneSourceVrt("/vsicurl/http://127.0.0.1:9/x.tif", false), "virtual file system"); }},
    {"SourceInAZip",
     [](const TempFolder& f) { return Vrt(f, OneSourceVrt("/vsizip/" + SceneFile(f, "a.zip") + "/x.tif", false), "virtual file system"); }},
    {"SourceStandardInput", [](const TempFolder& f) { return Vrt(f, OneSourceVrt("/vsistdin/", false), "virtual file system"); }},
    {"SourceMemoryPointer",
     [](const TempFolder& f) {
       return Vrt(f, OneSourceVrt("MEM:::DATAPOINTER=0x10,PIXELS=32,LINES=32", false), "relative to the working folder");
     }},
    {"SourceMemoryPointerBesideTheVrt",
     [](const TempFolder& f) { return Vrt(f, OneSourceVrt("MEM:::DATAPOINTER=0x10,PIXELS=32,LINES=32", true), "No such file"); }},
    {"WebMapService",
     [](const TempFolder& f) {
       WriteText(SceneFile(f, "wms.xml"),
                 "<GDAL_WMS><Service name=\"TMS\"><ServerUrl>http://127.0.0.1:9/${z}/${x}/${y}.png</ServerUrl>"
                 "</Service><DataWindow><UpperLeftX>-20037508.34</UpperLeftX><UpperLeftY>20037508.34</UpperLeftY>"
                 "<LowerRightX>20037508.34</LowerRightX><LowerRightY>-20037508.34</LowerRightY><TileLevel>18</TileLevel>"
                 "<TileCountX>1</TileCountX><TileCountY>1</TileCountY><YOrigin>top</YOrigin></DataWindow>"
                 "<Projection>EPSG:3857</Projection><BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY>"
                 "<BandsCount>3</BandsCount></GDAL_WMS>\n");
       return Crafted{"scene/wms.xml" + std::string(kFirstBand), "GDAL does not read it as a raster", {}};
     }},
    // A side file that GDAL would read (a band's .aux.xml) leading out of the folder: the band
    // loads without it, and it is never opened.
    {"SideFileLinkOutside",
     [](const TempFolder& f) {
       WriteRaster(SceneFile(f, "band.tif"), Band());
       WriteText(f / "secret/band.tif.aux.xml",
                 "<PAMDataset><PAMRasterBand band=\"1\"><NoDataValue>40</NoDataValue></PAMRasterBand></PAMDataset>\n");
       fs::create_symlink("../secret/band.tif.aux.xml", SceneFile(f, "band.tif.aux.xml"));
       return Crafted{"scene/band.tif" + std::string(kFirstBand), "", {f / "secret/band.tif.aux.xml"}};
     }},
    {"PythonPixelFunction",
     [](const TempFolder& f) {
       WriteRaster(SceneFile(f, "band.tif"), Band());
       return Vrt(f,
                  "<VRTDataset rasterXSize=\"32\" rasterYSize=\"32\">\n  <VRTRasterBand dataType=\"Byte\" band=\"1\" "
                  "subClass=\"VRTDerivedRasterBand\">\n    <PixelFunctionType>f</PixelFunctionType>\n"
                  "    <PixelFunctionLanguage>Python</PixelFunctionLanguage>\n    <PixelFunctionCode>def f(*a): pass"
                  "</PixelFunctionCode>\n    <SimpleSource>\n      <SourceFilename relativeToVRT=\"1\">band.tif"
                  "</SourceFilename>\n    </SimpleSource>\n  </VRTRasterBand>\n</VRTDataset>\n",
                  "its VRT runs Python code");
     }},
    {"VrtsTooDeep",
     [](const TempFolder& f) {
       WriteRaster(SceneFile(f, "band.tif"), Band());
       std::string previous = "band.tif";
       for (int level = 0; level < 12; ++level) {
         const std::string name = "level" + std::to_string(level) + ".vrt";
         WriteText(SceneFile(f, name), OneSourceVrt(previous, true));
         previous = name;
       }
       return Crafted{"scene/" + previous + kFirstBand, "deep", {}};
     }},
    // Metadata band entries are plain names in the metadata's folder.
    {"MetadataUpTheTree",
     [](const TempFolder& f) { return Metadata(f, "../../../../etc/shadow", "not a plain file name", {"/etc/shadow"}); }},
    {"MetadataAbsolute", [](const TempFolder& f) { return Metadata(f, "/etc/shadow", "not a plain file name", {"/etc/shadow"}); }},
    {"MetadataNamesAVrtOutside",
     [](const TempFolder& f) {
       WriteText(SceneFile(f, "LC08_B2.vrt"), OneSourceVrt(f / "secret/secret.tif", false));
       return Metadata(f, "LC08_B2.vrt", "lies outside the folder");
     }},
    // Blocks that would take gigabytes.
    {"OneStripOfTwoGigabytes",
     [](const TempFolder& f) { return Tiff(f, {2147483647u, 1, 0, 8}, "blocks of 2147483647 x 1"); }},
    {"OneTileOfFourGigabytes", [](const TempFolder& f) { return Tiff(f, {65536, 65536, 65536, 8}, "blocks of 65536 x 65536"); }},
    // A large raster with small blocks: the window's part is read, nothing more.
    {"LargeRasterSmallWindow",
     [](const TempFolder& f) {
       Crafted crafted = Tiff(f, {65536, 65536, 512, 8, std::string()}, "");
       crafted.scene += " window=0,0,512";
       return crafted;
     }},
    {"LargeRasterWholeWindow", [](const TempFolder& f) { return Tiff(f, {262144, 262144, 512, 8, std::string()}, "more than a load reads"); }},
    // Geotransforms that place nothing: a VRT of one band with each.
    UnplacedCase("NotANumberGeotransform", "nan, 30, 0, 4000000, 0, -30", "not a finite number"),
    UnplacedCase("InfiniteGeotransform", "500000, inf, 0, 4000000, 0, -30", "not a finite number"),
    UnplacedCase("GeotransformBeyondAnyCoordinate", "1e308, 1e307, 0, 4000000, 0, -30", "beyond any coordinate"),
    UnplacedCase("ZeroSizeGeotransform", "500000, 0, 0, 4000000, 0, -30", "pixel size of 0"),
    {"LinkLoop",
     [](const TempFolder& f) {
       fs::create_symlink("loop.tif", SceneFile(f, "loop.tif"));
       return Crafted{"scene/loop.tif", "Too many levels of symbolic links", {}};
     }},
    // Side files are taken only from the folder and only when they are regular files.
    {"SideFileThatIsAFifo",
     [](const TempFolder& f) {
       WriteRaster(SceneFile(f, "band.tif"), Band());
       ::mkfifo(SceneFile(f, "band.tif.aux.xml").c_str(), 0600);
       return Crafted{"scene/band.tif" + std::string(kFirstBand), "", {SceneFile(f, "band.tif.aux.xml")}};
     }},
    // The spill file of an ERDAS Imagine raster is opened only when a block is read, by GDAL alone.
    {"ImagineSpillBeside", [](const TempFolder& f) { return Imagine(f, "beside.ige", ""); }},
    {"ImagineSpillUpTheTree",
     [](const TempFolder& f) {
       return Imagine(f, "../secret/spill.ige", "lies outside the folder", {f / "secret/spill.ige"});
     }},
    {"ImagineSpillThroughALink",
     [](const TempFolder& f) {
       Imagine(f, "../secret/spill.ige", "");
       fs::create_symlink("../secret/spill.ige", SceneFile(f, "link.ige"));
       return Imagine(f, "link.ige", "lies outside the folder", {f / "secret/spill.ige"});
     }},
    {"ImagineSpillIsAFifo",
     [](const TempFolder& f) {
       ::mkfifo(SceneFile(f, "pipe.ige").c_str(), 0600);
       return Imagine(f, "pipe.ige", "not a regular file", {SceneFile(f, "pipe.ige")});
     }},
    {"ImagineSpillIsADevice",
     [](const TempFolder& f) { return Imagine(f, FromSceneFolderTo(f, "/dev/zero"), "lies outside the folder", {"/dev/zero"}); }},
    // An entry's data size, which GDAL allocates whole: 1.85 GB from a file of a few KiB.
    {"ImagineEntryOfGigabytes",
     [](const TempFolder& f) { return ImagineWithDataSize(f, 1852391981, "bytes of data, which reach beyond its end"); }},
    // Standard input is the test's file stdin.txt, outside the scene's folder.
    {"ImagineSpillIsStandardInput",
     [](const TempFolder& f) {
       return Imagine(f, FromSceneFolderTo(f, "/dev/stdin"), "lies outside the folder",
                      {"/dev/stdin", "/proc/self/fd/0", f / "stdin.txt"});
     }},
    {"ImagineSpillInTheProcessFiles",
     [](const TempFolder& f) {
       return Imagine(f, FromSceneFolderTo(f, "/proc/self/environ"), "lies outside the folder", {"/proc/self/environ"});
     }},
    // One file under two rules in one load: a VRT of the scene's folder names sub/band.tif, whose
    // side file leads out of sub/ to a file of the scene's folder; chosen itself too, the band is
    // held to its own folder, and its own load leaves that side file out.
    {"OneFileUnderTwoRules",
     [](const TempFolder& f) {
       fs::create_directories(f.Path() / "scene/sub");
       WriteRaster(SceneFile(f, "sub/band.tif"), Band());
       WriteText(SceneFile(f, "aux.xml"),
                 "<PAMDataset><PAMRasterBand band=\"1\"><NoDataValue>40</NoDataValue></PAMRasterBand></PAMDataset>\n");
       fs::create_symlink("../aux.xml", SceneFile(f, "sub/band.tif.aux.xml"));
       WriteSeparateVrt(SceneFile(f, "stack.vrt"), {SceneFile(f, "sub/band.tif")});
       return Crafted{"scene/stack.vrt scene/sub/band.tif bands=1,2,0,0,0,0,0", "", {}};
     }},
    // A band's VRT reached again, in the same load, deep in another band's chain of VRTs: held to
    // the nesting bound there, though it was checked at the top before.
    {"BandReachedAgainTooDeep",
     [](const TempFolder& f) {
       WriteRaster(SceneFile(f, "band.tif"), Band());
       WriteText(SceneFile(f, "LC08_B2.vrt"), OneSourceVrt("band.tif", true));
       std::string previous = "LC08_B2.vrt";
       for (int level = 0; level < 8; ++level) {
         const std::string name = "chain" + std::to_string(level) + ".vrt";
         WriteText(SceneFile(f, name), OneSourceVrt(previous, true));
         previous = name;
       }
       WriteText(SceneFile(f, "LC08_B3.vrt"), OneSourceVrt(previous, true));
       WriteText(SceneFile(f, "LC08_CRAFTED_MTL.txt"),
                 "GROUP = LANDSAT_METADATA_FILE\n  SPACECRAFT_ID = \"LANDSAT_8\"\n  SENSOR_ID = \"OLI_TIRS\"\n"
                 "  FILE_NAME_BAND_2 = \"LC08_B2.vrt\"\n  FILE_NAME_BAND_3 = \"LC08_B3.vrt\"\n"
                 "END_GROUP = LANDSAT_METADATA_FILE\nEND\n");
       return Crafted{"scene/LC08_CRAFTED_MTL.txt bands=B2,B3,0,0,0,0,0", "deep", {}};
     }},
    {"SafeVrtLoads",
     [](const TempFolder& f) {
       WriteRaster(SceneFile(f, "band.tif"), Band());
       fs::create_directories(f.Path() / "scene/sub");
       WriteRaster(SceneFile(f, "sub/deeper.tif"), Band(50));
       WriteText(SceneFile(f, "inner.vrt"), OneSourceVrt("sub/deeper.tif", true));
       return Vrt(f, OneSourceVrt("inner.vrt", true), "");
     }},
};

class CraftedScene : public ::testing::TestWithParam<CraftedCase> {};

// Each run of the program traced into trace.PID files; nothing when strace is not at hand.
std::vector<std::string> TraceLines(const TempFolder& folder) {
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
    if (entry.path().filename().string().starts_with("trace.")) {
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
  return lines;
}

// The files a traced run opened (successfully), and whether it made an Internet socket.
struct Traced {
  std::vector<std::string> opened;
  std::vector<std::string> sockets;
};

// strace writes `openat(AT_FDCWD, "PATH", FLAGS) = FD` (or `= -1 ERRNO`), `socket(AF_INET, ...)`.
Traced ReadTrace(const std::vector<std::string>& lines) {
  Traced traced;
  for (const std::string& line : lines) {
    if (line.starts_with("socket(AF_INET") || (line.starts_with("connect(") && line.find("AF_INET") != std::string::npos))
      traced.sockets.push_back(line);
    if (!line.starts_with("open") && !line.starts_with("creat")) continue;
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    const std::size_t result = line.rfind(" = ");
    if (close == std::string::npos || result == std::string::npos || result < close) continue;
    if (line.compare(result + 3, 1, "-") == 0) continue;  // the open failed
    traced.opened.push_back(line.substr(open + 1, close - open - 1));
  }
  return traced;
}

// What a traced run may open besides the scene's folder: the program's own files (its libraries,
// module, settings, GDAL's and PROJ's data, the system's facts about itself) and the session's
// script; of the process's own descriptors, never standard input.
bool MayOpen(const TempFolder& folder, const std::string& file) {
  const fs::path path = fs::path(file).is_absolute() ? fs::path(file) : folder.Path() / file;
  const std::string name = path.lexically_normal().string();
  const auto within = [&](const std::string& prefix) { return name.starts_with(prefix); };
  const std::string scene = (folder.Path() / "scene").string();
  if (name == scene || within(scene + "/")) return true;
  if (name == folder / "session.txt") return true;
  if (name == "/proc/self/fd/0" || name == "/dev/stdin") return false;
  // The program's own: its libraries and their data, its processor quota (the cgroup files).
  for (const char* system : {"/usr/", "/lib/", "/lib64/", "/etc/", "/proc/self/", "/proc/sys/", "/sys/devices/system/",
                             "/sys/fs/cgroup/"})
    if (within(system)) return true;
  const fs::path build = fs::path(ZANDREL_BINARY).parent_path();
  if (within(build.string() + "/")) return true;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME"})
    if (const char* place = std::getenv(variable); place != nullptr && *place != '\0' && within(std::string(place) + "/"))
      return true;
  return false;
}

TEST_P(CraftedScene, RefusedOrLoadedWithinTheRule) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "scene");
  WriteSecrets(folder);
  const Crafted crafted = GetParam().write(folder);
  const std::string script = "scene " + crafted.scene + "\nstate\n";
  std::ofstream(folder / "session.txt") << script;
  const bool traced = ::access(kStrace, X_OK) == 0;
  const std::string trace = folder / "trace";
  const SessionRun run = RunProgram(folder, {"--script", "session.txt"}, "", [&] {
    if (!traced) return;
    // LeakSanitizer cannot run under a tracer: a sanitizer build leaves leaks to the untraced runs.
    const char* options = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(options != nullptr ? options : "") + ":detect_leaks=0").c_str(), 1);
    const char* argv[] = {kStrace, "-f", "-ff", "-qq", "-e", "trace=open,openat,openat2,creat,socket,connect",
                          "-o", trace.c_str(), ZANDREL_BINARY, "--script", "session.txt", nullptr};
    ::execv(kStrace, const_cast<char* const*>(argv));
  });
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_FALSE(lines.empty());
  if (crafted.refusal.empty()) {
    EXPECT_EQ(run.out.find("message "), std::string::npos) << run.out;
    EXPECT_NE(lines.back().find(" loaded=1"), std::string::npos) << run.out;
  } else {
    EXPECT_NE(run.out.find("message \"Cannot load the scene from"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(crafted.refusal), std::string::npos) << run.out;
    EXPECT_NE(lines.back().find(" loaded=0000000 "), std::string::npos) << run.out;
  }
  if (!traced) GTEST_SKIP() << "strace is not installed: the opened files were not checked";
  const Traced seen = ReadTrace(TraceLines(folder));
  ASSERT_FALSE(seen.opened.empty()) << "the trace is empty";
  std::vector<std::string> forbidden = crafted.forbidden;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime reads the process's own /proc/self files before the program starts.
  std::erase_if(forbidden, [](const std::string& file) { return file.starts_with("/proc/self/"); });
#endif
  forbidden.insert(forbidden.end(), {folder / "secret/secret.tif", folder / "secret/secret.txt", "/etc/shadow"});
  for (const std::string& file : seen.opened)
    for (const std::string& never : forbidden) EXPECT_NE(file, never) << "opened " << file;
  for (const std::string& file : seen.opened) EXPECT_TRUE(MayOpen(folder, file)) << "opened " << file;
  EXPECT_EQ(seen.sockets, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, CraftedScene, ::testing::ValuesIn(kCrafted),
                         [](const ::testing::TestParamInfo<CraftedCase>& info) { return info.param.name; });

// Each file of a load is checked under the rule once, however many stages and readers open it: a
// Landsat scene of seven bands and its metadata, loaded by the program, opens each file by its
// name once, looks at its file system once, and lists the scene's folder once.
TEST(SceneRule, EachFileIsCheckedOnceALoad) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed: the opens cannot be counted";
  TempFolder folder;
  fs::create_directories(folder.Path() / "scene");
  LandsatProduct landsat;
  landsat.bandSuffixes = {"2", "3", "4", "5", "6", "7", "10"};
  RasterLayout layout;
  layout.width = 300, layout.height = 300, layout.type = GDT_UInt16;
  layout.value = [](int, int x, int y) { return 6000.0 + (x * 7 + y * 3) % 997; };
  std::vector<std::string> files = {WriteLandsatMetadata(SceneFile(folder, ""), landsat)};
  for (const std::string& suffix : landsat.bandSuffixes) {
    files.push_back(SceneFile(folder, LandsatBandFile(landsat, suffix)));
    WriteRaster(files.back(), layout);
  }
  std::ofstream(folder / "session.txt") << "scene \"" << files.front() << "\"\nstate\n";
  const std::string trace = folder / "trace";
  const SessionRun run = RunProgram(folder, {"--script", "session.txt"}, "", [&] {
    const char* options = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(options != nullptr ? options : "") + ":detect_leaks=0").c_str(), 1);
    const char* argv[] = {kStrace, "-f", "-ff", "-qq", "-e", "trace=open,openat,openat2,statfs", "-o", trace.c_str(),
                          ZANDREL_BINARY, "--script", "session.txt", nullptr};
    ::execv(kStrace, const_cast<char* const*>(argv));
  });
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_NE(run.OutLines().back().find(" loaded=1111111"), std::string::npos) << run.out;
  const std::vector<std::string> lines = TraceLines(folder);
  const std::vector<std::string> opened = ReadTrace(lines).opened;
  const std::string sceneFolder = fs::canonical(folder.Path() / "scene").string();
  const auto count = [&](const std::string& call, const std::string& path) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with(call + "(") && line.find("\"" + path + "\"") != std::string::npos;
    });
  };
  for (const std::string& file : files) {
    const std::string real = fs::canonical(file).string();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), real), 1) << real << " opened by its name";
    EXPECT_LE(count("statfs", real), 1) << real << "'s file system looked at";
  }
  const auto folderLists = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with("open") && line.find("\"" + sceneFolder + "\"") != std::string::npos &&
           line.find("O_DIRECTORY") != std::string::npos;
  });
  EXPECT_EQ(folderLists, 1) << "the scene's folder listed";
}

// A source that is standard input must not swallow a script read from it.
// The side files beside the raster in its own folder are GDAL's to read (here the .aux.xml that
// gives the band its nodata value): the rule keeps out only what lies elsewhere.
TEST(SideFiles, ThoseBesideTheRasterAreRead) {
  TempFolder folder;
  RasterLayout layout = Band();
  layout.type = GDT_UInt16;
  layout.value = [](int, int x, int) { return x < 16 ? 40.0 : 1000.0 + x; };
  WriteRaster(folder / "band.tif", layout);
  const std::string script = "scene band.tif" + std::string(kFirstBand) + "\ndump band 1 plane.raw\n";
  const SessionRun plain = RunSession(folder, script);
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(ReadFile(folder / "plane.raw").at(0), 1) << "40 is the lowest valid sample";
  WriteText(folder / "band.tif.aux.xml",
            "<PAMDataset><PAMRasterBand band=\"1\"><NoDataValue>40</NoDataValue></PAMRasterBand></PAMDataset>\n");
  const SessionRun marked = RunSession(folder, script);
  ASSERT_EQ(marked.exitStatus, 0) << marked.err;
  EXPECT_EQ(ReadFile(folder / "plane.raw").at(0), 0) << "the side file's nodata value is not taken";
}

TEST(CraftedSceneOnStandardInput, ScriptGoesOnAfterTheRefusal) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "scene");
  WriteText(folder / "scene/crafted.vrt", OneSourceVrt("/vsistdin/", false));
  const SessionRun run = RunProgram(folder, {"--script", "-"}, std::string("scene scene/crafted.vrt") + kFirstBand +
                                                                     "\nstate\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_GE(lines.size(), 3u) << run.out;
  EXPECT_NE(run.out.find("virtual file system"), std::string::npos) << run.out;
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 6), "state ");
  EXPECT_EQ(lines[lines.size() - 2], lines.back());
}

// An Imagine raster whose spill file is standard input, a pipe: the script that comes through it
// goes on after the refusal, line by line, none of it read as samples.
TEST(CraftedSceneOnStandardInput, ImagineSpillOnThePipeLeavesTheScript) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "scene");
  const std::string image = WriteImagineWithSpill(folder / "scene", FromSceneFolderTo(folder, "/dev/stdin"));
  PipedSession session(folder);
  session.Send("scene \"" + image + "\"" + kFirstBand + "\n");
  std::vector<std::string> lines;
  for (std::string line = session.Receive(); !line.empty(); line = session.Receive()) {
    lines.push_back(line);
    if (line.starts_with("message ")) break;
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("it names the file"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("which a scene may not read: it is not a regular file"), std::string::npos) << lines.back();
  session.Send("state\n");
  EXPECT_EQ(session.Receive().substr(0, 6), "state ");
  session.Send("state\n");
  EXPECT_EQ(session.Receive().substr(0, 6), "state ");
}

// A scene's file changed after the load: the readout says its values cannot be read ("error"),
// where the cut or emptied file would otherwise read as zeros or as nodata; the next zoom step,
// a load, says why. Unchanged, the readout gives the file's value.
struct ChangeCase {
  const char* name;
  const char* file;                                // in the test's folder
  std::function<void(const std::string&)> change;  // what befalls the file after the load
  const char* readout;                             // the source value the readout gives
  const char* zoomRefusal;                         // a part of the zoom's message; nullptr: it zooms
};

void PrintTo(const ChangeCase& test, std::ostream* out) { *out << test.name; }

void WriteEnvi(const std::string& data, int value) {
  WriteText(data, std::string(64 * 64, static_cast<char>(value)));
  WriteText(fs::path(data).replace_extension(".hdr").string(),
            "ENVI\nsamples = 64\nlines = 64\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
            "data type = 1\ninterleave = bsq\nbyte order = 0\n");
}

const ChangeCase kChanges[] = {
    {"EnviUnchanged", "scene.dat", [](const std::string&) {}, "77", nullptr},
    {"EnviCutInHalf", "scene.dat", [](const std::string& file) { fs::resize_file(file, 64 * 32); }, "error",
     "the file is cut short"},
    {"GeoTiffEmptied", "scene.tif", [](const std::string& file) { fs::resize_file(file, 0); }, "error",
     "GDAL does not read it as a raster"},
    {"GeoTiffReplaced", "scene.tif",
     [](const std::string& file) {
       WriteRaster(file + ".new", Band(9));
       fs::rename(file + ".new", file);
     },
     "error", nullptr},
};

class ChangedAfterTheLoad : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedAfterTheLoad, ReadoutSaysItCannotReadInsteadOfAValue) {
  const ChangeCase& test = GetParam();
  TempFolder folder;
  const std::string file = folder / test.file;
  if (fs::path(file).extension() == ".dat") WriteEnvi(file, 77);
  else WriteRaster(file, Band(77));
  InProcessSession session;
  const SessionRun loaded = session.Run("scene \"" + file + "\"" + kFirstBand + "\n");
  ASSERT_EQ(loaded.exitStatus, 0) << loaded.err;
  ASSERT_EQ(loaded.out.find("message "), std::string::npos) << loaded.out;
  test.change(file);
  const SessionRun moved = session.Run("move 500 400\n");
  ASSERT_EQ(moved.exitStatus, 0) << moved.err;
  EXPECT_NE(moved.out.find(std::string(" source_values=") + test.readout + "\n"), std::string::npos) << moved.out;
  const SessionRun zoomed = session.Run("zoom in 500 400\n");
  if (test.zoomRefusal == nullptr) {
    EXPECT_EQ(zoomed.out.find("message "), std::string::npos) << zoomed.out;
  } else {
    EXPECT_NE(zoomed.out.find("message \"Cannot load the scene from"), std::string::npos) << zoomed.out;
    EXPECT_NE(zoomed.out.find(test.zoomRefusal), std::string::npos) << zoomed.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChangedAfterTheLoad, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// A JSON metadata file's band name cut at an escaped NUL would name the file before it.
TEST(CraftedMetadata, JsonNameWithANulIsRefused) {
  TempFolder folder;
  for (const char* band : {"B2", "B3"}) WriteRaster(folder / (std::string("LC08_") + band + ".TIF"), Band());
  WriteText(folder / "LC08_NUL_MTL.json",
            "{\"LANDSAT_METADATA_FILE\": {\"PRODUCT_CONTENTS\": {\"FILE_NAME_BAND_2\": \"LC08_B2.TIF\\u0000.evil\", "
            "\"FILE_NAME_BAND_3\": \"LC08_B3.TIF\"}, \"IMAGE_ATTRIBUTES\": {\"SPACECRAFT_ID\": \"LANDSAT_8\", "
            "\"SENSOR_ID\": \"OLI_TIRS\"}}}\n");
  const SessionRun run = RunSession(folder, "scene LC08_NUL_MTL.json bands=B2,B3,0,0,0,0,0\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("its entry FILE_NAME_BAND_2 names \\\"LC08_B2.TIF\\\\x00\\\", which is not a plain file name"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("loaded=0000000"), std::string::npos) << run.out;
}

// 400,000 band entries (11 MB): read in time linear in the file, the named bands loaded.
TEST(CraftedMetadata, ManyBandEntriesAreReadInLinearTime) {
  TempFolder folder;
  for (const char* band : {"B2", "B3"}) WriteRaster(folder / (std::string("LC08_") + band + ".TIF"), Band());
  std::ostringstream text;
  text << "GROUP = LANDSAT_METADATA_FILE\n  SPACECRAFT_ID = \"LANDSAT_8\"\n  SENSOR_ID = \"OLI_TIRS\"\n"
       << "  FILE_NAME_BAND_2 = \"LC08_B2.TIF\"\n  FILE_NAME_BAND_3 = \"LC08_B3.TIF\"\n";
  for (int i = 0; i < 400000; ++i) text << "FILE_NAME_BAND_" << 100000 + i << " = \"a\"\n";
  text << "END_GROUP = LANDSAT_METADATA_FILE\nEND\n";
  WriteText(folder / "LC08_MANY_MTL.txt", text.str());
  const SessionRun run = RunSession(folder, "scene LC08_MANY_MTL.txt bands=B2,B3,0,0,0,0,0\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("loaded=1100000 allLoaded=0 fileName=LC08_MANY_MTL.txt"), std::string::npos) << run.out;
}

// A file whose name holds control characters: printed escaped, never raw.
TEST(CraftedNames, ControlCharactersArePrintedEscaped) {
  TempFolder folder;
  RasterLayout layout = Band();
  layout.bands = 7;
  const std::string name = "a\rb\x1b[2Jc.tif";
  WriteRaster(folder / name, layout);
  const SessionRun loaded = RunSession(folder, "scene \"" + name + "\"\nstate\n");
  EXPECT_EQ(loaded.exitStatus, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("fileName=\"a\\rb\\x1B[2Jc.tif\""), std::string::npos) << loaded.out;
  EXPECT_EQ(loaded.out.find('\r'), std::string::npos);
  EXPECT_EQ(loaded.out.find('\x1b'), std::string::npos);
  const SessionRun refused = RunProgram(folder, {"--script", "-", "--scene", "missing\x1b]0;x\a.tif"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err, "zandrel: cannot load the scene from missing\\x1B]0;x\\x07.tif: No such file or directory\n");
}

// Any crafted input above stays far below the bound on the whole import's memory.
TEST(CraftedScene, LargeRasterLoadStaysWithinItsMemory) {
  constexpr long kMostKb = 1L << 20;  // 1 GiB
  TempFolder folder;
  WriteText(folder / "large.tif", CraftedTiffBytes({32768, 32768, 512, 8, std::string()}));
  const SessionRun run = RunSession(folder, "scene large.tif bands=1,1,1,1,1,1,1\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("loaded=1111111"), std::string::npos) << run.out;
  EXPECT_LT(run.peakMemoryKb, kMostKb);
}

}  // namespace
}  // namespace zandrel::testing
