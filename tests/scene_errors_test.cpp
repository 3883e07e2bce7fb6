// Scenes that cannot be loaded: a session script's `scene` event shows the reason in a message
// box and leaves the document exactly as it was; at start-up the program says why on standard
// error and exits with status 2 before anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/zandrel_view.h"
#include "platform/session.h"
#include "scene/scene_request.h"
#include "document/zandrel_doc.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// Cases with one file take the default of seven bands; cases with two files ask for 6 and 1, so
// the files together again hold seven. That leaves the defect under test as the reason for the
// refusal, not a shortage of bands.
RasterLayout SmallRaster(int bands = 7) {
  RasterLayout layout;
  layout.width = 64, layout.height = 64, layout.bands = bands;
  // The remainder keeps samples within 0..199, so they fit a byte; at b = 7, x = y = 63 the sum
  // 504 gives 104.
  layout.value = [](int b, int x, int y) { return static_cast<double>((x * b + y) % 200); };
  return layout;
}

// One refused scene. The test calls `write` in a fresh folder, turns the returned words into a
// `scene` event, and builds the expected message from `file` and `reason`.
struct ErrorCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  // Writes what the event needs; gives the event's words after "scene".
  std::function<std::string(const TempFolder&)> write;
  // Not always a file the event names: in MetadataBandFileMissing the event gives the metadata,
  // and the message names a band file.
  const char* file;    // the file the message names, in the test's folder
  const char* reason;  // DIR stands for the test's folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.name; }

std::string Write(const TempFolder& folder, const std::string& name, const RasterLayout& layout) {
  WriteRaster(folder / name, layout);
  return folder / name;
}

// Only the suffixes are set. The cases below spell out the metadata and band file names, so they
// depend on the remaining defaults of LandsatProduct.
LandsatProduct Oli(std::vector<std::string> suffixes) {
  LandsatProduct product;
  product.bandSuffixes = std::move(suffixes);
  return product;
}

// Writes the band files of the suffixes given, and metadata naming all of the product's.
std::string WriteLandsat(const TempFolder& folder, const LandsatProduct& product, const std::vector<std::string>& present) {
  // Suffixes in `product` but not in `present` become files that the metadata names and the folder
  // lacks; an empty `present` leaves the metadata alone.
  for (const std::string& suffix : present) WriteRaster(folder / LandsatBandFile(product, suffix), SmallRaster(1));
  return WriteLandsatMetadata(folder.Path().string(), product);
}

const std::vector<std::string> kOli = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};

const ErrorCase kErrorCases[] = {
    {"MissingFile", [](const TempFolder&) { return std::string("missing.tif"); }, "missing.tif",
     "No such file or directory"},
    {"Folder", [](const TempFolder& f) { std::filesystem::create_directory(f / "folder.tif"); return std::string("folder.tif"); },
     "folder.tif", "Is a directory"},
    {"Fifo", [](const TempFolder& f) { ::mkfifo((f / "pipe.tif").c_str(), 0600); return std::string("pipe.tif"); },
     "pipe.tif", "it is not a regular file"},
    {"NotARaster", [](const TempFolder& f) { std::ofstream(f / "notes.tif") << "field notes\n"; return std::string("notes.tif"); },
     "notes.tif", "GDAL does not read it as a raster: `DIR/notes.tif' not recognized as a supported file format."},
    {"BandBeyondTheSource", [](const TempFolder& f) { Write(f, "s.tif", SmallRaster()); return std::string("s.tif bands=1,2,3,8,5,6,7"); },
     "s.tif", "band 8 is beyond the 7 bands it has"},
    {"BandNameWithoutMetadata",
     [](const TempFolder& f) { Write(f, "s.tif", SmallRaster()); return std::string("s.tif bands=B4,2,3,4,5,6,7"); }, "s.tif",
     "a band name such as B4 needs a Landsat metadata file (*_MTL.txt)"},
    {"WindowOutside", [](const TempFolder& f) { Write(f, "s.tif", SmallRaster()); return std::string("s.tif window=10,4,60"); },
     "s.tif", "the window 10,4,60 lies outside its 64 x 64 samples"},
    {"CoarseBandShort",
     [](const TempFolder& f) {
       Write(f, "fine.tif", SmallRaster(6));
       RasterLayout coarse = SmallRaster(1);
       coarse.width = coarse.height = 16;  // 60 m pixels over 960 m, where the fine band spans 1920 m
       coarse.geoTransform = std::array<double, 6>{500000, 60, 0, 4000000, 0, -60};
       Write(f, "coarse.tif", coarse);
       return std::string("fine.tif coarse.tif");
     },
     "coarse.tif", "its extent does not cover the window"},
    {"NoGeotransformAmongGeoreferenced",
     [](const TempFolder& f) {
       Write(f, "geo.tif", SmallRaster(6));
       RasterLayout plain = SmallRaster(1);
       // Transform and coordinate system go together, leaving a plain grid. The georeferenced file
       // comes first in the event, so the message blames this one and cites the other.
       plain.geoTransform.reset();
       plain.epsg = 0;
       Write(f, "plain.tif", plain);
       return std::string("geo.tif plain.tif");
     },
     "plain.tif", "it has no geotransform, while DIR/geo.tif has one"},
    {"OtherCoordinateSystem",
     [](const TempFolder& f) {
       Write(f, "here.tif", SmallRaster(6));
       RasterLayout there = SmallRaster(1);
       // Size and geotransform stay those of here.tif, so the coordinate system is the only
       // mismatch in the grids.
       there.epsg = kUtm34North;
       Write(f, "there.tif", there);
       return std::string("here.tif there.tif");
     },
     "there.tif", "its coordinate system differs from that of DIR/here.tif"},
    {"RotatedGrid",
     [](const TempFolder& f) {
       RasterLayout rotated = SmallRaster();
       // The third and fifth terms are the rotation terms, zero in a north-up grid. With a single
       // file, the refusal can't come from a comparison between files.
       rotated.geoTransform = std::array<double, 6>{500000, 30, 2, 4000000, 2, -30};
       Write(f, "rotated.tif", rotated);
       return std::string("rotated.tif");
     },
     "rotated.tif", "its grid is rotated; only north-up grids are read"},
    {"MetadataBandFileMissing",
     [](const TempFolder& f) {
       // Suffix 10 is left out here while the metadata still names all eleven, so the message must
       // point at the B10 file.
       WriteLandsat(f, Oli(kOli), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "11"});
       return std::string("LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt");
     },
     "LC08_L1TP_190026_20230611_20230614_02_T1_B10.TIF", "No such file or directory"},
    {"MetadataWithoutBands",
     [](const TempFolder& f) {
       std::ofstream(f / "LC08_X_MTL.txt") << "GROUP = LANDSAT_METADATA_FILE\nEND_GROUP = LANDSAT_METADATA_FILE\nEND\n";
       return std::string("LC08_X_MTL.txt");
     },
     "LC08_X_MTL.txt", "it names no band file (no FILE_NAME_BAND_ entry)"},
    {"MetadataOfUnknownSensor",
     [](const TempFolder& f) {
       // Both band files are written and the event has no `bands=`, so what stops the load is the
       // missing default choice for the sensor.
       LandsatProduct product = Oli({"1", "2"});
       product.sensor = "HRV";
       WriteLandsat(f, product, {"1", "2"});
       return std::string("LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt");
     },
     "LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt",
     "it names the sensor \"HRV\", which has no default choice of bands: choose seven"},
    {"MetadataBandNameAbsent",
     [](const TempFolder& f) {
       // No band file is written: the expected reason is the unknown name, so the choice has to be
       // refused before a missing file is reported.
       WriteLandsat(f, Oli(kOli), {});
       return std::string("LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt bands=B12,0,0,0,0,0,0");
     },
     "LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt", "it names no band B12"},
    {"MetadataBandNumberBeyond",
     [](const TempFolder& f) {
       // A plain number counts the band files the metadata names, so 12 exceeds eleven; the case
       // above gives a name, which is looked up instead.
       WriteLandsat(f, Oli(kOli), {});
       return std::string("LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt bands=0,12,0,0,0,0,0");
     },
     "LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt", "band 12 is beyond the 11 band files it names"},
};

// The document before the event: planes, flags, names and georeference of an earlier load.
void Prepare(CZandrelDoc& document) {
  for (int k = 0; k < kBandCount; ++k) {
    // Each plane gets its own grey (1, 4, 7 and so on), so planes that were swapped would show as
    // well as planes overwritten.
    std::fill(document.m_band[k].begin(), document.m_band[k].end(), static_cast<std::uint8_t>(3 * k + 1));
    document.m_loaded[k] = static_cast<std::uint8_t>(k % 2);
  }
  // 77 is not of the form 3k + 1, so no band plane copied into the result could pass for it.
  std::fill(document.m_result.begin(), document.m_result.end(), 77);
  document.m_allLoaded = 0;
  document.m_fileName = "earlier.tif";
  document.m_lastOp = OP_INVERT;
  document.m_selBand = 3;
  document.m_sceneGeoreference = SceneGeoreference{"earlier", {1, 2, 0, 3, 0, -2}};
}

void ExpectPrepared(const CZandrelDoc& document) {
  for (int k = 0; k < kBandCount; ++k) {
    // A count equal to the plane's size means that every sample kept its value; a single changed
    // sample fails.
    EXPECT_EQ(std::count(document.m_band[k].begin(), document.m_band[k].end(), 3 * k + 1),
              static_cast<long>(kPlaneSamples))
        << "band " << k + 1 << " changed";
    EXPECT_EQ(document.m_loaded[k], k % 2);
  }
  EXPECT_EQ(std::count(document.m_result.begin(), document.m_result.end(), 77), static_cast<long>(kPlaneSamples));
  EXPECT_EQ(document.m_allLoaded, 0);
  EXPECT_EQ(document.m_fileName, "earlier.tif");
  EXPECT_EQ(document.m_lastOp, OP_INVERT);
  EXPECT_EQ(document.m_selBand, 3);
  // ASSERT leaves the function here, so the next line never dereferences an empty optional.
  ASSERT_TRUE(document.m_sceneGeoreference.has_value());
  EXPECT_EQ(document.m_sceneGeoreference->coordinateSystem, "earlier");
}

class SceneErrors : public ::testing::TestWithParam<ErrorCase> {};

// The case's files must exist before the event runs, and the document is filled between making the
// session and running it, so that any change found afterwards comes from the event.
TEST_P(SceneErrors, MessageBoxAndDocumentUnchanged) {
  const ErrorCase& test = GetParam();
  TempFolder folder;
  const std::string words = test.write(folder);
  // Relative names are taken in the working folder: give the event full paths.
  std::string event = "scene";
  std::istringstream split(words);
  // Splitting at white space turns "s.tif window=10,4,60" into "scene DIR/s.tif window=10,4,60":
  // setting words pass unchanged, the others get the folder in front. File names in the table
  // therefore can't contain spaces.
  for (std::string word; split >> word;)
    event += " " + (IsSceneSettingWord(word) ? word : folder / word);
  InProcessSession session;
  Prepare(session.Document());
  const SessionRun run = session.Run(event + "\n");
  // A scene that is refused within a script does not fail the session itself.
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::string dir = folder.Path().string();
  const std::string message = "Cannot load the scene from \"" + (folder / test.file) + "\":\n" +
                              ReplaceAll(test.reason, "DIR", dir);
  // The whole output is compared, so an extra line fails too. The arrow cursor must be back before
  // the message box appears.
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"cursor wait", "cursor arrow",
                                                      "message " + session_log::Quote(message) +
                                                          " caption=\"Error\" icon=error"}));
  ExpectPrepared(session.Document());
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing
