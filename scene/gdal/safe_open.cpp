// The rule of safe_open.h. A file is checked by its canonical path (every symbolic link
// followed, as the kernel follows it when GDAL opens the name), and GDAL is given canonical,
// absolute paths only, so that no name can read as a connection string or a virtual file
// system's prefix. The checks run before GDAL opens a file; GDAL's own list of the files a
// dataset uses is checked after it opened one and before anything is read from it.
#include "scene/gdal/safe_open.h"

#include <cpl_minixml.h>
#include <cpl_vsi.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "scene/gdal/gdal_setup.h"

namespace zandrel::gdal {
namespace {

namespace fs = std::filesystem;

// A VRT is read whole to be checked: real ones are kilobytes, mosaics of many tiles megabytes.
constexpr std::int64_t kLargestVrtBytes = std::int64_t{16} << 20;
// How deep VRTs may name VRTs, and how many files the VRTs of one raster may name in all.
constexpr int kDeepestVrtNesting = 8;
constexpr std::size_t kMostNamedFiles = 10000;
// GDAL recognises a VRT by "<VRTDataset" within the first bytes of the file.
constexpr std::size_t kHeaderBytes = 1024;
constexpr std::string_view kVrtMark = "<VRTDataset";
// The side files of a raster that GDAL may look for are named after it; at most this many.
constexpr std::size_t kMostSideFiles = 1000;

// Kernel file systems: their "regular" files are views of the process or the machine.
bool OnKernelFileSystem(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return true;
  constexpr std::array<long, 14> kKernelFileSystems = {
      PROC_SUPER_MAGIC, SYSFS_MAGIC,         DEBUGFS_MAGIC,     TRACEFS_MAGIC,  SECURITYFS_MAGIC,
      CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,     DEVPTS_SUPER_MAGIC, PSTOREFS_MAGIC,
      EFIVARFS_MAGIC,   SELINUX_MAGIC,       0x62656570 /* configfs */, 0x65735543 /* fusectl */};
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), static_cast<long>(info.f_type)) !=
         kKernelFileSystems.end();
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

std::string Quoted(const std::string& name) { return "\"" + EscapeControlCharacters(name) + "\""; }

// The canonical path of a regular file on a disk; nothing, with the reason, otherwise.
std::optional<std::string> CheckLocalFile(const std::string& path, std::string& reason) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    reason = std::strerror(ENOENT);
    return std::nullopt;
  }
  if (StartsWithNoCase(path, "/vsi")) {
    reason = "it names a GDAL virtual file system, which a scene may not read";
    return std::nullopt;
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
  return real;
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The first bytes of a regular file.
std::string Header(const std::string& path) {
  std::string header(kHeaderBytes, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  const ssize_t got = ::read(fd, header.data(), header.size());
  ::close(fd);
  header.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return header;
}

bool IsVrt(const std::string& real) { return Header(real).find(kVrtMark) != std::string::npos; }

struct XmlFreer {
  void operator()(CPLXMLNode* node) const { CPLDestroyXMLNode(node); }
};

// What one load has opened so far under the rule, to bound the work of nested VRTs.
struct OpenContext {
  int depth = 0;
  std::set<std::string> named;  // canonical paths of the files VRTs named
};

Dataset Open(const ChosenFile& chosen, const std::string& real, OpenContext& context, std::string& reason);

// Checks one source of a VRT: a name GDAL takes relative to the VRT's folder or absolute,
// never relative to the working folder; opened under the rule to check what it holds.
bool CheckVrtSource(const CPLXMLNode& source, const std::string& vrtFolder, const ChosenFile& chosen,
                    OpenContext& context, std::string& reason) {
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
    path = vrtFolder + "/" + name;
  }
  std::string why;
  const std::optional<std::string> real = CheckNamedFile(path, chosen, why);
  if (!real) {
    reason = "its VRT's source " + Quoted(name) + " cannot be read: " + why;
    return false;
  }
  if (!context.named.insert(*real).second) return true;
  if (context.named.size() > kMostNamedFiles) {
    reason = "its VRTs name more than " + std::to_string(kMostNamedFiles) + " files";
    return false;
  }
  ++context.depth;
  const Dataset dataset = Open(chosen, *real, context, why);
  --context.depth;
  if (!dataset) {
    reason = "its VRT's source " + Quoted(name) + " cannot be read: " + why;
    return false;
  }
  return true;
}

// Walks a VRT's elements: raw bands and Python are refused, every source is checked.
bool CheckVrtNodes(const CPLXMLNode* node, const std::string& vrtFolder, const ChosenFile& chosen,
                   OpenContext& context, std::string& reason) {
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
    if (EQUAL(element, "SourceFilename") || EQUAL(element, "SourceDataset")) {
      if (!CheckVrtSource(*node, vrtFolder, chosen, context, reason)) return false;
      continue;
    }
    if (!CheckVrtNodes(node->psChild, vrtFolder, chosen, context, reason)) return false;
  }
  return true;
}

bool CheckVrt(const std::string& real, const ChosenFile& chosen, OpenContext& context, std::string& reason) {
  if (context.depth > kDeepestVrtNesting) {
    reason = "its VRTs name VRTs more than " + std::to_string(kDeepestVrtNesting) + " deep";
    return false;
  }
  std::error_code status;
  const std::uintmax_t size = fs::file_size(real, status);
  if (status || size > static_cast<std::uintmax_t>(kLargestVrtBytes)) {
    reason = status ? status.message() : "its VRT is larger than a scene's VRT may be (16 MiB)";
    return false;
  }
  std::string text(size, '\0');
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t part = ::read(fd, text.data() + got, text.size() - got);
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  ::close(fd);
  text.resize(got);
  const std::unique_ptr<CPLXMLNode, XmlFreer> tree(CPLParseXMLString(text.c_str()));
  if (!tree) {
    reason = QuietGdalErrors::Reason("its VRT is not well-formed XML");
    return false;
  }
  return CheckVrtNodes(tree.get(), fs::path(real).parent_path().string(), chosen, context, reason);
}

// The names in the raster's folder that GDAL may open beside it: regular files under the rule,
// named after the raster. GDAL looks for no other side file, and for none at all of a raster
// that a VRT names.
StringList SideFiles(const std::string& real, const ChosenFile& chosen) {
  const fs::path file(real);
  const std::string folder = file.parent_path().string();
  std::string stem = file.stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<std::string> names;
  if (DIR* entries = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(entries)) {
      const std::string name = entry->d_name;
      if (!StartsWithNoCase(name, stem)) continue;
      std::string why;
      if (CheckNamedFile(folder + "/" + name, chosen, why)) names.push_back(name);
      if (names.size() >= kMostSideFiles) break;
    }
    ::closedir(entries);
  }
  // An empty list, not none: GDAL then looks for nothing beside the raster.
  if (names.empty()) names.push_back(file.filename().string());
  return MakeStringList(names);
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

Dataset Open(const ChosenFile& chosen, const std::string& real, OpenContext& context, std::string& reason) {
  if (IsVrt(real) && !CheckVrt(real, chosen, context, reason)) return nullptr;
  const StringList drivers = MakeStringList(AllowedDrivers());
  const StringList options = MakeStringList({"OVERVIEW_LEVEL=NONE"});
  const StringList sideFiles = SideFiles(real, chosen);
  CPLErrorReset();
  Dataset dataset(GDALOpenEx(real.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, drivers.get(),
                             options.get(),
                             sideFiles.get()));
  if (!dataset) {
    // GDAL names the file by the canonical path it was given: the message names it as the user did.
    reason = QuietGdalErrors::Reason("GDAL does not read it as a raster");
    const std::string& given = real == chosen.real ? chosen.path : real;
    for (std::size_t at = reason.find(real); at != std::string::npos; at = reason.find(real, at + given.size()))
      reason.replace(at, real.size(), given);
    return nullptr;
  }
  if (!CheckFileList(dataset.get(), chosen, real, reason)) return nullptr;
  for (int band = 1; band <= GDALGetRasterCount(dataset.get()); ++band)
    if (!BlocksWithinBound(GDALGetRasterBand(dataset.get(), band), reason)) return nullptr;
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
  if (*real != chosen.real && !IsWithin(*real, chosen.folder)) {
    reason = "it lies outside the folder of " + Quoted(chosen.path);
    return std::nullopt;
  }
  return real;
}

Dataset OpenSceneRaster(const ChosenFile& chosen, const std::string& named, std::string& reason) {
  std::string real = chosen.real;
  if (!named.empty()) {
    const std::optional<std::string> checked = CheckNamedFile(named, chosen, reason);
    if (!checked) return nullptr;
    real = *checked;
  }
  OpenContext context;
  return Open(chosen, real, context, reason);
}

bool BlocksWithinBound(GDALRasterBandH band, std::string& reason) {
  int width = 0, height = 0;
  GDALGetBlockSize(band, &width, &height);
  const std::int64_t bytes = std::int64_t{width} * height * GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band));
  if (width > 0 && height > 0 && bytes <= kLargestBlockBytes) return true;
  reason = "its blocks of " + std::to_string(width) + " x " + std::to_string(height) + " samples take " +
           std::to_string(bytes >> 20) + " MiB, more than the " + std::to_string(kLargestBlockBytes >> 20) +
           " MiB a block of a scene may take";
  return false;
}

}  // namespace zandrel::gdal
