// The inspection as a session sees it, against independent references: a histogram's figures
// against numpy over the dumped plane; a scene's readout against GDAL's and PROJ's own answers
// for the files, before and after a zoom and a pan; a zoom's planes against a load of its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <filesystem>

#include "kernels/plane.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// The words NAME=VALUE of a printed line.
std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;)
    if (const std::size_t equals = word.find('='); equals != std::string::npos)
      fields[word.substr(0, equals)] = word.substr(equals + 1);
  return fields;
}

// Runs a program with the system's python3 (whose numpy the set-up installs); its standard
// output, or nothing when python3 or numpy is missing.
std::optional<std::string> RunPython(const TempFolder& folder, const std::string& program) {
  std::ofstream(folder / "reference.py") << program;
  const std::string command = "cd '" + folder.Path().string() + "' && /usr/bin/python3 reference.py 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

bool HaveNumpy(const TempFolder& folder) { return RunPython(folder, "import numpy\n").has_value(); }

// numpy's figures of each dumped plane: minimum, maximum, mean, population standard deviation,
// median (of an even count the mean of the two middle samples) and the count of one grey value.
constexpr const char* kFigures = R"(import numpy, sys
for line in open('planes.txt'):
    name, grey = line.split()
    p = numpy.fromfile(name, dtype=numpy.uint8).astype(numpy.float64)
    print(name, int(p.min()), int(p.max()), repr(p.mean()), repr(p.std()), repr(numpy.median(p)),
          int((p == int(grey)).sum()))
)";

TEST(HistogramFiguresSession, AgreeWithNumpyOverTheWholePlane) {
  TempFolder folder;
  if (!HaveNumpy(folder)) GTEST_SKIP() << "python3 with numpy is not installed";
  // The demonstration's seven bands and an inverted band's result; then a band whose two middle
  // samples differ (its top half 10, its bottom half 20: the median is 15).
  std::string script;
  std::vector<std::string> planes;
  for (int k = 1; k <= 7; ++k) {
    script += "command \"Hist > Show Pic " + std::to_string(k) + " Histogram\"\nmove 500 400\n";
    script += "dump band " + std::to_string(k) + " b" + std::to_string(k) + ".raw\n";
    planes.push_back("b" + std::to_string(k) + ".raw");
  }
  script += "band 4\ncommand \"Image Processing > Invert > Histogram\"\nmove 700 300\ndump result r.raw\n";
  planes.push_back("r.raw");
  const SessionRun run = RunSession(folder, script, {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines = run.OutLines();
  std::vector<std::string> bandFiles;
  for (int k = 1; k <= 7; ++k) {
    std::vector<std::uint8_t> band(kPlaneSamples, static_cast<std::uint8_t>(k));
    if (k == 1) {
      std::fill(band.begin(), band.begin() + kPlaneSamples / 2, 10);
      std::fill(band.begin() + kPlaneSamples / 2, band.end(), 20);
    }
    bandFiles.push_back(folder / ("band" + std::to_string(k) + ".raw"));
    WriteFile(bandFiles.back(), band);
  }
  const SessionRun halves =
      RunSession(folder, FileOpenScript(bandFiles) + "command \"Hist > Show Pic 1 Histogram\"\nmove 900 100\n");
  ASSERT_EQ(halves.exitStatus, 0) << halves.err;
  for (const std::string& line : halves.OutLines()) lines.push_back(line);
  planes.push_back("band1.raw");
  ASSERT_EQ(lines.size(), planes.size()) << run.out;
  std::string list;
  std::vector<std::map<std::string, std::string>> printed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    printed.push_back(Fields(lines[i]));
    ASSERT_TRUE(printed.back().contains("grey")) << lines[i];
    list += planes[i] + " " + printed.back()["grey"] + "\n";
  }
  std::ofstream(folder / "planes.txt") << list;
  const std::optional<std::string> reference = RunPython(folder, kFigures);
  ASSERT_TRUE(reference.has_value());
  std::istringstream rows(*reference);
  for (std::size_t i = 0; i < planes.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::string name;
    long minimum = 0, maximum = 0, count = 0;
    double mean = 0, deviation = 0, median = 0;
    ASSERT_TRUE(rows >> name >> minimum >> maximum >> mean >> deviation >> median >> count) << *reference;
    std::map<std::string, std::string>& shown = printed[i];
    EXPECT_EQ(std::stol(shown["minimum"]), minimum);
    EXPECT_EQ(std::stol(shown["maximum"]), maximum);
    // Printed to six significant figures.
    EXPECT_NEAR(std::stod(shown["mean"]), mean, 5e-6 * mean);
    EXPECT_NEAR(std::stod(shown["std"]), deviation, 5e-6 * deviation);
    EXPECT_NEAR(std::stod(shown["median"]), median, 5e-6 * median);
    EXPECT_EQ(std::stol(shown["count"]), count);
  }
}

// A band's samples as GDAL reads them from the file.
std::vector<double> ReadBand(const std::string& path, int band, int width, int height) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  if (dataset == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<double> samples(static_cast<std::size_t>(width) * height);
  const CPLErr read = GDALRasterIO(GDALGetRasterBand(dataset, band), GF_Read, 0, 0, width, height, samples.data(),
                                   width, height, GDT_Float64, 0, 0);
  GDALClose(dataset);
  if (read != CE_None) throw std::runtime_error("cannot read " + path);
  return samples;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// For each pixel along a picture's side of `length` pixels (its inset of 2 included), the plane
// sample it shows: the last sample that c x (length - 4) / 2048 + 2 maps to it; -1 for the inset.
std::vector<int> LastSamples(int length) {
  std::vector<int> shown(static_cast<std::size_t>(length), -1);
  for (int c = 0; c < kPlaneSide; ++c) shown[static_cast<std::size_t>(c * (length - 4) / kPlaneSide + 2)] = c;
  return shown;
}

// Longitude and latitude of a place in UTM 33 North, by PROJ through OGR.
class ToLonLat {
 public:
  ToLonLat() : utm_(OSRNewSpatialReference(nullptr)), geographic_(OSRNewSpatialReference(nullptr)) {
    OSRImportFromEPSG(utm_, kUtm33North);
    OSRImportFromEPSG(geographic_, 4326);
    OSRSetAxisMappingStrategy(utm_, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(geographic_, OAMS_TRADITIONAL_GIS_ORDER);
    transform_ = OCTNewCoordinateTransformation(utm_, geographic_);
  }
  ~ToLonLat() {
    OCTDestroyCoordinateTransformation(transform_);
    OSRDestroySpatialReference(utm_);
    OSRDestroySpatialReference(geographic_);
  }
  std::array<double, 2> operator()(double x, double y) const {
    if (!OCTTransform(transform_, 1, &x, &y, nullptr)) throw std::runtime_error("PROJ refused the place");
    return {x, y};
  }

 private:
  OGRSpatialReferenceH utm_, geographic_;
  OGRCoordinateTransformationH transform_ = nullptr;
};

// The scene of the readout: seven UInt16 bands of 600 x 500 pixels of 30 m in UTM 33 North,
// every sample its own value and some of them nodata (0).
constexpr int kSceneWidth = 600, kSceneHeight = 500;
double SceneValue(int b, int x, int y) { return (x + 2 * y) % 89 == 0 ? 0 : 1 + b * 4000 + x * 5 + y; }

// Checks every readout line of a session against GDAL's samples and PROJ's longitude and latitude,
// the plane window followed through the `view` lines; gives how many places it checked.
int CheckReadouts(const std::vector<std::string>& lines, const std::vector<std::vector<double>>& bands,
                  std::array<double, 3> window) {
  const ToLonLat toLonLat;
  int checked = 0, invalid = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::map<std::string, std::string> fields = Fields(line);
    if (line.starts_with("view window=")) {
      const std::vector<std::string> xyz = Split(fields["window"], ',');
      window = {std::stod(xyz[0]), std::stod(xyz[1]), std::stod(xyz[2])};
      continue;
    }
    if (!line.starts_with("pixel plane=")) continue;
    const std::vector<std::string> plane = Split(fields["plane"], ',');
    const int column = std::stoi(plane[0]), row = std::stoi(plane[1]);
    // The plane sample's centre in the band's pixels.
    const double x = window[0] + (column + 0.5) * window[2] / kPlaneSide;
    const double y = window[1] + (row + 0.5) * window[2] / kPlaneSide;
    const int sx = static_cast<int>(std::floor(x)), sy = static_cast<int>(std::floor(y));
    EXPECT_EQ(fields["source"], std::to_string(sx) + "," + std::to_string(sy));
    const std::vector<std::string> map = Split(fields["map"], ',');
    if (map.size() != 2u) { ADD_FAILURE() << "no map place"; continue; }
    const double mapX = 500000 + x * 30, mapY = 4000000 - y * 30;
    EXPECT_NEAR(std::stod(map[0]), mapX, 6e-4);
    EXPECT_NEAR(std::stod(map[1]), mapY, 6e-4);
    const std::vector<std::string> lonLat = Split(fields["lonlat"], ',');
    if (lonLat.size() != 2u) { ADD_FAILURE() << "no longitude, latitude"; continue; }
    const std::array<double, 2> expected = toLonLat(mapX, mapY);
    EXPECT_NEAR(std::stod(lonLat[0]), expected[0], 6e-8);
    EXPECT_NEAR(std::stod(lonLat[1]), expected[1], 6e-8);
    const std::vector<std::string> values = Split(fields["source_values"], ',');
    if (values.size() != bands.size()) { ADD_FAILURE() << "not a value a band"; continue; }
    for (std::size_t b = 0; b < bands.size(); ++b) {
      const double sample = bands[b][static_cast<std::size_t>(sy) * kSceneWidth + sx];
      EXPECT_EQ(values[b], sample == 0 ? "-" : std::to_string(static_cast<long>(sample))) << "band " << b + 1;
      invalid += sample == 0;
    }
    ++checked;
  }
  EXPECT_GT(invalid, 0) << "no nodata sample was met";
  return checked;
}

TEST(SceneReadout, SourcePixelMapPlaceAndValuesAreGdalsAndProjsBeforeAndAfterAZoom) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = kSceneWidth;
  layout.height = kSceneHeight;
  layout.bands = kBandCount;
  layout.type = GDT_UInt16;
  layout.noData = 0;
  layout.value = [](int b, int x, int y) { return SceneValue(b, x, y); };
  const std::string path = folder / "scene.tif";
  WriteRaster(path, layout);
  std::vector<std::vector<double>> bands;
  for (int b = 1; b <= kBandCount; ++b) bands.push_back(ReadBand(path, b, kSceneWidth, kSceneHeight));
  // A grid of moves over the whole view, then zoomed in twice and panned, then back home.
  // The picture's corners (inside its inset of 2 pixels) first.
  std::string grid = "move 2 2\nmove 1001 2\nmove 2 801\nmove 1001 801\nmove 1002 801\nmove 1001 802\nmove 1 400\n";
  for (int y = 0; y < 804; y += 23)
    for (int x = 0; x < 1004; x += 19) grid += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
  const std::string script = grid + "zoom in 300 200\nzoom in 320 220\n" + grid + "pan 90 -40\n" + grid + "home\n" + grid;
  const SessionRun run = RunSession(folder, script, {"--scene", "scene.tif"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  int views = 0;
  for (const std::string& line : lines) views += line.starts_with("view window=");
  EXPECT_EQ(views, 4) << run.out;
  ASSERT_GE(lines.size(), 4u);
  // Each corner pixel shows the last of the samples that map to it.
  const std::vector<int> columns = LastSamples(1004), rows = LastSamples(804);
  const std::array<int, 2> corners[] = {{2, 2}, {1001, 2}, {2, 801}, {1001, 801}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Fields(lines[i])["plane"], std::to_string(columns[corners[i][0]]) + "," + std::to_string(rows[corners[i][1]]))
        << lines[i];
  EXPECT_EQ(columns[1001], kPlaneSide - 1);
  // Just past the picture's last pixel, and in its inset: off the picture.
  for (int i = 4; i < 7; ++i) EXPECT_EQ(lines[i], "pixel");
  // The load's window: the largest square centred in the band.
  EXPECT_GT(CheckReadouts(lines, bands, {50, 0, 500}), 4000);
}

// Level-2 bands read in reflectance and kelvin by the metadata's factors, named with their unit in
// the copied header; a pinned profile gives the same values.
TEST(SceneReadout, Level2ValuesAreScaledByTheMetadatasFactors) {
  TempFolder folder;
  LandsatProduct product;
  product.productId = "LC08_L2SP_190026_20230611_20230614_02_T1";
  product.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7", "ST_B10"};
  RasterLayout layout;
  layout.type = GDT_UInt16;
  for (std::size_t i = 0; i < product.bandSuffixes.size(); ++i) {
    layout.value = [i](int, int x, int y) { return 7000.0 + 100.0 * static_cast<double>(i) + x + 3 * y; };
    WriteRaster(folder / LandsatBandFile(product, product.bandSuffixes[i]), layout);
  }
  const std::string metadata = WriteLandsatMetadata(folder.Path().string(), product);
  std::string text = ReadText(metadata);
  std::string groups = "  GROUP = LEVEL2_SURFACE_REFLECTANCE_PARAMETERS\n";
  for (int b = 1; b <= 7; ++b)
    groups += "    REFLECTANCE_MULT_BAND_" + std::to_string(b) + " = 2.75E-05\n    REFLECTANCE_ADD_BAND_" +
              std::to_string(b) + " = -0.2\n";
  groups += "  END_GROUP = LEVEL2_SURFACE_REFLECTANCE_PARAMETERS\n  GROUP = LEVEL2_SURFACE_TEMPERATURE_PARAMETERS\n"
            "    TEMPERATURE_MULT_BAND_ST_B10 = 0.00341802\n    TEMPERATURE_ADD_BAND_ST_B10 = 149.0\n"
            "  END_GROUP = LEVEL2_SURFACE_TEMPERATURE_PARAMETERS\n";
  text = ReplaceAll(text, "END_GROUP = LANDSAT_METADATA_FILE", groups + "END_GROUP = LANDSAT_METADATA_FILE");
  std::ofstream(metadata) << text;
  const SessionRun run = RunSession(folder, "move 500 400\npin 500 400\ncopy\n", {"--scene", metadata});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u) << run.out;
  std::map<std::string, std::string> pixel = Fields(lines[0]);
  const std::vector<std::string> source = Split(pixel["source"], ',');
  ASSERT_EQ(source.size(), 2u) << lines[0];
  const int x = std::stoi(source[0]), y = std::stoi(source[1]);
  // The planes' bands by default: B2, B3, B4, B5, B6, B10, B7.
  const std::vector<std::size_t> files = {1, 2, 3, 4, 5, 7, 6};
  const std::vector<std::string> values = Split(pixel["source_values"], ',');
  ASSERT_EQ(values.size(), files.size()) << lines[0];
  for (std::size_t k = 0; k < files.size(); ++k) {
    const double dn = 7000.0 + 100.0 * static_cast<double>(files[k]) + x + 3 * y;
    const double expected = files[k] == 7 ? dn * 0.00341802 + 149.0 : dn * 2.75e-05 - 0.2;
    EXPECT_NEAR(std::stod(values[k]), expected, 5e-6 * std::abs(expected)) << "plane " << k + 1;
  }
  EXPECT_EQ(Fields(lines[1])["source_values"], pixel["source_values"]);
  // The copy holds the dock's band rows: each band's DN as the file holds it and its value in
  // reflectance or kelvin.
  const std::string dn2 = std::to_string(7000 + 100 + x + 3 * y), dn10 = std::to_string(7000 + 700 + x + 3 * y);
  EXPECT_NE(lines[2].find("\\tB2\\t0.483\\t" + dn2 + "\\t" + values[0] + " reflectance\\t"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("\\tB10\\t10.895\\t" + dn10 + "\\t" + values[5] + " K\\t"), std::string::npos) << lines[2];
}

// The text of a printed `copy "TEXT"` line, its escapes undone.
std::string CopiedText(const std::string& line) {
  const std::string start = "copy \"";
  const std::string quoted = line.substr(start.size(), line.size() - start.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      text += quoted[i];
      continue;
    }
    const char escaped = quoted[++i];
    text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped;  // \" and \\ stand for themselves
  }
  return text;
}

std::vector<std::string> CopiedTexts(const SessionRun& run) {
  std::vector<std::string> texts;
  for (const std::string& line : run.OutLines())
    if (line.starts_with("copy \"")) texts.push_back(CopiedText(line));
  return texts;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A Byte scene of 1,024 x 1,024 pixels of 30 m in UTM 33 North, taken as it is (each plane's grey
// is its DN), enlarged onto the planes (a source pixel to 2 x 2 samples); band 3 is nodata (0)
// along source column 510.
void WriteByteScene(const std::string& path) {
  RasterLayout layout;
  layout.width = layout.height = 1024;
  layout.bands = kBandCount;
  layout.noData = 0;
  layout.value = [](int b, int x, int y) { return b == 3 && x == 510 ? 0.0 : (x * 3 + y * 7 + b * 31) % 250 + 1.0; };
  WriteRaster(path, layout);
}

std::string LonLatText(double x, double y) {
  const std::array<double, 2> lonLat = ToLonLat()(x, y);
  char text[64];
  std::snprintf(text, sizeof text, "%.7f, %.7f", lonLat[0], lonLat[1]);
  return text;
}

// Edit > Copy copies the pixel information's tables whole: for a known place and pin its text is
// written out here cell for cell ("-" for each value not known: no wavelength, no physical value,
// no radiance, nodata), the longitude and latitude by PROJ. A copy again is the same text, and a
// copy after a move holds the new place alone, each table's heads once; over a histogram the
// figures, a line of heads and a line of values, the same each time.
TEST(CopiedText, IsTheWholeTablesOfAKnownPlaceAndTheSameEachTime) {
  TempFolder folder;
  WriteByteScene(folder / "scene.tif");
  const SessionRun run = RunSession(folder,
                                    "move 500 300\npin 200 600\ncopy\ncopy\nmove 700 100\ncopy\n"
                                    "command \"Hist > Show Pic 1 Histogram\"\nmove 500 400\ncopy\ncopy\n",
                                    {"--scene", "scene.tif"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> copies = CopiedTexts(run);
  ASSERT_EQ(copies.size(), 5u) << run.out;
  // The pointer over plane sample 1021, 765 (source pixel 510, 382, where band 3 is nodata), the pin
  // over plane sample 407, 1533 (source pixel 203, 766); the map places are the samples' centres.
  const std::string heads = "plane\tband\tcentre (\xC2\xB5m)\tsource value\tphysical value\t"
                            "radiance (W/(m\xC2\xB2 sr \xC2\xB5m))\tgrey\n";
  const std::string pinTable = "pin 1: 506112.5, 3976997.5\n" + heads +
                               "1\tband 1\t-\t3\t-\t-\t3\n"
                               "2\tband 2\t-\t34\t-\t-\t34\n"
                               "3\tband 3\t-\t65\t-\t-\t65\n"
                               "4\tband 4\t-\t96\t-\t-\t96\n"
                               "5\tband 5\t-\t127\t-\t-\t127\n"
                               "6\tband 6\t-\t158\t-\t-\t158\n"
                               "7\tband 7\t-\t189\t-\t-\t189\n";
  const std::string expected = "\tpointer\tpin 1: 506112.5, 3976997.5\n"
                               "plane sample\t1021, 765\t407, 1533\n"
                               "source pixel\t510, 382\t203, 766\n"
                               "map place\t515322.500, 3988517.500\t506112.500, 3976997.500\n"
                               "lon/lat\t" + LonLatText(515322.5, 3988517.5) + "\t" + LonLatText(506112.5, 3976997.5) + "\n"
                               "pointer\n" + heads +
                               "1\tband 1\t-\t236\t-\t-\t236\n"
                               "2\tband 2\t-\t17\t-\t-\t17\n"
                               "3\tband 3\t-\t-\t-\t-\t0\n"
                               "4\tband 4\t-\t79\t-\t-\t79\n"
                               "5\tband 5\t-\t110\t-\t-\t110\n"
                               "6\tband 6\t-\t141\t-\t-\t141\n"
                               "7\tband 7\t-\t172\t-\t-\t172\n" +
                               pinTable;
  EXPECT_EQ(copies[0], expected);
  EXPECT_EQ(copies[1], copies[0]) << "a copy again is the same text";
  // After a move to plane sample 1431, 253 (source pixel 715, 126): the new place's tables alone.
  const std::string& moved = copies[2];
  EXPECT_TRUE(moved.starts_with("\tpointer\tpin 1: 506112.5, 3976997.5\nplane sample\t1431, 253\t407, 1533\n"
                                "source pixel\t715, 126\t203, 766\nmap place\t521472.500, 3996197.500\t"))
      << moved;
  EXPECT_NE(moved.find("pointer\n" + heads + "1\tband 1\t-\t59\t-\t-\t59\n2\tband 2\t-\t90\t-\t-\t90\n"), std::string::npos)
      << moved;
  EXPECT_TRUE(moved.ends_with(pinTable)) << moved;
  EXPECT_EQ(Occurrences(moved, heads), 2u) << moved;
  EXPECT_EQ(Occurrences(moved, "\tpointer\t"), 1u) << moved;
  EXPECT_EQ(Occurrences(moved, "\n"), Occurrences(expected, "\n")) << moved;
  EXPECT_EQ(moved.find("1021, 765"), std::string::npos) << moved;
  // Over the histogram.
  EXPECT_TRUE(copies[3].starts_with("histogram\tband\tminimum\tmaximum\tmean\tstandard deviation\tmedian\t")) << copies[3];
  EXPECT_EQ(Occurrences(copies[3], "\n"), 2u) << copies[3];
  EXPECT_TRUE(copies[3].ends_with("\n")) << copies[3];
  EXPECT_NE(copies[3].find("\nband 1\t1\t"), std::string::npos) << copies[3];
  EXPECT_EQ(copies[4], copies[3]) << "a copy again is the same text";
}

// At most five pins: a sixth takes the place of the oldest, and the lowest number free (the
// oldest's, and so its colour); the numbers of the others stay.
TEST(ProfilePins, ASixthTakesThePlaceAndTheNumberOfTheOldest) {
  TempFolder folder;
  WriteByteScene(folder / "scene.tif");
  std::string script;
  for (int x = 100; x <= 600; x += 100) script += "pin " + std::to_string(x) + " 100\n";
  script += "copy\nunpin 2\nunpin 1\nunpin 6\nunpin all\n";
  const SessionRun run = RunSession(folder, script, {"--scene", "scene.tif"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> pinned;
  for (const std::string& line : run.OutLines())
    if (line.starts_with("profile ")) pinned.push_back(Fields(line)["pinned"]);
  EXPECT_EQ(pinned, (std::vector<std::string>{"1", "2", "3", "4", "5", "5", "4", "3", "3", "0"})) << run.out;
  // The copy gives the newest pin, number 1, at the sixth place's map place.
  const std::vector<int> columns = LastSamples(1004), rows = LastSamples(804);
  char name[96];
  std::snprintf(name, sizeof name, "pin 1: %.1f, %.1f", 500000 + (columns[600] + 0.5) / 2 * 30,
                4000000 - (rows[100] + 0.5) / 2 * 30);
  const std::vector<std::string> copies = CopiedTexts(run);
  ASSERT_EQ(copies.size(), 1u) << run.out;
  EXPECT_TRUE(copies[0].starts_with(std::string("\t") + name + "\n")) << copies[0];
  EXPECT_NE(copies[0].find(std::string("\n") + name + "\nplane\t"), std::string::npos) << copies[0];
}

// A band whose file carries GDAL's scale and offset (and no product metadata): the readout's
// source value is DN x scale + offset to six significant figures, never rounded to a whole
// number; the copy gives the DN as the file holds it and that value as the physical value, in the
// file's unit ("value" where it names none). A band without them gives its DN: a whole number for
// an integer type, six significant figures for a floating-point one.
struct ScaledCase {
  const char* name;
  GDALDataType type;
  std::optional<double> scale, offset;
  const char* unit;  // the file's unit; empty for none
  double (*dn)(int x, int y);
};

void PrintTo(const ScaledCase& test, std::ostream* out) { *out << test.name; }

const ScaledCase kScaledCases[] = {
    {"UInt16ScaledToReflectance", GDT_UInt16, 0.0001, std::nullopt, "", [](int x, int y) { return 10000.0 + 37 * x + 11 * y; }},
    {"Int16ScaledAndOffsetInKelvin", GDT_Int16, 0.01, 200.0, "K", [](int x, int y) { return -3000.0 + 13 * x + 29 * y; }},
    {"UInt16WithAnOffsetAlone", GDT_UInt16, std::nullopt, 0.5, "", [](int x, int y) { return 300.0 + 7 * x + 5 * y; }},
    {"UInt16AsItIs", GDT_UInt16, std::nullopt, std::nullopt, "", [](int x, int y) { return 300.0 + 7 * x + 5 * y; }},
    {"Float32AsItIs", GDT_Float32, std::nullopt, std::nullopt, "", [](int x, int y) { return x / 8.0 + y / 3.0 + 0.1; }},
};

class ScaledSourceValues : public ::testing::TestWithParam<ScaledCase> {};

std::string Printed(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST_P(ScaledSourceValues, AreTheFilesOwnRuleToSixFigures) {
  const ScaledCase& test = GetParam();
  constexpr int kSide = 200;
  TempFolder folder;
  RasterLayout layout;
  layout.width = layout.height = kSide;
  layout.type = test.type;
  layout.value = [&](int, int x, int y) { return test.dn(x, y); };
  const std::string path = folder / "scaled.tif";
  WriteRaster(path, layout);
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_Update);
  ASSERT_NE(dataset, nullptr);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  if (test.scale) GDALSetRasterScale(band, *test.scale);
  if (test.offset) GDALSetRasterOffset(band, *test.offset);
  if (*test.unit != '\0') GDALSetRasterUnitType(band, test.unit);
  GDALClose(dataset);
  ASSERT_FALSE(std::filesystem::exists(path + ".aux.xml")) << "the file itself carries them";
  const std::vector<double> dn = ReadBand(path, 1, kSide, kSide);
  const SessionRun run = RunSession(folder, "move 100 100\nmove 333 555\nmove 900 700\nmove 500 400\ncopy\n",
                                    {"--scene", "scaled.tif"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 5u) << run.out;
  const bool scaled = test.scale || test.offset;
  const bool integral = test.type != GDT_Float32;
  std::string dnText, valueText;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(lines[i]);
    std::map<std::string, std::string> fields = Fields(lines[i]);
    const std::vector<std::string> source = Split(fields["source"], ',');
    ASSERT_EQ(source.size(), 2u);
    const double sample = dn[static_cast<std::size_t>(std::stoi(source[1])) * kSide + std::stoi(source[0])];
    dnText = Printed(integral ? "%.0f" : "%.6g", sample);
    valueText = scaled ? Printed("%.6g", sample * test.scale.value_or(1) + test.offset.value_or(0)) : dnText;
    EXPECT_EQ(fields["source_values"], valueText);
  }
  if (scaled) {
    EXPECT_NE(valueText.find('.'), std::string::npos) << "the last place's value is no whole number";
  }
  // The copy's row of the band: its DN and its physical value.
  const std::vector<std::string> copies = CopiedTexts(run);
  ASSERT_EQ(copies.size(), 1u);
  const std::size_t row = copies[0].find("\n1\tband 1\t");
  ASSERT_NE(row, std::string::npos) << copies[0];
  const std::vector<std::string> cells = Split(copies[0].substr(row + 1, copies[0].find('\n', row + 1) - row - 1), '\t');
  ASSERT_EQ(cells.size(), 7u) << copies[0];
  EXPECT_EQ(cells[3], dnText);
  EXPECT_EQ(cells[4], scaled ? valueText + " " + (*test.unit != '\0' ? test.unit : "value") : "-");
}

INSTANTIATE_TEST_SUITE_P(SceneReadout, ScaledSourceValues, ::testing::ValuesIn(kScaledCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string DumpPlanes(const std::string& prefix) {
  std::string script;
  for (int k = 1; k <= kBandCount; ++k) script += "dump band " + std::to_string(k) + " " + prefix + std::to_string(k) + ".raw\n";
  return script;
}

// A zoom's and a pan's planes are those of a load of their window: a Byte scene's as they are, a
// 16-bit scene's once restretched to the window's own percentiles; back home, the load's planes
// (a 16-bit scene's through the load's stretch kept across the steps).
TEST(SceneZoomSession, PlanesAreThoseOfALoadOfTheWindow) {
  for (const GDALDataType type : {GDT_Byte, GDT_UInt16}) {
    SCOPED_TRACE(GDALGetDataTypeName(type));
    TempFolder folder;
    RasterLayout layout;
    layout.width = 900;
    layout.height = 700;
    layout.bands = kBandCount;
    layout.type = type;
    layout.value = [type](int b, int x, int y) {
      const int v = (x * 7 + y * 3 + b * 11) ^ (x * y);
      return static_cast<double>(type == GDT_Byte ? v % 256 : v % 30000);
    };
    WriteRaster(folder / "scene.tif", layout);
    const std::string restretch = type == GDT_Byte ? "" : "restretch\n";
    const std::string steps = "zoom in 200 300\nzoom in 700 500\npan 130 -70\n";
    const SessionRun run = RunSession(folder, DumpPlanes("load") + steps + "home\nzoom out 500 400\n" + DumpPlanes("home") + steps +
                                                  DumpPlanes("kept") + restretch + DumpPlanes("zoom"),
                                      {"--scene", "scene.tif"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The third view line is the pan's; the same steps from home give the same windows.
    std::vector<std::string> views;
    for (const std::string& line : run.OutLines())
      if (line.starts_with("view window=")) views.push_back(Fields(line)["window"]);
    // A zoom out of the whole scene reads nothing and prints nothing.
    ASSERT_EQ(views.size(), type == GDT_Byte ? 7u : 8u) << run.out;
    EXPECT_EQ(views[6], views[2]);
    const SessionRun loaded = RunSession(folder, DumpPlanes("window"), {"--scene", "scene.tif", "--scene-window", views[2]});
    ASSERT_EQ(loaded.exitStatus, 0) << loaded.err;
    for (int k = 1; k <= kBandCount; ++k) {
      const std::string n = std::to_string(k) + ".raw";
      EXPECT_TRUE(ReadFile(folder / ("zoom" + n)) == ReadFile(folder / ("window" + n))) << "plane " << k << " at " << views[2];
      EXPECT_TRUE(ReadFile(folder / ("home" + n)) == ReadFile(folder / ("load" + n))) << "plane " << k;
    }
    if (type == GDT_Byte) continue;
    // Before the restretch, the pan's window through the load's percentiles (of its window, the
    // largest centred square).
    const std::vector<std::string> xyz = Split(views[2], ',');
    for (int k = 1; k <= kBandCount; ++k) {
      const std::optional<std::array<double, 2>> range =
          PlainRange(TranslatedWindow(folder / "scene.tif", k, 100, 0, 700, "nearest", GDT_UInt16), {});
      ASSERT_TRUE(range.has_value());
      const std::vector<std::uint8_t> expected = PlainStretchBetween(
          TranslatedWindow(folder / "scene.tif", k, std::stoi(xyz[0]), std::stoi(xyz[1]), std::stoi(xyz[2]), "nearest",
                           GDT_UInt16),
          {}, (*range)[0], (*range)[1]);
      EXPECT_TRUE(ReadFile(folder / ("kept" + std::to_string(k) + ".raw")) == expected) << "plane " << k;
    }
  }
}

// Keep Aspect Ratio redraws the picture at once as the plane square centred in the view, with the
// background around it, for a band and for the result; turned off, the picture is the one it was.
TEST(KeepAspectSession, PictureIsTheCentredSquareAndOffIsThePictureItWas) {
  TempFolder folder;
  std::vector<std::string> bandFiles;
  for (int k = 1; k <= kBandCount; ++k) {
    std::vector<std::uint8_t> band(kPlaneSamples);
    for (int r = 0; r < kPlaneSide; ++r)
      for (int c = 0; c < kPlaneSide; ++c)
        band[static_cast<std::size_t>(r) * kPlaneSide + c] = static_cast<std::uint8_t>((r * 3 + c * 5 + k) % 256);
    bandFiles.push_back(folder / ("band" + std::to_string(k) + ".raw"));
    WriteFile(bandFiles.back(), band);
  }
  const std::vector<std::uint8_t> plane = ReadFile(bandFiles[0]);
  for (const std::string& show : {std::string("command \"Disp B/W > Show Pic no1\"\n"),
                                  std::string("band 1\ncommand \"Image Processing > Invert > Histogram\"\n"
                                              "command \"Image Processing > Invert > Display Inverted Picture\"\n")}) {
    SCOPED_TRACE(show);
    const SessionRun run = RunSession(folder, FileOpenScript(bandFiles) + show +
                                                  "screenshot off.ppm\naspect on\nscreenshot on.ppm\naspect off\n"
                                                  "screenshot again.ppm\ndump result result.raw\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const bool result = show.find("Invert") != std::string::npos;
    const std::vector<std::uint8_t> shownPlane = result ? ReadFile(folder / "result.raw") : plane;
    ASSERT_EQ(shownPlane.size(), kPlaneSamples);
    const Picture off = ReadPpm(folder / "off.ppm"), on = ReadPpm(folder / "on.ppm");
    EXPECT_TRUE(ReadPpm(folder / "again.ppm").pixels == off.pixels);
    ASSERT_EQ(on.width, off.width);
    ASSERT_EQ(on.height, off.height);
    // The colour of each grey value, as the picture that fills the view shows it.
    const std::vector<int> columns = LastSamples(off.width), rows = LastSamples(off.height);
    std::map<int, std::uint32_t> colour;
    for (int y = 0; y < off.height; ++y)
      for (int x = 0; x < off.width; ++x)
        if (columns[x] >= 0 && rows[y] >= 0)
          colour[shownPlane[static_cast<std::size_t>(rows[y]) * kPlaneSide + columns[x]]] = off.At(x, y);
    ASSERT_GE(colour.size(), 2u);
    const std::uint32_t background = off.At(0, 0);
    const int side = std::min(on.width, on.height), left = (on.width - side) / 2, top = (on.height - side) / 2;
    const std::vector<int> across = LastSamples(side);
    int differing = 0;
    for (int y = 0; y < on.height; ++y)
      for (int x = 0; x < on.width; ++x) {
        const bool inside = x >= left && x < left + side && y >= top && y < top + side;
        const int c = inside ? across[x - left] : -1, r = inside ? across[y - top] : -1;
        const std::uint32_t expected =
            c >= 0 && r >= 0 ? colour[shownPlane[static_cast<std::size_t>(r) * kPlaneSide + c]] : background;
        differing += on.At(x, y) != expected;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(on.pixels == off.pixels);
  }
}

// Over a stretched scene band's histogram, the source range said for each grey value, greys 1 and
// 255 included, is the one the stretch rule gives it: v maps to the nearest whole number to
// (v - LOW) x 254 / (HIGH - LOW) + 1, halves up, kept within 1..255, LOW and HIGH the nearest-rank
// percentiles 0.1 and 99.9 of the resampled plane. Each end is found here by bisection on that rule
// itself; grey 1 takes every value below its upper end, grey 255 every value from its lower end.
// Each range holds every resampled source sample that the plane shows in its grey, as GDAL
// resamples them.
TEST(HistogramSourceRange, IsTheStretchRulesForEveryGreyTheEndsIncluded) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = 700, layout.height = 700;
  layout.type = GDT_UInt16;
  layout.value = [](int, int x, int y) { return static_cast<double>((x * 37 + y * 11) % 20000 + 500); };
  WriteRaster(folder / "scene.tif", layout);
  // Every pixel across the plot: each grey value lies under three or four of them.
  std::string script = "scene scene.tif\ncommand \"Hist > Show Pic 1 Histogram\"\n";
  for (int x = 20; x <= 984; ++x) script += "move " + std::to_string(x) + " 400\n";
  const SessionRun run = RunSession(folder, script + "dump band 1 plane.raw\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::uint8_t> plane = ReadFile(folder / "plane.raw");
  const std::vector<double> samples = TranslatedWindow(folder / "scene.tif", 1, 0, 0, 700, "nearest", GDT_UInt16);
  ASSERT_EQ(plane.size(), samples.size());
  const std::optional<std::array<double, 2>> range = PlainRange(samples, {});
  ASSERT_TRUE(range.has_value());
  const double low = (*range)[0], high = (*range)[1];
  ASSERT_LT(low, high);
  const auto greyOf = [&](double v) { return static_cast<int>(PlainStretchBetween({v}, {}, low, high)[0]); };
  // lowest[g]: the least value the rule maps to grey g or above (g = 2..255).
  std::array<double, 256> lowest{};
  for (int g = 2; g <= 255; ++g) {
    double below = low - (high - low), above = high + (high - low);
    ASSERT_LT(greyOf(below), g);
    ASSERT_GE(greyOf(above), g);
    for (int step = 0; step < 200; ++step) {
      const double middle = below + (above - below) / 2;
      if (middle == below || middle == above) break;
      (greyOf(middle) >= g ? above : below) = middle;
    }
    lowest[g] = above;
  }
  // The least and greatest sample that the plane shows in each grey.
  std::array<double, 256> least, greatest;
  least.fill(1e300), greatest.fill(-1e300);
  for (std::size_t i = 0; i < plane.size(); ++i) {
    least[plane[i]] = std::min(least[plane[i]], samples[i]);
    greatest[plane[i]] = std::max(greatest[plane[i]], samples[i]);
  }
  // Printed to six significant figures.
  const auto near = [](double printed, double expected) { return std::abs(printed - expected) <= 5e-6 * std::abs(expected); };
  std::set<int> checked;
  for (const std::string& line : run.OutLines()) {
    std::map<std::string, std::string> fields = Fields(line);
    if (!fields.contains("grey")) continue;
    const int grey = std::stoi(fields["grey"]);
    if (grey == 0) continue;
    SCOPED_TRACE(line);
    ASSERT_TRUE(fields.contains("source"));
    const std::string& source = fields["source"];
    std::optional<double> from, to;  // the range's ends; none for an open end
    if (grey == 1) {
      ASSERT_TRUE(source.starts_with("...")) << "grey 1 takes every value below its end";
      to = std::stod(source.substr(3));
    } else if (grey == 255) {
      ASSERT_TRUE(source.ends_with("...")) << "grey 255 takes every value from its start";
      from = std::stod(source.substr(0, source.size() - 3));
    } else {
      const std::size_t dots = source.find("..");
      ASSERT_NE(dots, std::string::npos);
      from = std::stod(source.substr(0, dots));
      to = std::stod(source.substr(dots + 2));
    }
    if (from) {
      EXPECT_TRUE(near(*from, lowest[grey])) << "starts at " << *from << ", the rule's " << lowest[grey];
    }
    if (to) {
      EXPECT_TRUE(near(*to, lowest[grey + 1])) << "ends at " << *to << ", the rule's " << lowest[grey + 1];
    }
    ASSERT_LE(least[grey], greatest[grey]) << "no sample shows in grey " << grey;
    if (from) {
      EXPECT_GE(least[grey], *from * (1 - 1e-5)) << "sample " << least[grey] << " shows as grey " << grey;
    }
    if (to) {
      EXPECT_LE(greatest[grey], *to * (1 + 1e-5)) << "sample " << greatest[grey] << " shows as grey " << grey;
    }
    checked.insert(grey);
  }
  EXPECT_EQ(checked.size(), 255u) << "greys 1 to 255 each said";
  EXPECT_TRUE(checked.contains(1) && checked.contains(255));
}

// A stretched scene band's histogram figures leave out its fill and nodata (grey 0, where the
// stretch puts them and nothing else) and say how many; a Byte band taken as it is counts its 0s.
TEST(HistogramFiguresSession, StretchedSceneBandLeavesOutItsFill) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = 700, layout.height = 700;
  layout.type = GDT_UInt16;
  layout.noData = 9;
  layout.value = [](int, int x, int y) { return x < 150 ? 9.0 : y < 90 ? 0.0 : static_cast<double>((x * 37 + y * 11) % 2000 + 500); };
  WriteRaster(folder / "scene.tif", layout);
  layout.type = GDT_Byte;
  layout.noData.reset();
  layout.value = [](int, int x, int y) { return x < 150 ? 0.0 : static_cast<double>((x + 3 * y) % 200 + 20); };
  WriteRaster(folder / "byte.tif", layout);
  for (const bool stretched : {true, false}) {
    SCOPED_TRACE(stretched ? "stretched" : "as it is");
    const std::string scene = stretched ? "scene.tif" : "byte.tif";
    const SessionRun run = RunSession(folder, "scene " + scene + "\ncommand \"Hist > Show Pic 1 Histogram\"\nmove 500 400\n"
                                                                 "dump band 1 plane.raw\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::uint8_t> plane = ReadFile(folder / "plane.raw");
    ASSERT_EQ(plane.size(), kPlaneSamples);
    std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty());
    std::map<std::string, std::string> figures = Fields(lines.back());
    long zeros = 0, minimum = 256, count = 0;
    double sum = 0;
    for (std::uint8_t v : plane) {
      zeros += v == 0;
      if (v == 0 && stretched) continue;
      minimum = std::min<long>(minimum, v);
      sum += v;
      ++count;
    }
    ASSERT_GT(zeros, 100000) << "the plane must hold fill";
    EXPECT_EQ(std::stol(figures["minimum"]), minimum) << lines.back();
    EXPECT_NEAR(std::stod(figures["mean"]), sum / static_cast<double>(count), 5e-6 * sum / static_cast<double>(count));
    if (stretched) {
      EXPECT_EQ(minimum, 1);
      EXPECT_EQ(figures["left_out"], std::to_string(zeros)) << lines.back();
    } else {
      EXPECT_EQ(minimum, 0);
      EXPECT_FALSE(figures.contains("left_out")) << lines.back();
    }
  }
}

}  // namespace
}  // namespace zandrel::testing
