// The metadata is read whole (it is some 60 KB; at most 16 MiB is taken) and parsed by GDAL's
// XML reader, namespaces stripped; the elements are looked for anywhere in the tree:
//   IMAGE_FILE (Granule_List): a band file's path below the folder, without its extension;
//   QUANTIFICATION_VALUE, or BOA_QUANTIFICATION_VALUE in Level-2A;
//   RADIO_ADD_OFFSET / BOA_ADD_OFFSET with attribute band_id, from baseline 04.00 on;
//   Spectral_Information with attributes bandId and physicalBand, which name the band ids;
//   PROCESSING_LEVEL ("Level-1C", "Level-2A") and PROCESSING_BASELINE.
// A band file named but not present is left out (a partial download still opens by the bands it
// has); the time taken is linear in the file's length.
#include "scene/gdal/sentinel2_metadata.h"

#include <cpl_minixml.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/control_characters.h"
#include "scene/sensors.h"

namespace zandrel::gdal {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLargestMetadata = 16 << 20;
// The band ids 0 .. 12 of Sentinel-2 products, where the file does not name them itself.
constexpr const char* kBandOfId[] = {"B01", "B02", "B03", "B04", "B05", "B06", "B07",
                                     "B08", "B8A", "B09", "B10", "B11", "B12"};
constexpr std::string_view kSceneClassification = "SCL";
// Elements nest a dozen deep in real files; deeper input is not walked.
constexpr int kDeepestElement = 64;
// Real products name some 40 files; a file that names more is not one.
constexpr std::size_t kMostImageFiles = 4096;
// The extensions a band file may have: the product's own, or a conversion's.
constexpr const char* kBandExtensions[] = {".jp2", ".tif"};

struct XmlFreer {
  void operator()(CPLXMLNode* node) const { CPLDestroyXMLNode(node); }
};

std::optional<double> Number(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view value(text);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\n' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\n' || value.back() == '\t' || value.back() == '\r'))
    value.remove_suffix(1);
  double number = 0;
  const char* last = value.data() + value.size();
  const auto [end, status] = std::from_chars(value.data(), last, number);
  if (value.empty() || status != std::errc() || end != last) return std::nullopt;
  return number;
}

bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
  std::error_code status;
  const std::uintmax_t size = fs::file_size(path, status);
  if (status) {
    error = status.message();
    return false;
  }
  if (size > kLargestMetadata) {
    error = "it is far too large for a Sentinel-2 product's metadata";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  text.assign(size, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t part = ::read(fd, text.data() + got, text.size() - got);
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  ::close(fd);
  text.resize(got);
  return true;
}

// A path below the folder: relative, each part a plain name.
bool IsPathBelow(const std::string& path) {
  if (path.empty() || path.front() == '/' || HasControlCharacters(path) || path.find('\0') != std::string::npos)
    return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

// "R20m" of a folder or "_20m" of a name: the metres.
int MetresOf(const std::string& path) {
  const std::string stem = fs::path(path).filename().string();
  const std::size_t cut = stem.rfind('_');
  std::string_view tail = cut == std::string::npos ? std::string_view() : std::string_view(stem).substr(cut + 1);
  if (tail.size() >= 2 && tail.back() == 'm') {
    int metres = 0;
    const auto [end, status] = std::from_chars(tail.data(), tail.data() + tail.size() - 1, metres);
    if (status == std::errc() && end == tail.data() + tail.size() - 1) return metres;
  }
  const std::string folder = fs::path(path).parent_path().filename().string();
  if (folder.size() >= 3 && folder.front() == 'R' && folder.back() == 'm') {
    int metres = 0;
    const auto [end, status] = std::from_chars(folder.data() + 1, folder.data() + folder.size() - 1, metres);
    if (status == std::errc() && end == folder.data() + folder.size() - 1) return metres;
  }
  return 0;
}

// The part of the stem before an optional resolution suffix, after the last '_': "SCL" of
// "T33UUP_20230611T100559_SCL_20m".
std::string LastPart(const std::string& path) {
  std::string stem = fs::path(path).filename().string();
  std::size_t cut = stem.rfind('_');
  if (cut != std::string::npos && MetresOf(path) > 0 && stem.size() > cut + 1 && stem.back() == 'm') {
    stem.resize(cut);
    cut = stem.rfind('_');
  }
  return cut == std::string::npos ? stem : stem.substr(cut + 1);
}

struct Collected {
  std::vector<std::string> imageFiles;
  std::optional<double> quantification, boaQuantification;
  std::map<int, double> radioOffsets, boaOffsets;
  std::map<int, std::string> physicalBands;
  std::string level, baseline;
};

void Collect(const CPLXMLNode* root, Collected& found) {
  std::vector<std::pair<const CPLXMLNode*, int>> pending = {{root, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    for (const CPLXMLNode* child = node; child != nullptr; child = child->psNext) {
      if (child->eType != CXT_Element) continue;
      const std::string_view name = child->pszValue;
      const char* text = CPLGetXMLValue(child, nullptr, nullptr);
      const auto bandId = [&](const char* attribute) {
        const std::optional<double> id = Number(CPLGetXMLValue(child, attribute, nullptr));
        return id && *id >= 0 && *id < 64 && *id == static_cast<int>(*id) ? static_cast<int>(*id) : -1;
      };
      if (name == "IMAGE_FILE" && text != nullptr) found.imageFiles.emplace_back(text);
      else if (name == "QUANTIFICATION_VALUE") found.quantification = Number(text);
      else if (name == "BOA_QUANTIFICATION_VALUE") found.boaQuantification = Number(text);
      else if (name == "PROCESSING_LEVEL" && text != nullptr) found.level = text;
      else if (name == "PROCESSING_BASELINE" && text != nullptr) found.baseline = text;
      else if ((name == "RADIO_ADD_OFFSET" || name == "BOA_ADD_OFFSET") && bandId("band_id") >= 0) {
        if (const std::optional<double> offset = Number(text))
          (name == "RADIO_ADD_OFFSET" ? found.radioOffsets : found.boaOffsets)[bandId("band_id")] = *offset;
      } else if (name == "Spectral_Information" && bandId("bandId") >= 0) {
        if (const char* band = CPLGetXMLValue(child, "physicalBand", nullptr)) found.physicalBands[bandId("bandId")] = band;
      }
      if (child->psChild != nullptr && depth < kDeepestElement) pending.emplace_back(child->psChild, depth + 1);
    }
  }
}

// The name the sensor table gives band id `id`.
std::string BandOfId(const Collected& found, int id) {
  const auto named = found.physicalBands.find(id);
  if (named != found.physicalBands.end())
    if (const SensorBand* band = FindSensorBand(Sentinel2Sensor(), named->second)) return std::string(band->name);
  return id >= 0 && id < static_cast<int>(std::size(kBandOfId)) ? kBandOfId[id] : std::string();
}

// The file of a named path that is there, with the extension it has; empty when none is.
std::string PresentFile(const fs::path& folder, const std::string& named) {
  for (const char* extension : kBandExtensions) {
    const fs::path candidate = folder / (named + extension);
    std::error_code status;
    if (fs::is_regular_file(candidate, status)) return candidate.string();
  }
  return {};
}

}  // namespace

bool ReadSentinel2Metadata(const std::string& real, Sentinel2Metadata& metadata, std::string& error) {
  std::string text;
  if (!ReadWhole(real, text, error)) return false;
  const std::unique_ptr<CPLXMLNode, XmlFreer> tree(CPLParseXMLString(text.c_str()));
  if (!tree) {
    error = "it is not well-formed XML";
    return false;
  }
  CPLStripXMLNamespace(tree.get(), nullptr, TRUE);
  Collected found;
  Collect(tree.get(), found);
  metadata = {};
  metadata.baseline = found.baseline;
  metadata.level2A = found.level.find("2A") != std::string::npos ||
                     (found.level.empty() && fs::path(real).filename().string().find("2A") != std::string::npos);
  const std::optional<double> quantification = metadata.level2A ? found.boaQuantification : found.quantification;
  if (!quantification || !(*quantification > 0)) {
    error = std::string("it gives no ") + (metadata.level2A ? "BOA_QUANTIFICATION_VALUE" : "QUANTIFICATION_VALUE") +
            ", which a Sentinel-2 product's metadata holds";
    return false;
  }
  metadata.quantification = *quantification;
  for (const auto& [id, offset] : metadata.level2A ? found.boaOffsets : found.radioOffsets)
    if (const std::string band = BandOfId(found, id); !band.empty()) metadata.offsets[band] = offset;

  if (found.imageFiles.size() > kMostImageFiles) {
    error = "it names more than " + std::to_string(kMostImageFiles) + " image files, far more than a product has";
    return false;
  }
  const fs::path folder = fs::path(real).parent_path();
  const Sensor& sensor = Sentinel2Sensor();
  std::map<std::string, Sentinel2BandFile> finest;
  int sceneClassificationMetres = 0;
  for (const std::string& named : found.imageFiles) {
    if (!IsPathBelow(named)) {
      error = "it names the band file \"" + EscapeControlCharacters(named) + "\", which is not a path below its folder";
      return false;
    }
    const std::string present = PresentFile(folder, named);
    if (present.empty()) continue;
    const int metres = MetresOf(named);
    if (LastPart(named) == kSceneClassification) {
      if (metadata.sceneClassificationPath.empty() || metres < sceneClassificationMetres) {
        metadata.sceneClassificationPath = present;
        sceneClassificationMetres = metres;
      }
      continue;
    }
    const std::string band = BandNameInFileName(sensor, fs::path(named).filename().string());
    if (band.empty()) continue;  // TCI, AOT, WVP: no spectral band
    const auto known = finest.find(band);
    if (known == finest.end() || metres < known->second.metres) finest[band] = {band, present, metres};
  }
  for (const SensorBand& band : sensor.bands)
    if (const auto file = finest.find(std::string(band.name)); file != finest.end()) metadata.bands.push_back(file->second);
  if (metadata.bands.empty()) {
    error = "it names no band file that is there (IMAGE_FILE entries with their .jp2 files below its folder)";
    return false;
  }
  return true;
}

}  // namespace zandrel::gdal
