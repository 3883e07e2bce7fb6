// Landsat metadata. The text form holds `KEY = VALUE` lines inside GROUP = NAME ... END_GROUP
// blocks, values of text in double quotes; the JSON form holds the same keys in objects named
// after the groups. Read: SPACECRAFT_ID, SENSOR_ID and every FILE_NAME_BAND_<SUFFIX>, whose suffix
// names the band ("6_VCID_1" is band B6_VCID_1; the Level-2 surface temperature band "ST_B10" is
// B10), and the Level-2 scale factors REFLECTANCE_MULT/ADD_BAND_<N> and TEMPERATURE_MULT/ADD_BAND_ST_B<N>
// of the groups LEVEL2_SURFACE_REFLECTANCE_PARAMETERS and LEVEL2_SURFACE_TEMPERATURE_PARAMETERS;
// from every other group, the Level-1 factors RADIANCE_MULT/ADD_BAND_<N>, REFLECTANCE_MULT/ADD_BAND_<N>
// and K1/K2_CONSTANT_BAND_<N> (LEVEL1_RADIOMETRIC_RESCALING and LEVEL1_THERMAL_CONSTANTS of
// Collection 2, RADIOMETRIC_RESCALING and the thermal constants' groups of Collection 1), and
// SUN_ELEVATION; the quality band's file from FILE_NAME_QUALITY_L1_PIXEL (Collection 2) or
// FILE_NAME_BAND_QUALITY (Collection 1). Reading takes time linear in the file's length.
#include "scene/gdal/landsat_metadata.h"

#include <cpl_json.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "platform/control_characters.h"
#include "platform/letter_case.h"
#include "scene/gdal/regular_file.h"

namespace zandrel::gdal {
namespace {

constexpr std::string_view kBandFileKey = "FILE_NAME_BAND_";
constexpr std::string_view kSurfaceTemperaturePrefix = "ST_";
constexpr std::string_view kReflectanceGroup = "LEVEL2_SURFACE_REFLECTANCE_PARAMETERS";
constexpr std::string_view kTemperatureGroup = "LEVEL2_SURFACE_TEMPERATURE_PARAMETERS";
constexpr std::string_view kReflectanceMultiply = "REFLECTANCE_MULT_BAND_";
constexpr std::string_view kReflectanceAdd = "REFLECTANCE_ADD_BAND_";
constexpr std::string_view kTemperatureMultiply = "TEMPERATURE_MULT_BAND_";
constexpr std::string_view kTemperatureAdd = "TEMPERATURE_ADD_BAND_";
constexpr std::string_view kLevel2GroupPrefix = "LEVEL2_";
constexpr std::string_view kRadianceMultiply = "RADIANCE_MULT_BAND_";
constexpr std::string_view kRadianceAdd = "RADIANCE_ADD_BAND_";
constexpr std::string_view kThermalK1 = "K1_CONSTANT_BAND_";
constexpr std::string_view kThermalK2 = "K2_CONSTANT_BAND_";
constexpr std::string_view kQaPixelKey = "FILE_NAME_QUALITY_L1_PIXEL";
constexpr std::string_view kBqaKey = "FILE_NAME_BAND_QUALITY";
// Metadata files are a few tens of kilobytes; anything far larger is not one.
constexpr std::size_t kLargestMetadata = 16 << 20;

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::string BandName(std::string_view suffix) {
  if (suffix.starts_with(kSurfaceTemperaturePrefix)) return std::string(suffix.substr(kSurfaceTemperaturePrefix.size()));
  return "B" + std::string(suffix);
}

std::optional<double> Number(const std::string& text) {
  double value = 0;
  const char* last = text.data() + text.size();
  const auto [end, status] = std::from_chars(text.data(), last, value);
  if (text.empty() || status != std::errc() || end != last) return std::nullopt;
  return value;
}

// A band file must be one of the metadata's own folder, named plainly.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && !HasControlCharacters(name);
}

class MetadataBuilder {
 public:
  MetadataBuilder(const std::string& path, LandsatMetadata& metadata)
      : folder_(std::filesystem::path(path).parent_path()), metadata_(metadata) {}

  void Take(std::string_view group, std::string_view key, const std::string& value) {
    if (key == kQaPixelKey || key == kBqaKey) TakeQuality(key, value);
    if (key == "SPACECRAFT_ID") {
      metadata_.spacecraft = value;
    } else if (key == "SENSOR_ID") {
      metadata_.sensor = value;
    } else if (key.starts_with(kBandFileKey) && key.size() > kBandFileKey.size() && !value.empty()) {
      if (!IsPlainFileName(value)) {
        if (error_.empty())
          error_ = "its entry " + EscapeControlCharacters(key) + " names \"" + EscapeControlCharacters(value) +
                   "\", which is not a plain file name in its folder";
        return;
      }
      // A product lists each band once; a repeated name keeps its first file.
      std::string name = BandName(key.substr(kBandFileKey.size()));
      if (!seen_.insert(name).second) return;
      metadata_.bands.push_back({std::move(name), (folder_ / value).string()});
    } else if (group == kReflectanceGroup || group == kTemperatureGroup) {
      TakeScale(key, value);
    } else if (!group.starts_with(kLevel2GroupPrefix)) {
      TakeLevel1(key, value);
    }
  }

  void TakeNumber(std::string_view group, std::string_view key, const std::string& value) {
    if (group == kReflectanceGroup || group == kTemperatureGroup) TakeScale(key, value);
    else if (!group.starts_with(kLevel2GroupPrefix)) TakeLevel1(key, value);
  }

  const std::string& Error() const { return error_; }

 private:
  void TakeScale(std::string_view key, const std::string& value) {
    const std::optional<double> number = Number(value);
    if (!number) return;
    for (const auto& [prefix, multiply] :
         {std::pair{kReflectanceMultiply, true}, std::pair{kReflectanceAdd, false},
          std::pair{kTemperatureMultiply, true}, std::pair{kTemperatureAdd, false}}) {
      if (!key.starts_with(prefix) || key.size() == prefix.size()) continue;
      LandsatScale& scale = metadata_.level2Scales[BandName(key.substr(prefix.size()))];
      (multiply ? scale.multiply : scale.add) = *number;
      return;
    }
  }

  void TakeLevel1(std::string_view key, const std::string& value) {
    const std::optional<double> number = Number(value);
    if (!number) return;
    if (key == "SUN_ELEVATION") {
      metadata_.sunElevation = *number;
      return;
    }
    using Factors = LandsatMetadata::Level1Factors;
    for (const auto& [prefix, field] :
         {std::pair{kRadianceMultiply, &Factors::radianceMultiply}, std::pair{kRadianceAdd, &Factors::radianceAdd},
          std::pair{kReflectanceMultiply, &Factors::reflectanceMultiply},
          std::pair{kReflectanceAdd, &Factors::reflectanceAdd}, std::pair{kThermalK1, &Factors::k1},
          std::pair{kThermalK2, &Factors::k2}}) {
      if (!key.starts_with(prefix) || key.size() == prefix.size()) continue;
      metadata_.level1[BandName(key.substr(prefix.size()))].*field = *number;
      return;
    }
  }

  // The first quality file named; one that is not a plain file name in the folder is left out
  // (the band list's own check refuses it where it is also a band).
  void TakeQuality(std::string_view key, const std::string& value) {
    if (!metadata_.qualityPath.empty() || !IsPlainFileName(value)) return;
    metadata_.qualityPath = (folder_ / value).string();
    metadata_.qualityIsBqa = key == kBqaKey;
  }

  std::filesystem::path folder_;
  LandsatMetadata& metadata_;
  std::unordered_set<std::string> seen_;
  std::string error_;
};

void ReadText(const std::string& text, MetadataBuilder& builder) {
  std::istringstream lines(text);
  std::string group;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trim(std::string_view(line).substr(0, equals));
    std::string value = Trim(std::string_view(line).substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (key == "GROUP") group = value;
    else if (key == "END_GROUP") group.clear();
    else builder.Take(group, key, value);
  }
}

// Objects nest no deeper than this in a metadata file; deeper input is not one.
constexpr int kDeepestObject = 16;

// A JSON string whole: GDAL hands it over as a C string, which ends at an escaped NUL ("\u0000"),
// so that "B1.TIF\u0000x" would read as "B1.TIF". The NUL is kept, for the name's check to refuse.
std::string JsonText(const CPLJSONObject& value) {
  std::string text = value.ToString();
  // The JSON text of the value, as GDAL writes it, escapes every control character, NUL too.
  if (value.Format(CPLJSONObject::PrettyFormat::Plain).find("\\u0000") != std::string::npos) text += '\0';
  return text;
}

void ReadJsonObject(const CPLJSONObject& object, const std::string& group, int depth, MetadataBuilder& builder) {
  if (depth > kDeepestObject) return;
  for (const CPLJSONObject& child : object.GetChildren()) {
    const CPLJSONObject::Type type = child.GetType();
    if (type == CPLJSONObject::Type::Object) ReadJsonObject(child, child.GetName(), depth + 1, builder);
    else if (type == CPLJSONObject::Type::String) builder.Take(group, child.GetName(), JsonText(child));
    // Factors written as JSON numbers rather than strings are read as numbers only.
    else if (type == CPLJSONObject::Type::Integer || type == CPLJSONObject::Type::Long ||
             type == CPLJSONObject::Type::Double)
      builder.TakeNumber(group, child.GetName(), child.ToString());
  }
}

bool ReadFileText(const std::string& path, std::string& text, std::string& error) {
  return ReadRegularFile(path, kLargestMetadata, "it is far too large for a Landsat metadata file", text, error);
}

}  // namespace

bool ReadLandsatMetadata(const std::string& path, LandsatMetadata& metadata, std::string& error) {
  std::string text;
  if (!ReadFileText(path, text, error)) return false;
  metadata = {};
  MetadataBuilder builder(path, metadata);
  if (HasExtension(path, ".json")) {
    CPLJSONDocument document;
    if (!document.LoadMemory(text)) {
      error = "it is not valid JSON";
      return false;
    }
    ReadJsonObject(document.GetRoot(), "", 0, builder);
  } else {
    ReadText(text, builder);
  }
  if (!builder.Error().empty()) {
    error = builder.Error();
    return false;
  }
  if (metadata.bands.empty()) {
    error = "it names no band file (no FILE_NAME_BAND_ entry)";
    return false;
  }
  return true;
}

}  // namespace zandrel::gdal
