// The rule of safe_open.h. A file is checked by its canonical path (every symbolic link
// followed, as the kernel follows it when GDAL opens the name), and GDAL is given canonical,
// absolute paths only, so that no name can read as a connection string or a virtual file
// system's prefix. The checks run before GDAL opens a file; GDAL's own list of the files a
// dataset uses is checked after it opened one and before anything is read from it, and every
// file GDAL opens on its own is held to the rule by the scope the open runs in.
#include "scene/gdal/safe_open.h"

#include <cpl_minixml.h>
#include <cpl_vsi.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "platform/letter_case.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/imagine_entries.h"
#include "scene/gdal/jpeg_frame.h"
#include "scene/gdal/load_checks.h"
#include "scene/gdal/regular_file.h"
#include "scene/gdal/tiff_directories.h"

namespace zandrel::gdal {
namespace {

namespace fs = std::filesystem;

// A VRT is read whole to be checked: real ones are kilobytes, a mosaic of 10,000 tiles (the most
// sources a raster's VRTs may reach) some 3 MB; GDAL's tree of it takes ten times its text.
constexpr std::size_t kLargestVrtBytes = std::size_t{4} << 20;
// How deep VRTs may name VRTs.
constexpr int kDeepestVrtNesting = 8;
// The sources that the VRTs of one raster reach, each counted every time it is reached (a VRT
// named by 40 sources counts its own 40 sources 40 times): every one is a read of its own.
constexpr std::int64_t kMostSourcesReached = 10000;
// How many times over a VRT band's sources may cover it, nested VRTs' covers multiplied: a mosaic's
// tiles cover it about once, a band made of a few others a few times; every cover is a read of
// the band's window, resampled.
constexpr double kMostCover = 16;
// A kernel-filtered source's kernel, in samples across: each sample is the sum of its square.
constexpr int kLargestKernel = 15;
// GDAL recognises a VRT by "<VRTDataset" within the first bytes of the file.
constexpr std::size_t kHeaderBytes = 1024;
constexpr std::string_view kVrtMark = "<VRTDataset";
// The side files of a raster that GDAL may look for are named after it; at most this many.
constexpr std::size_t kMostSideFiles = 1000;
// What GDAL keeps for an open file's band, a VRT's source, a byte of a VRT's text (its parsed
// tree and objects), measured on GDAL 3.6 and rounded up.
constexpr std::int64_t kBytesPerOpenBand = 1 << 10;
constexpr std::int64_t kBytesPerVrtSource = 2 << 10;
constexpr std::int64_t kBytesPerVrtTextByte = 16;
// The buffer GDAL gives each source of a derived band is of the source's transfer type, at least
// of the type the load reads in (double at most).
constexpr std::int64_t kLeastTransferBytes = 8;

std::string Quoted(const std::string& name) { return "\"" + EscapeControlCharacters(name) + "\""; }

// The canonical path of a regular file on a disk; nothing, with the reason, otherwise. Nothing
// is opened: the files are opened later through scene_file_system.h.
std::optional<std::string> CheckLocalFile(const std::string& path, std::string& reason) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    reason = std::strerror(ENOENT);
    return std::nullopt;
  }
  if (StartsWithIgnoringCase(path, "/vsi")) {
    reason = "it names a GDAL virtual file system, which a scene may not read";
    return std::nullopt;
  }
  const std::shared_ptr<CheckedFiles> load = CheckedFiles::Current();
  if (load) {
    if (std::optional<std::string> known = load->CanonicalOf(path)) return known;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string real = resolved;
  std::free(resolved);
  struct stat status {};
  if (::stat(real.c_str(), &status) != 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "it is not a regular file";
    return std::nullopt;
  }
  if (OnKernelFileSystem(real)) {
    reason = "it is a view of the system (/proc, /sys), not a file on a disk";
    return std::nullopt;
  }
  if (load) load->KeepCanonical(path, real);
  return real;
}

// The first bytes of a regular file.
std::string Header(const std::string& path) {
  std::string reason;
  const std::optional<OpenedFile> opened = OpenRegularFile(path, nullptr, reason);
  if (!opened) return {};
  std::string header(kHeaderBytes, '\0');
  const ssize_t got = ::pread(opened->descriptor.Get(), header.data(), header.size(), 0);
  header.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return header;
}

struct XmlFreer {
  void operator()(CPLXMLNode* node) const { CPLDestroyXMLNode(node); }
};

// What one open under the rule has checked so far: each file once, however often it is named.
struct OpenContext {
  int depth = 0;
  std::map<std::string, RasterCheck> checked;  // by canonical path
};

Dataset Open(const ChosenFile& chosen, const std::string& real, OpenContext& context, RasterCheck& summary,
             std::string& reason);

// A band of a VRT as its sources build it.
struct BandSources {
  int number = 0;
  bool derived = false;
  std::int64_t transferBytes = kLeastTransferBytes;
  int sources = 0;
  double cover = 0;
};

// The walk of one VRT's elements: raw bands and Python refused, every source checked and counted.
class VrtWalk {
 public:
  VrtWalk(const ChosenFile& chosen, const std::string& folder, double width, double height, OpenContext& context,
          RasterCheck& summary)
      : chosen_(chosen), folder_(folder), width_(width), height_(height), context_(context), summary_(summary) {}

  bool Walk(const CPLXMLNode* node, BandSources* band, std::string& reason) {
    for (; node != nullptr; node = node->psNext) {
      if (node->eType != CXT_Element) continue;
      const char* element = node->pszValue;
      const char* subClass = CPLGetXMLValue(node, "subClass", "");
      if (EQUAL(subClass, "VRTRawRasterBand")) {
        reason = "its VRT has a raw band, which reads the bytes of a file as samples";
        return false;
      }
      if (EQUAL(CPLGetXMLValue(node, "PixelFunctionLanguage", ""), "Python")) {
        reason = "its VRT runs Python code";
        return false;
      }
      if (EQUAL(element, "VRTRasterBand")) {
        if (!WalkBand(*node, band, reason)) return false;
        continue;
      }
      if (CPLGetXMLNode(node, "SourceFilename") != nullptr && !EQUAL(element, "SourceFilename")) {
        // An overview is read in place of its band, not with it.
        if (!WalkSource(*node, EQUAL(element, "Overview") ? nullptr : band, reason)) return false;
        continue;
      }
      if (EQUAL(element, "SourceFilename") || EQUAL(element, "SourceDataset")) {
        if (!CheckSource(*node, 1, reason)) return false;
        continue;
      }
      if (!Walk(node->psChild, band, reason)) return false;
    }
    return true;
  }

 private:
  bool WalkBand(const CPLXMLNode& node, BandSources* outer, std::string& reason) {
    BandSources band;
    band.number = std::atoi(CPLGetXMLValue(&node, "band", "0"));
    band.derived = EQUAL(CPLGetXMLValue(&node, "subClass", ""), "VRTDerivedRasterBand");
    for (const char* type : {CPLGetXMLValue(&node, "SourceTransferType", nullptr), CPLGetXMLValue(&node, "dataType", nullptr)})
      if (type != nullptr)
        band.transferBytes = std::max<std::int64_t>(band.transferBytes, GDALGetDataTypeSizeBytes(GDALGetDataTypeByName(type)));
    if (!Walk(node.psChild, &band, reason)) return false;
    if (band.cover > kMostCover) {
      reason = "its VRT's band " + std::to_string(band.number) + " reads sources that cover it " +
               std::to_string(static_cast<long long>(std::ceil(band.cover))) + " times over, more than the " +
               std::to_string(static_cast<int>(kMostCover)) + " a band may";
      return false;
    }
    if (band.derived) summary_.cost.derivedBytesPerSample += band.sources * band.transferBytes;
    // A mask band's sources are read with its band's: their cover adds to it.
    if (outer != nullptr) {
      outer->cover += band.cover;
      return true;
    }
    if (band.number > 0) summary_.cover[band.number] = band.cover;
    return true;
  }

  // How much of the band a source's destination covers, from 0 to 1; the whole band where the
  // source does not say.
  double CoveredPart(const CPLXMLNode& source) const {
    const CPLXMLNode* rectangle = CPLGetXMLNode(&source, "DstRect");
    if (rectangle == nullptr || !(width_ > 0) || !(height_ > 0)) return 1;
    const auto span = [](const char* offsetText, const char* sizeText, double extent) {
      const double offset = CPLAtof(offsetText), size = CPLAtof(sizeText);
      if (!std::isfinite(offset) || !std::isfinite(size)) return 1.0;
      const double start = std::clamp(offset, 0.0, extent), end = std::clamp(offset + size, 0.0, extent);
      return std::max(0.0, end - start) / extent;
    };
    return span(CPLGetXMLValue(rectangle, "xOff", "0"), CPLGetXMLValue(rectangle, "xSize", "0"), width_) *
           span(CPLGetXMLValue(rectangle, "yOff", "0"), CPLGetXMLValue(rectangle, "ySize", "0"), height_);
  }

  bool WalkSource(const CPLXMLNode& source, BandSources* band, std::string& reason) {
    if (EQUAL(source.pszValue, "KernelFilteredSource")) {
      const int size = std::atoi(CPLGetXMLValue(&source, "Kernel.Size", "0"));
      if (size > kLargestKernel) {
        reason = "its VRT filters a source with a kernel of " + std::to_string(size) + " samples across, more than the " +
                 std::to_string(kLargestKernel) + " a scene's VRT may";
        return false;
      }
    }
    // "mask,N" reads band N's mask.
    std::string sourceBand = CPLGetXMLValue(&source, "SourceBand", "1");
    if (sourceBand.starts_with("mask,")) sourceBand = sourceBand.substr(5);
    const int number = std::max(1, std::atoi(sourceBand.c_str()));
    const CPLXMLNode* file = CPLGetXMLNode(&source, "SourceFilename");
    double cover = 1;
    if (!CheckSource(*file, number, reason, &cover)) return false;
    if (band != nullptr) {
      ++band->sources;
      band->cover += CoveredPart(source) * cover;
    }
    return true;
  }

  // Checks one source: a name GDAL takes relative to the VRT's folder or absolute, never relative
  // to the working folder; opened under the rule to check what it holds, once however often it is
  // named, and counted every time. `cover` is how many times over the named band is covered.
  bool CheckSource(const CPLXMLNode& source, int band, std::string& reason, double* cover = nullptr) {
    const char* text = CPLGetXMLValue(&source, nullptr, "");
    const std::string name = text != nullptr ? text : "";
    // GDAL reads the attribute as atoi does.
    const bool relativeToVrt = std::atoi(CPLGetXMLValue(&source, "relativeToVRT", "0")) != 0;
    if (name.empty()) {
      reason = "its VRT has a source without a file name";
      return false;
    }
    std::string path = name;
    if (name.front() != '/') {
      if (!relativeToVrt) {
        reason = "its VRT names the source " + Quoted(name) +
                 " relative to the working folder; a scene's VRT names its sources relative to itself";
        return false;
      }
      path = folder_ + "/" + name;
    }
    std::string why;
    const std::optional<std::string> real = CheckNamedFile(path, chosen_, why);
    if (!real) {
      reason = "its VRT's source " + Quoted(name) + " cannot be read: " + why;
      return false;
    }
    auto found = context_.checked.find(*real);
    if (found == context_.checked.end()) {
      RasterCheck named;
      ++context_.depth;
      const Dataset dataset = Open(chosen_, *real, context_, named, why);
      --context_.depth;
      if (!dataset) {
        reason = "its VRT's source " + Quoted(name) + " cannot be read: " + why;
        return false;
      }
      found = context_.checked.emplace(*real, std::move(named)).first;
      // GDAL opens a file once however often its sources name it.
      summary_.cost.blockBytes = std::max(summary_.cost.blockBytes, found->second.cost.blockBytes);
      summary_.cost.openBytes += found->second.cost.openBytes;
    }
    const RasterCheck& named = found->second;
    summary_.sourcesReached += 1 + named.sourcesReached;
    summary_.cost.derivedBytesPerSample += named.cost.derivedBytesPerSample;
    summary_.cost.openBytes += kBytesPerVrtSource;
    if (summary_.sourcesReached > kMostSourcesReached) {
      reason = "its VRTs reach more than " + std::to_string(kMostSourcesReached) +
               " sources, each counted every time it is named";
      return false;
    }
    if (cover != nullptr) *cover = named.Cover(band);
    return true;
  }

  const ChosenFile& chosen_;
  std::string folder_;
  double width_, height_;
  OpenContext& context_;
  RasterCheck& summary_;
};

bool CheckVrt(const std::string& real, const ChosenFile& chosen, OpenContext& context, RasterCheck& summary,
              std::string& reason) {
  if (context.depth > kDeepestVrtNesting) {
    reason = "its VRTs name VRTs more than " + std::to_string(kDeepestVrtNesting) + " deep";
    return false;
  }
  std::string text;
  if (!ReadRegularFile(real, kLargestVrtBytes, "its VRT is larger than a scene's VRT may be (4 MiB)", text, reason))
    return false;
  const std::unique_ptr<CPLXMLNode, XmlFreer> tree(CPLParseXMLString(text.c_str()));
  if (!tree) {
    reason = QuietGdalErrors::Reason("its VRT is not well-formed XML");
    return false;
  }
  summary.cost.openBytes += static_cast<std::int64_t>(text.size()) * kBytesPerVrtTextByte;
  const CPLXMLNode* dataset = CPLGetXMLNode(tree.get(), "=VRTDataset");
  double width = 0, height = 0;
  if (dataset != nullptr) {
    const std::string subClass = CPLGetXMLValue(dataset, "subClass", "");
    if (EQUAL(subClass.c_str(), "VRTWarpedDataset") || EQUAL(subClass.c_str(), "VRTPansharpenedDataset")) {
      reason = std::string("its VRT ") + (EQUAL(subClass.c_str(), "VRTWarpedDataset") ? "warps" : "pansharpens") +
               " its sources, which a scene's VRT may not";
      return false;
    }
    width = CPLAtof(CPLGetXMLValue(dataset, "rasterXSize", "0"));
    height = CPLAtof(CPLGetXMLValue(dataset, "rasterYSize", "0"));
    int bands = 0;
    for (const CPLXMLNode* child = dataset->psChild; child != nullptr; child = child->psNext)
      if (child->eType == CXT_Element && EQUAL(child->pszValue, "VRTRasterBand")) ++bands;
    if (bands > kMostBandsOfAFile) {
      reason = "its VRT has " + std::to_string(bands) + " bands, more than the " + std::to_string(kMostBandsOfAFile) +
               " a scene's file may have";
      return false;
    }
  }
  VrtWalk walk(chosen, fs::path(real).parent_path().string(), width, height, context, summary);
  return walk.Walk(tree.get(), nullptr, reason);
}

// The names in a folder, listed once a load.
std::vector<std::string> NamesIn(const std::string& folder, CheckedFiles* load) {
  if (load != nullptr) {
    if (std::optional<std::vector<std::string>> known = load->NamesIn(folder)) return *known;
  }
  std::vector<std::string> names;
  if (DIR* entries = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
    ::closedir(entries);
  }
  if (load != nullptr) load->KeepNamesIn(folder, names);
  return names;
}

// The names in the raster's folder that GDAL may open beside it: regular files under the rule,
// named after the raster. GDAL looks for no other side file, and for none at all of a raster
// that a VRT names.
std::vector<std::string> SideFiles(const std::string& real, const ChosenFile& chosen, CheckedFiles* load) {
  const fs::path file(real);
  const std::string folder = file.parent_path().string();
  const std::string stem = file.stem().string();
  std::vector<std::string> sideFiles;
  for (const std::string& name : NamesIn(folder, load)) {
    if (!StartsWithIgnoringCase(name, stem)) continue;
    std::string why;
    if (CheckNamedFile(folder + "/" + name, chosen, why)) sideFiles.push_back(name);
    if (sideFiles.size() >= kMostSideFiles) break;
  }
  // An empty list, not none: GDAL then looks for nothing beside the raster.
  if (sideFiles.empty()) sideFiles.push_back(file.filename().string());
  return sideFiles;
}

// GDAL's list of the files the dataset uses, each checked under the rule.
bool CheckFileList(void* dataset, const ChosenFile& chosen, const std::string& real, std::string& reason) {
  const StringList files(GDALGetFileList(dataset));
  for (char** file = files.get(); file != nullptr && *file != nullptr; ++file) {
    const std::string name = *file;
    struct stat status {};
    // A name that leads nowhere holds nothing to read.
    if (name == real || (::lstat(name.c_str(), &status) != 0 && errno == ENOENT)) continue;
    std::string why;
    if (!CheckNamedFile(name, chosen, why)) {
      reason = "it uses the file " + Quoted(name) + ", which it may not: " + why;
      return false;
    }
  }
  return true;
}

// What GDAL decodes at once to read a block of a band: the block, of every band of the file where
// the samples are interleaved (a strip of a pixel-interleaved TIFF holds them all).
struct BlockRead {
  std::int64_t width = 0, height = 0;
  int bands = 1;  // read together
  std::int64_t bytes = -1;
};

BlockRead BlockReadOf(void* dataset, GDALRasterBandH band) {
  BlockRead read;
  int width = 0, height = 0;
  GDALGetBlockSize(band, &width, &height);
  read.width = width, read.height = height;
  const char* interleave = GDALGetMetadataItem(dataset, "INTERLEAVE", "IMAGE_STRUCTURE");
  if (interleave != nullptr && EQUAL(interleave, "PIXEL")) read.bands = std::max(1, GDALGetRasterCount(dataset));
  if (width > 0 && height > 0)
    read.bytes = read.width * read.height * GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band)) * read.bands;
  return read;
}

// What decoding the block takes: its compressed bytes and its samples; OpenJPEG works in 32-bit
// samples and keeps the code blocks of a tile besides (measured on GDAL 3.6 with OpenJPEG 2.5: a
// tile of 4096 x 4096 bytes took 96 MB, of 16-bit samples 164 MB).
std::int64_t DecodingBytes(void* dataset, GDALRasterBandH band, const BlockRead& read) {
  const char* driver = GDALGetDriverShortName(GDALGetDatasetDriver(dataset));
  if (driver != nullptr && EQUAL(driver, "JP2OpenJPEG")) {
    const std::int64_t samples = read.width * read.height * read.bands;
    return samples * (8 + 2 * std::int64_t{GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band))});
  }
  return 2 * read.bytes;
}

bool BlocksWithinBound(void* dataset, RasterCost& cost, std::string& reason) {
  for (int number = 1; number <= GDALGetRasterCount(dataset); ++number) {
    GDALRasterBandH band = GDALGetRasterBand(dataset, number);
    const BlockRead read = BlockReadOf(dataset, band);
    if (read.bytes > 0 && read.bytes <= kLargestBlockBytes) {
      cost.blockBytes = std::max(cost.blockBytes, DecodingBytes(dataset, band, read));
      continue;
    }
    reason = "its blocks of " + std::to_string(read.width) + " x " + std::to_string(read.height) + " samples" +
             (read.bands > 1 ? " of all its " + std::to_string(read.bands) + " bands, which are read together," : "") +
             " take " + std::to_string(std::max<std::int64_t>(read.bytes, 0) >> 20) + " MiB, more than the " +
             std::to_string(kLargestBlockBytes >> 20) + " MiB a block of a scene may take";
    return false;
  }
  return true;
}

// An ENVI file holds its samples after its header offset; one cut short would read as zeros.
bool HoldsItsSamples(void* dataset, std::string& reason) {
  const char* driver = GDALGetDriverShortName(GDALGetDatasetDriver(dataset));
  if (driver == nullptr || !EQUAL(driver, "ENVI") || GDALGetRasterCount(dataset) < 1) return true;
  const char* offsetText = GDALGetMetadataItem(dataset, "header_offset", "ENVI");
  const std::int64_t offset = offsetText != nullptr ? std::max<long long>(0, std::atoll(offsetText)) : 0;
  const std::int64_t needed = offset + std::int64_t{GDALGetRasterXSize(dataset)} * GDALGetRasterYSize(dataset) *
                                           GDALGetRasterCount(dataset) *
                                           GDALGetDataTypeSizeBytes(GDALGetRasterDataType(GDALGetRasterBand(dataset, 1)));
  struct stat status {};
  const char* data = GDALGetDescription(dataset);
  if (data == nullptr || ::stat(data, &status) != 0 || status.st_size >= needed) return true;
  reason = "it holds " + std::to_string(status.st_size) + " bytes, fewer than the " + std::to_string(needed) +
           " its header gives its samples: the file is cut short";
  return false;
}

// What is checked before GDAL sees the file: by the kind its first bytes tell, a TIFF's chain of
// images, a progressive JPEG's size, a VRT; and the side files GDAL may open beside it.
bool CheckBeforeOpening(const ChosenFile& chosen, const std::string& real, OpenContext& context, RasterCheck& summary,
                        CheckedFiles* load, std::string& reason) {
  const std::string header = Header(real);
  if (IsTiffHeader(header)) {
    const std::optional<int> images = CountTiffDirectories(real);
    if (images && *images > kMostTiffDirectories) {
      reason = "it chains more than " + std::to_string(kMostTiffDirectories) + " images (TIFF directories)";
      return false;
    }
  }
  if (IsImagineHeader(header)) {
    std::string why;
    const std::optional<OpenedFile> opened = OpenRegularFile(real, nullptr, why);
    const std::string problem = opened ? ImagineEntriesProblem(opened->descriptor.Get()) : std::string();
    if (!problem.empty()) {
      reason = "it is an Imagine file that GDAL cannot read within a scene's bounds: " + problem;
      return false;
    }
  }
  if (IsJpegHeader(header)) {
    const std::optional<JpegFrame> frame = ReadJpegFrame(real);
    if (frame && frame->progressive) {
      const std::int64_t bytes = frame->CoefficientBytes();
      if (bytes > kLargestBlockBytes) {
        reason = "it is a progressive JPEG of " + std::to_string(frame->width) + " x " + std::to_string(frame->height) +
                 " samples, which GDAL decodes whole at once: " + std::to_string(bytes >> 20) + " MiB, more than the " +
                 std::to_string(kLargestBlockBytes >> 20) + " MiB a block of a scene may take";
        return false;
      }
      summary.cost.blockBytes = std::max(summary.cost.blockBytes, 2 * bytes);
    }
  }
  if (header.find(kVrtMark) != std::string::npos && !CheckVrt(real, chosen, context, summary, reason)) return false;
  summary.sideFiles = SideFiles(real, chosen, load);
  return true;
}

// What is checked of the dataset GDAL opened, before anything is read from it.
bool CheckOpened(void* dataset, const ChosenFile& chosen, const std::string& real, RasterCheck& summary,
                 std::string& reason) {
  const int bands = GDALGetRasterCount(dataset);
  if (bands > kMostBandsOfAFile) {
    reason = "it has " + std::to_string(bands) + " bands, more than the " + std::to_string(kMostBandsOfAFile) +
             " a scene's file may have";
    return false;
  }
  summary.cost.openBytes += bands * kBytesPerOpenBand;
  return CheckFileList(dataset, chosen, real, reason) && BlocksWithinBound(dataset, summary.cost, reason) &&
         HoldsItsSamples(dataset, reason);
}

// Opens real under the rule of chosen; a file the load has checked already under that rule, in the
// same state, is opened without checking it again (load_checks.h).
Dataset Open(const ChosenFile& chosen, const std::string& real, OpenContext& context, RasterCheck& summary,
             std::string& reason) {
  const std::shared_ptr<CheckedFiles> load = CheckedFiles::Current();
  const std::string rule = chosen.real + '\n' + chosen.folder;
  std::optional<RasterCheck> known = load ? load->RasterCheckOf(rule, real) : std::nullopt;
  // Checked nearer the top of a VRT's sources: below this depth its own sources could nest too deep.
  if (known && known->depth < context.depth) known.reset();
  const bool checked = known.has_value();
  if (checked) {
    summary = std::move(*known);
  } else {
    summary.depth = context.depth;
    if (!CheckBeforeOpening(chosen, real, context, summary, load.get(), reason)) return nullptr;
  }
  const StringList drivers = MakeStringList(AllowedDrivers());
  const StringList options = MakeStringList({"OVERVIEW_LEVEL=NONE"});
  const StringList sideFiles = MakeStringList(summary.sideFiles);
  CPLErrorReset();
  const SceneFileScope scope(chosen);
  Dataset dataset(GDALOpenEx(real.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, drivers.get(),
                             options.get(), sideFiles.get()),
                  DatasetCloser{std::make_shared<const ChosenFile>(chosen)});
  if (!scope.Refusal().empty()) {
    reason = scope.Refusal();
    return nullptr;
  }
  if (!dataset) {
    // GDAL names the file by the canonical path it was given: the message names it as the user did.
    reason = QuietGdalErrors::Reason("GDAL does not read it as a raster");
    const std::string& given = real == chosen.real ? chosen.path : real;
    for (std::size_t at = reason.find(real); at != std::string::npos; at = reason.find(real, at + given.size()))
      reason.replace(at, real.size(), given);
    return nullptr;
  }
  if (!checked && !CheckOpened(dataset.get(), chosen, real, summary, reason)) return nullptr;
  if (!scope.Refusal().empty()) {
    reason = scope.Refusal();
    return nullptr;
  }
  if (!checked && load) load->KeepRasterCheck(rule, real, summary);
  return dataset;
}

}  // namespace

std::optional<ChosenFile> CheckChosenFile(const std::string& path, std::string& reason) {
  std::optional<std::string> real = CheckLocalFile(path, reason);
  if (!real) return std::nullopt;
  ChosenFile chosen{path, *real, fs::path(*real).parent_path().string()};
  if (chosen.folder.empty()) chosen.folder = "/";
  return chosen;
}

std::optional<std::string> CheckNamedFile(const std::string& path, const ChosenFile& chosen, std::string& reason) {
  std::optional<std::string> real = CheckLocalFile(path, reason);
  if (!real) return std::nullopt;
  if (*real != chosen.real && !IsWithinFolder(*real, chosen.folder)) {
    reason = "it lies outside the folder of " + Quoted(chosen.path);
    return std::nullopt;
  }
  return real;
}

Dataset OpenSceneRaster(const ChosenFile& chosen, const std::string& named, std::string& reason, RasterCost* cost) {
  std::string real = chosen.real;
  if (!named.empty()) {
    const std::optional<std::string> checked = CheckNamedFile(named, chosen, reason);
    if (!checked) return nullptr;
    real = *checked;
  }
  OpenContext context;
  RasterCheck summary;
  Dataset dataset = Open(chosen, real, context, summary, reason);
  if (dataset && cost != nullptr) *cost = summary.cost;
  return dataset;
}

}  // namespace zandrel::gdal
