// Scenes in sessions: the `scene` line as the script reader takes it, the recorder's scene line
// read back, `--scene` and its options at start-up (the same planes as the event), what a load
// leaves of the document, the start-up errors, and the GeoTIFF dumps with their georeferencing
// read back through GDAL.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "session/session_recorder.h"
#include "session/session_script.h"
#include "document/zandrel_doc.h"
#include "tests/scene_rasters.h"
#include "tests/support/plain_count.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// ReadGeoTiff reads kSide by kSide bytes into a buffer of kPlaneSamples, so kPlaneSamples must not
// be less than 2048 x 2048 = 4,194,304, or the read runs past the buffer.
constexpr int kSide = 2048;

// One script line and its expected outcome. Empty paths choose the refusal branch of the test,
// where only error counts; otherwise paths and settings are compared and error is ignored.
struct ParseCase {
  const char* name;
  const char* line;
  std::vector<std::string> paths;  // empty: the line is refused
  // The settings as the words of the line, unchanged and in the order given, with the files taken
  // out. Band names keep their case, as in b2,B3.
  std::vector<std::string> settings;
  // A part of the message, looked up with find. Every refused case must give one, since an empty
  // text is found in any message.
  const char* error = "";
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ParseCase& test, std::ostream* out) { *out << test.name; }

// A quoted word is a file even when it begins like a setting, and settings may stand before the
// files. The refused lines cover both ends of a rule where there are two, such as a stretch of
// 60,40 for the order and 1,101 for the upper limit.
const ParseCase kParseCases[] = {
    {"OneFile", "scene a.tif", {"a.tif"}, {}},
    {"SeveralFilesAndSettings", "scene b1.tif b2.tif bands=1,2,0,0,0,0,2 window=10,20,300 stretch=1,99.5",
     {"b1.tif", "b2.tif"}, {"bands=1,2,0,0,0,0,2", "window=10,20,300", "stretch=1,99.5"}},
    {"SettingsFirst", "scene stretch=0,100 x_MTL.txt", {"x_MTL.txt"}, {"stretch=0,100"}},
    {"QuotedFileLikeASetting", "scene \"bands=odd name.tif\"", {"bands=odd name.tif"}, {}},
    {"BandNames", "scene x_MTL.txt bands=b2,B3,B4,B5,B6,b10,B7", {"x_MTL.txt"}, {"bands=b2,B3,B4,B5,B6,b10,B7"}},
    {"NoFile", "scene", {}, {}, "expected scene FILE..."},
    {"OnlySettings", "scene bands=1,2,3,4,5,6,7", {}, {}, "expected scene FILE..."},
    {"EmptyPath", "scene \"\"", {}, {}, "path is empty"},
    {"SixBands", "scene a.tif bands=1,2,3,4,5,6", {}, {}, "seven comma-separated entries, not 6"},
    {"BadBandEntry", "scene a.tif bands=1,2,3,x,5,6,7", {}, {}, "'x' in the band list"},
    {"NegativeBand", "scene a.tif bands=1,2,3,-4,5,6,7", {}, {}, "'-4' in the band list"},
    {"NothingLoaded", "scene a.tif bands=0,0,0,0,0,0,0", {}, {}, "loads nothing"},
    {"WindowOfTwo", "scene a.tif window=1,2", {}, {}, "X,Y,SIZE"},
    {"WindowOfNoSize", "scene a.tif window=1,2,0", {}, {}, "SIZE of 1 or more"},
    {"StretchReversed", "scene a.tif stretch=60,40", {}, {}, "0 <= LOW < HIGH <= 100"},
    {"StretchBeyond", "scene a.tif stretch=1,101", {}, {}, "0 <= LOW < HIGH <= 100"},
    {"StretchNotANumber", "scene a.tif stretch=1,nan", {}, {}, "LOW,HIGH"},
    {"SettingTwice", "scene a.tif window=0,0,9 window=0,0,8", {}, {}, "'window' is given twice"},
};

class SceneLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SceneLine, ReadAsTheScriptReaderTakesIt) {
  const ParseCase& test = GetParam();
  const ParsedScript script = ParseSessionScript(std::string("state\n") + test.line + "\n");
  if (test.paths.empty()) {
    ASSERT_TRUE(script.error.has_value());
    EXPECT_EQ(script.error->line, 2);
    EXPECT_NE(script.error->message.find(test.error), std::string::npos) << script.error->message;
    return;
  }
  // The checks below index lines[1], so they must not run after a parse error or with a different
  // number of lines.
  ASSERT_FALSE(script.error.has_value()) << script.error->message;
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(script.lines[1].kind, ScriptLine::Kind::Scene);
  EXPECT_EQ(script.lines[1].scene.paths, test.paths);
  EXPECT_EQ(script.lines[1].scene.settings, test.settings);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores; GoogleTest rejects other names.
INSTANTIATE_TEST_SUITE_P(Scripts, SceneLine, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// What the recorder writes for a drop reads back as the same files and settings.
TEST(SceneRecording, DropLinesReadBackAsTheDrop) {
  // The second drop mixes paths that need quoting, with a blank or a quote, and paths that only
  // look special: /data/bands=x.tif does not begin with `bands=`, and /data/cancel is a path and
  // not the word alone.
  const std::vector<FileDrop> drops = {
      {{"/data/LC08_X_MTL.txt"}, {}},
      {{"/data/with blank.tif", "/data/quote\"d.tif", "/data/bands=x.tif", "/data/cancel"}, {}},
      {{"/data/b1.tif", "/data/b2.tif"}, {"bands=1,2,0,0,0,0,0", "window=0,0,512", "stretch=2,98"}},
  };
  // The quote inside a path is written as backslash and quote, which takes three backslashes and a
  // quote in this C++ literal.
  const std::vector<std::string> expected = {
      "scene /data/LC08_X_MTL.txt\n",
      "scene \"/data/with blank.tif\" \"/data/quote\\\"d.tif\" /data/bands=x.tif /data/cancel\n",
      "scene /data/b1.tif /data/b2.tif bands=1,2,0,0,0,0,0 window=0,0,512 stretch=2,98\n",
  };
  for (std::size_t i = 0; i < drops.size(); ++i) {
    std::string written;
    // The sink appends, so the comparison holds however many pieces the recorder writes. It
    // captures `written` by reference, which is why `written` is declared first and outlives the
    // recorder.
    SessionRecorder recorder([&](const std::string& lines) {
      written += lines;
      return true;
    });
    recorder.BeginDrop(drops[i]);
    recorder.EndEvent();
    EXPECT_EQ(written, expected[i]);
    const ParsedScript read = ParseSessionScript(written);
    ASSERT_FALSE(read.error.has_value()) << read.error->message;
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].scene.paths, drops[i].paths);
    EXPECT_EQ(read.lines[0].scene.settings, drops[i].settings);
  }
  // A relative path that reads like a setting is quoted.
  std::string written;
  SessionRecorder recorder([&](const std::string& lines) {
    written += lines;
    return true;
  });
  recorder.BeginDrop({{"window=1.tif"}, {}});
  recorder.EndEvent();
  EXPECT_EQ(written, "scene \"window=1.tif\"\n");
}

// A georeferenced seven-band scene of 900 x 800 samples of 10 m, in UTM zone 33.
std::string WriteScene(const TempFolder& folder, const std::string& name = "scene.tif") {
  RasterLayout layout;
  layout.width = 900, layout.height = 800, layout.bands = 7, layout.type = GDT_UInt16;
  // GDAL's order: left edge, sample width, rotation, top edge, rotation, sample height. The height
  // is negative because rows run southwards from the top edge.
  layout.geoTransform = std::array<double, 6>{400000, 10, 0, 5600000, 0, -10};
  // Slope and offset both depend on the band, so swapped or mixed-up bands give different planes.
  // For b=2, x=899, y=799: 3596 + 2397 = 5993, modulo 4000 is 1993, plus 200 gives 2193. The
  // values stay far below the 16-bit limit.
  layout.value = [](int b, int x, int y) { return static_cast<double>((x * (b + 2) + y * 3) % 4000 + 100 * b); };
  WriteRaster(folder / name, layout);
  return name;
}

// Builds the whole expected line. `loaded` has one digit per band, band 1 first. The wait and
// picked values are fixed at 0, so this fits only runs that leave them there.
std::string StateLine(const std::string& loaded, int allLoaded, const std::string& fileName, int lastOp = 0,
                      int selBand = 0) {
  return "state lastOp=" + std::to_string(lastOp) + " selBand=" + std::to_string(selBand) +
         " waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=" + loaded +
         " allLoaded=" + std::to_string(allLoaded) + " fileName=" + fileName;
}

// The names must match those TakeBands builds, b1.raw to b7.raw.
const std::string kDumpBands =
    "dump band 1 b1.raw\ndump band 2 b2.raw\ndump band 3 b3.raw\ndump band 4 b4.raw\ndump band 5 b5.raw\n"
    "dump band 6 b6.raw\ndump band 7 b7.raw\n";

// Reads the seven dumps and removes them, so a second run in the same folder cannot pass on files
// the first one left.
std::vector<std::vector<std::uint8_t>> TakeBands(const TempFolder& folder) {
  std::vector<std::vector<std::uint8_t>> bands;
  for (int k = 1; k <= 7; ++k) {
    const std::string name = folder / ("b" + std::to_string(k) + ".raw");
    bands.push_back(ReadFile(name));
    std::filesystem::remove(name);
  }
  return bands;
}

// The start-up option and the event load the same planes, with the same settings.
TEST(SceneStart, OptionAndEventLoadTheSame) {
  TempFolder folder;
  const std::string scene = WriteScene(folder);
  const SessionRun start = RunSession(folder, "state\n" + kDumpBands,
                                      {"--scene", scene, "--scene-bands", "7,6,5,0,3,2,1", "--scene-window",
                                       "40,30,700", "--scene-stretch", "2,98"});
  ASSERT_EQ(start.exitStatus, 0) << start.err;
  // A load at start-up prints no cursor lines, whereas the event below prints wait and arrow
  // before the state line.
  EXPECT_EQ(start.OutLines(), std::vector<std::string>{StateLine("1110111", 0, "scene.tif")});
  const auto startBands = TakeBands(folder);
  const SessionRun event =
      RunSession(folder, "scene " + scene + " bands=7,6,5,0,3,2,1 window=40,30,700 stretch=2,98\nstate\n" + kDumpBands);
  ASSERT_EQ(event.exitStatus, 0) << event.err;
  EXPECT_EQ(event.OutLines(),
            (std::vector<std::string>{"cursor wait", "cursor arrow", StateLine("1110111", 0, "scene.tif")}));
  const auto eventBands = TakeBands(folder);
  for (int k = 0; k < 7; ++k) {
    // Two missing or empty dumps would compare equal, so the size is settled first.
    ASSERT_EQ(startBands[k].size(), kPlaneSamples) << "band " << k + 1;
    EXPECT_TRUE(startBands[k] == eventBands[k]) << "band " << k + 1;
    const bool black = std::all_of(startBands[k].begin(), startBands[k].end(), [](std::uint8_t v) { return v == 0; });
    // k counts from 0, so k == 3 is band 4, whose entry in 7,6,5,0,3,2,1 is 0. The other planes
    // must not be black, or their equality would show little.
    EXPECT_EQ(black, k == 3) << "band " << k + 1;
  }
}

// A scene loaded after an operation leaves the result, the operation and the band chosen, as
// File Open does; a scene over a File Open takes its place, load flags and all.
TEST(SceneStart, LoadLeavesTheResultAndTheOperation) {
  TempFolder folder;
  const std::string scene = WriteScene(folder);
  // The first scene line fills band 1 alone and the second fills all seven, so both values of
  // allLoaded are seen. The result is dumped before the first load and again after it.
  const SessionRun run = RunSession(folder,
                                    "band 2\ncommand \"Image Processing > Invert > Histogram\"\n"
                                    "dump result before.raw\nscene " + scene + " bands=1,0,0,0,0,0,0\nstate\n"
                                    "dump result after.raw\nscene " + scene + "\nstate\n",
                                    {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  // Each load prints cursor wait, cursor arrow and then its state line, which puts the two state
  // lines at 2 and 5.
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[2], StateLine("1000000", 0, "scene.tif", 2, 2));
  EXPECT_EQ(lines[5], StateLine("1111111", 1, "scene.tif", 2, 2));
  EXPECT_TRUE(ReadFile(folder / "before.raw") == ReadFile(folder / "after.raw"));
}

// The band histograms after a scene load are those of its planes, not of the planes before it,
// whichever were counted already.
TEST(SceneStart, LoadedPlanesAreCountedAnew) {
  TempFolder folder;
  // The in-process session is not given the folder, so the script needs the full path.
  const std::string scene = folder / WriteScene(folder);
  // One session serves both loads. Counting all bands after the first leaves counts behind that
  // the second load, with another window, has to discard.
  InProcessSession session;
  for (const std::string& load : {"scene " + scene + "\n", "scene " + scene + " window=100,50,300\n"}) {
    SCOPED_TRACE(load);
    ASSERT_EQ(session.Run(load).exitStatus, 0);
    // BandCounts takes band numbers from 1, while m_band is indexed from 0.
    for (int k = 1; k <= 7; ++k)
      EXPECT_TRUE(SameCounts(session.Document().BandCounts(k), PlainCount(session.Document().m_band[k - 1].data())))
          << "band " << k;
  }
}

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;  // the whole of standard error
};

void PrintTo(const OptionCase& test, std::ostream* out) { *out << test.name; }

// The files named here are made by the test: five.tif with 5 bands, session.txt as plain text that
// is no raster, and missing.tif not at all. BandBeyond expects band 6 in its message, the first
// entry above 5.
const OptionCase kOptionCases[] = {
    {"MissingFile", {"--scene", "missing.tif", "--script", "session.txt"},
     "zandrel: cannot load the scene from missing.tif: No such file or directory\n"},
    {"NotARaster", {"--scene", "session.txt", "--script", "session.txt"},
     "zandrel: cannot load the scene from session.txt: GDAL does not read it as a raster: "},
    {"BandBeyond", {"--scene", "five.tif", "--scene-bands", "1,2,3,4,5,6,7", "--script", "session.txt"},
     "zandrel: cannot load the scene from five.tif: band 6 is beyond the 5 bands it has\n"},
    {"BadList", {"--scene", "five.tif", "--scene-bands", "1,2", "--script", "session.txt"},
     "zandrel: --scene-bands: the band list needs seven comma-separated entries, not 2\n"},
    {"BadWindow", {"--scene", "five.tif", "--scene-window", "1,2,x", "--script", "session.txt"},
     "zandrel: --scene-window: the window must be X,Y,SIZE in whole pixels, not '1,2,x'\n"},
    {"BadStretch", {"--scene", "five.tif", "--scene-stretch", "9", "--script", "session.txt"},
     "zandrel: --scene-stretch: the stretch must be LOW,HIGH in percent, not '9'\n"},
    {"EmptyStretch", {"--scene", "five.tif", "--scene-stretch", "5,5", "--script", "session.txt"},
     "zandrel: --scene-stretch: the stretch needs 0 <= LOW < HIGH <= 100\n"},
    {"SettingWithoutScene", {"--scene-window", "1,2,3", "--script", "session.txt"},
     "zandrel: --scene-bands, --scene-window and --scene-stretch work with --scene only\n"},
    {"WithBands", {"--scene", "five.tif", "--script", "session.txt", "--bands", "1", "2", "3", "4", "5", "6", "7"},
     "zandrel: --scene and --bands cannot be used together\n"},
    {"WithDemo", {"--demo", "--scene", "five.tif", "--script", "session.txt"},
     "zandrel: --scene and --demo cannot be used together\n"},
    {"Twice", {"--scene", "five.tif", "--scene", "five.tif", "--script", "session.txt"},
     "zandrel: --scene is given twice\n"},
    // The window does not show: the scene is read before the window system starts.
};

class SceneOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SceneOptions, RefusedWithStatusTwoAndNothingPrinted) {
  const OptionCase& test = GetParam();
  TempFolder folder;
  RasterLayout five;
  five.bands = 5;
  WriteRaster(folder / "five.tif", five);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program starts.
  std::ofstream(folder / "session.txt") << "state\n";
  // No display: the program must stop before it would need one.
  const char* display = std::getenv("DISPLAY");
  // A copy is needed, since the pointer from getenv may no longer be valid once the variable is
  // unset.
  const std::string saved = display != nullptr ? display : "";
  ::unsetenv("DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const SessionRun run = RunProgram(folder, test.args);
  if (display != nullptr) ::setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  // A message that ends in ": " goes on with GDAL's own reason, which names the full path.
  const std::string error = test.error;
  if (error.ends_with(": ")) {
    EXPECT_EQ(run.err.substr(0, error.size()), error);
    // More than one further character is required, so a line break alone does not pass for a
    // reason.
    EXPECT_GT(run.err.size(), error.size() + 1);
  } else {
    EXPECT_EQ(run.err, error);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, SceneOptions, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// The desktop entry runs `zandrel --scene %F`, which is a bare --scene when started from the menu:
// the program starts as without the option.
TEST(SceneOptionsWithoutFiles, StartAsWithoutTheOption) {
  TempFolder folder;
  std::ofstream(folder / "session.txt") << "state\n";
  // The option directly after --scene ends its list of files, leaving the list empty.
  const SessionRun bare = RunProgram(folder, {"--scene", "--script", "session.txt"});
  const SessionRun plain = RunProgram(folder, {"--script", "session.txt"});
  EXPECT_EQ(bare.exitStatus, 0) << bare.err;
  EXPECT_EQ(bare.out, plain.out);
  EXPECT_EQ(bare.err, "");
}

// The defaults are also what a failed open returns: no size, no samples and not georeferenced.
struct ReadBack {
  bool georeferenced = false;
  std::array<double, 6> transform{};
  std::string coordinateSystem;
  std::vector<std::uint8_t> samples;
  int width = 0, height = 0, bands = 0;
  GDALDataType type = GDT_Unknown;
};

// Fails softly: a file that does not open gives the defaults, and a failed sample read gives empty
// samples, so the caller's comparisons fail instead of the helper crashing.
ReadBack ReadGeoTiff(const std::string& path) {
  // Drivers must be registered before GDALOpen can recognise a format; repeating the call does no
  // harm.
  GDALAllRegister();
  ReadBack back;
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  if (dataset == nullptr) return back;
  back.width = GDALGetRasterXSize(dataset);
  back.height = GDALGetRasterYSize(dataset);
  back.bands = GDALGetRasterCount(dataset);
  back.type = GDALGetRasterDataType(GDALGetRasterBand(dataset, 1));
  // The return value has to be kept, because GDAL fills in a default transform even when the file
  // has none.
  back.georeferenced = GDALGetGeoTransform(dataset, back.transform.data()) == CE_None;
  // GDAL owns this text, so it is copied into the string before the dataset is closed. It is empty
  // when the file has no coordinate system.
  back.coordinateSystem = GDALGetProjectionRef(dataset);
  back.samples.resize(kPlaneSamples);
  // Source window and buffer have the same size, so nothing is resampled, and the zero spacings
  // mean tightly packed bytes.
  if (GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, kSide, kSide, back.samples.data(), kSide, kSide,
                   GDT_Byte, 0, 0) != CE_None)
    back.samples.clear();
  GDALClose(dataset);
  return back;
}

// Compares the meaning of the two systems and not their text, as the same system can be written as
// WKT in different ways.
bool IsUtm33(const std::string& wkt) {
  OGRSpatialReferenceH read = OSRNewSpatialReference(wkt.c_str());
  OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(utm, kUtm33North);
  const bool same = read != nullptr && OSRIsSame(read, utm);
  OSRDestroySpatialReference(read);
  OSRDestroySpatialReference(utm);
  return same;
}

// A GeoTIFF dump lies where the window lies: the source's coordinate system, the window's
// top-left corner, its side over 2048 as the sample size; the samples are the plane's.
TEST(GeoTiffDump, CarriesTheWindowsGeoreferencing) {
  TempFolder folder;
  const std::string scene = WriteScene(folder);
  const SessionRun run = RunSession(folder,
                                    "scene " + scene + " window=100,60,512\nband 3\n"
                                    "command \"Image Processing > Invert > Histogram\"\n"
                                    "dump result result.tif\ndump band 3 band3.TIFF\ndump result result.raw\n"
                                    "dump band 3 band3.raw\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The window starts 100 samples right and 60 down: 400000 + 100 x 10 = 401000 and 5600000 - 60 x
  // 10 = 5599400. Its 512 samples of 10 m spread over 2048 give 2.5 m each. These numbers are
  // exact in binary, so the transform can be compared with ==.
  const std::array<double, 6> expected = {401000, 0.25 * 10, 0, 5599400, 0, -0.25 * 10};
  // The extension selects the format, and .TIFF in capitals counts too. Each raw dump of the same
  // plane is the reference for the samples.
  for (const auto& [tif, raw] : {std::pair{"result.tif", "result.raw"}, std::pair{"band3.TIFF", "band3.raw"}}) {
    const ReadBack back = ReadGeoTiff(folder / tif);
    EXPECT_EQ(back.width, kSide);
    EXPECT_EQ(back.height, kSide);
    EXPECT_EQ(back.bands, 1);
    EXPECT_EQ(back.type, GDT_Byte);
    ASSERT_TRUE(back.georeferenced) << tif;
    EXPECT_EQ(back.transform, expected) << tif;
    EXPECT_TRUE(IsUtm33(back.coordinateSystem)) << back.coordinateSystem;
    EXPECT_TRUE(back.samples == ReadFile(folder / raw)) << tif;
  }
  // A dump must leave no temporary file beside its target.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path() << " was left behind";
}

// Without a scene, or once File Open has replaced the planes, a GeoTIFF dump has no place.
TEST(GeoTiffDump, NoGeoreferencingWithoutAScene) {
  TempFolder folder;
  const std::string scene = WriteScene(folder);
  std::vector<std::uint8_t> raw(kPlaneSamples, 9);
  WriteFile(folder / "band.raw", raw);
  std::string load;
  for (int k = 0; k < 7; ++k) load += "file band.raw\n";
  // demo.tif is dumped before any scene is loaded. opened.tif comes after a scene and then a File
  // Open with seven files, so it shows that the scene's georeferencing does not outlive its
  // planes.
  const SessionRun run = RunSession(folder, "dump band 1 demo.tif\nscene " + scene + "\n" + load +
                                                "key Ctrl+O\ndump band 1 opened.tif\ndump band 2 b2.raw\n",
                                    {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const char* tif : {"demo.tif", "opened.tif"}) {
    const ReadBack back = ReadGeoTiff(folder / tif);
    // The width shows that the file was opened at all; the two checks below would also hold for
    // the defaults of a failed open.
    EXPECT_EQ(back.width, kSide) << tif;
    EXPECT_FALSE(back.georeferenced) << tif;
    EXPECT_EQ(back.coordinateSystem, "") << tif;
  }
  EXPECT_TRUE(ReadGeoTiff(folder / "opened.tif").samples == raw);
  EXPECT_TRUE(ReadFile(folder / "b2.raw") == raw);
}

// A dump that fails while the script runs ends with status 1, unlike the start-up errors with 2,
// and the missing folder is not created on the way.
TEST(GeoTiffDump, UnwritableIsStatusOne) {
  TempFolder folder;
  const SessionRun run = RunSession(folder, "dump result missing-folder/x.tif\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("cannot write missing-folder/x.tif"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));
}

}  // namespace
}  // namespace zandrel::testing
