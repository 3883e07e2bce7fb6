// Landsat metadata. The text form holds `KEY = VALUE` lines inside GROUP ... END_GROUP blocks,
// values of text in double quotes; the JSON form holds the same keys in nested objects. Only
// the keys below are read, wherever they stand: SPACECRAFT_ID, SENSOR_ID and every
// FILE_NAME_BAND_<SUFFIX>, whose suffix names the band ("6_VCID_1" is band B6_VCID_1, and the
// surface temperature band "ST_B10" of Level-2 products is B10).
#include "scene/landsat_metadata.h"

#include <cpl_json.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zandrel {
namespace {

constexpr std::string_view kBandFileKey = "FILE_NAME_BAND_";
constexpr std::string_view kSurfaceTemperaturePrefix = "ST_";
// Metadata files are a few tens of kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestMetadata = 16 << 20;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Dropping '\r' as well lets files with CRLF line ends read like the others. Text that is all
// blanks gives an empty string.
std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// What follows "ST_" already starts with its B, so none is added. Both "10" and "ST_B10" give
// "B10", and Take then keeps whichever came first.
std::string BandName(std::string_view suffix) {
  if (suffix.starts_with(kSurfaceTemperaturePrefix)) return std::string(suffix.substr(kSurfaceTemperaturePrefix.size()));
  return "B" + std::string(suffix);
}

// Gathers the key and value pairs of either reader into the caller's LandsatMetadata, which it
// holds by reference and which must outlive it. Keys it does not know are dropped, so the readers
// can pass on whatever they find.
class MetadataBuilder {
 public:
  MetadataBuilder(const std::string& path, LandsatMetadata& metadata)
      : folder_(std::filesystem::path(path).parent_path()), metadata_(metadata) {}

  void Take(std::string_view key, const std::string& value) {
    // A repeated spacecraft or sensor key overwrites the earlier value, unlike a repeated band.
    if (key == "SPACECRAFT_ID") {
      metadata_.spacecraft = value;
    } else if (key == "SENSOR_ID") {
      metadata_.sensor = value;
    } else if (key.starts_with(kBandFileKey) && key.size() > kBandFileKey.size() && !value.empty()) {
      const std::string name = BandName(key.substr(kBandFileKey.size()));
      // A product lists each band once; a repeated name keeps its first file.
      for (const LandsatBandFile& band : metadata_.bands)
        if (band.name == name) return;
      // The metadata gives bare file names: "x_B4.TIF" named in /data/x_MTL.txt becomes
      // /data/x_B4.TIF.
      metadata_.bands.push_back({name, (folder_ / value).string()});
    }
  }

 private:
  std::filesystem::path folder_;
  LandsatMetadata& metadata_;
};

// Blocks are not tracked: a "GROUP = ..." line reaches Take as the key GROUP and is ignored there,
// and a line without '=' is skipped.
void ReadText(const std::string& text, MetadataBuilder& builder) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The first '=' splits the line, so a value may itself contain one.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trim(std::string_view(line).substr(0, equals));
    std::string value = Trim(std::string_view(line).substr(equals + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    builder.Take(key, value);
  }
}

// Goes down into nested objects as it meets them, so bands keep the document's order. Numbers,
// arrays and other types are passed over.
void ReadJsonObject(const CPLJSONObject& object, MetadataBuilder& builder) {
  for (const CPLJSONObject& child : object.GetChildren()) {
    if (child.GetType() == CPLJSONObject::Type::Object) ReadJsonObject(child, builder);
    else if (child.GetType() == CPLJSONObject::Type::String) builder.Take(child.GetName(), child.ToString());
  }
}

bool ReadFileText(const std::string& path, std::string& text, std::string& error) {
  std::error_code status;
  // Tested before opening, since opening a named pipe for reading could wait for a writer.
  if (!std::filesystem::is_regular_file(path, status)) {
    error = std::filesystem::exists(path, status) ? "it is not a regular file" : std::strerror(ENOENT);
    return false;
  }
  // A failed size query returns the largest uintmax_t, so it is refused here too.
  if (std::filesystem::file_size(path, status) > kLargestMetadata) {
    error = "it is far too large for a Landsat metadata file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  // Tests the input stream and not contents: an empty file sets only the failbit of contents,
  // passes as empty text and is refused later for naming no band.
  if (!in) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  text = contents.str();
  return true;
}

}  // namespace

bool IsLandsatMetadataName(const std::string& path) {
  const std::string name = Lower(std::filesystem::path(path).filename().string());
  return name.ends_with("_mtl.txt") || name.ends_with("_mtl.json");
}

bool ReadLandsatMetadata(const std::string& path, LandsatMetadata& metadata, std::string& error) {
  std::string text;
  if (!ReadFileText(path, text, error)) return false;
  // Take appends bands, so what an earlier read left must go first. A file that could not be read
  // has already returned, with the caller's metadata untouched.
  metadata = {};
  MetadataBuilder builder(path, metadata);
  // Only the ending picks the parser; any other name is read as the text form.
  if (Lower(path).ends_with(".json")) {
    CPLJSONDocument document;
    if (!document.LoadMemory(text)) {
      error = "it is not valid JSON";
      return false;
    }
    ReadJsonObject(document.GetRoot(), builder);
  } else {
    ReadText(text, builder);
  }
  if (metadata.bands.empty()) {
    error = "it names no band file (no FILE_NAME_BAND_ entry)";
    return false;
  }
  return true;
}

// The sensor must match exactly. Apart from MSS, the choice is fixed and is not checked against
// the bands that the metadata lists. For an unknown sensor, bands stays as the caller passed it.
bool DefaultLandsatBands(const LandsatMetadata& metadata, std::vector<std::string>& bands, std::string& error) {
  const std::string& sensor = metadata.sensor;
  if (sensor == "OLI_TIRS" || sensor == "OLI" || sensor == "TIRS") {
    bands = {"B2", "B3", "B4", "B5", "B6", "B10", "B7"};
  } else if (sensor == "ETM") {
    bands = {"B1", "B2", "B3", "B4", "B5", "B6_VCID_1", "B7"};
  } else if (sensor == "TM") {
    bands = {"B1", "B2", "B3", "B4", "B5", "B6", "B7"};
  } else if (sensor == "MSS") {
    bands.clear();
    // MSS names come from the listing, in its order: B4, B5, B6, B7 give those four and then three
    // "0" entries, and a listing of two bands gives five.
    for (std::size_t i = 0; i < 4 && i < metadata.bands.size(); ++i) bands.push_back(metadata.bands[i].name);
    bands.resize(7, "0");
  } else {
    error = "it names the sensor \"" + sensor + "\", which has no default choice of bands: choose seven";
    return false;
  }
  return true;
}

}  // namespace zandrel
