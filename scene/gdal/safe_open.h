// The one rule for every file that a scene load opens, whether the user chose it or another file
// names it (a VRT's sources, a metadata file's band files, the side files GDAL looks for beside
// a raster):
//   - it is a regular file on a disk: no folder, device, pipe, socket, nothing of /proc, /sys or
//     another kernel file system, no GDAL virtual file system (/vsi...), no connection string
//     (MEM:::, vrt://, a URL), nothing that reaches the network;
//   - a file the user chose may lie anywhere; a file that one of them names lies in that file's
//     folder or below it, wherever its symbolic links lead;
//   - it is opened by one of the drivers of the allowed list (GeoTIFF, VRT, ENVI, EHdr, ERDAS
//     Imagine, JPEG 2000, PNG, JPEG); every other driver, the network ones among them, is gone;
//   - a VRT is read and checked before GDAL sees it: no raw band (which reads the bytes of any
//     file), no Python, every source a plain file name under the rule, nested VRTs checked the
//     same way;
//   - every band's blocks are at most kLargestBlockBytes, so that reading one cannot take
//     gigabytes.
// Every GDAL open of the scene import goes through OpenSceneRaster.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "scene/gdal/gdal_handles.h"

namespace zandrel::gdal {

// Blocks (tiles, strips) of real scenes are well under 1 MiB: Landsat's 512 x 512 UInt16 tiles
// are 512 KiB, Sentinel-2's 1024 x 1024 JPEG 2000 tiles 2 MiB, a striped UInt16 band of
// 10,000 columns and 16 rows 320 KiB.
inline constexpr std::int64_t kLargestBlockBytes = std::int64_t{32} << 20;

// A file the user chose: its canonical path, and the folder that files it names must lie in.
struct ChosenFile {
  std::string path;    // as given, for messages
  std::string real;    // canonical, absolute: what GDAL is given
  std::string folder;  // the canonical folder of real
};

// Checks a file the user chose; nothing, with the reason, when it breaks the rule.
std::optional<ChosenFile> CheckChosenFile(const std::string& path, std::string& reason);

// Checks a file that a chosen file names (path as the naming file gives it, made absolute by the
// caller): the canonical path, or nothing with the reason.
std::optional<std::string> CheckNamedFile(const std::string& path, const ChosenFile& chosen, std::string& reason);

// Opens a raster under the rule: the chosen file itself (named empty), or a file it names.
// Nothing, with the reason (GDAL's own where it gave one), otherwise. StartGdal() must have run.
Dataset OpenSceneRaster(const ChosenFile& chosen, const std::string& named, std::string& reason);

// Whether a band's blocks are within the bound; the reason when not.
bool BlocksWithinBound(GDALRasterBandH band, std::string& reason);

}  // namespace zandrel::gdal
