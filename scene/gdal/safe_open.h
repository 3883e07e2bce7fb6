// The one rule for every file that a scene load opens, whether the user chose it or another file
// names it (a VRT's sources, a metadata file's band files, the side files GDAL looks for beside
// a raster, the spill file of an ERDAS Imagine raster):
//   - it is a regular file on a disk: no folder, device, pipe, socket, nothing of /proc, /sys or
//     another kernel file system, no GDAL virtual file system (/vsi...), no connection string
//     (MEM:::, vrt://, a URL), nothing that reaches the network;
//   - a file the user chose may lie anywhere; a file that one of them names lies in that file's
//     folder or below it, wherever its symbolic links lead;
//   - it is opened by one of the drivers of the allowed list (GeoTIFF, VRT, ENVI, EHdr, ERDAS
//     Imagine, JPEG 2000, PNG, JPEG); every other driver, the network ones among them, is gone;
//   - a file that GDAL takes for a VRT (its mark within the first kilobyte, where GDAL looks) is
//     read (4 MiB at most) and checked before GDAL sees it: no raw band (which reads the bytes of
//     any file), no Python, no warping or pansharpening, every source a plain file name under the
//     rule, nested VRTs checked the same way (8 deep at most), a filter's kernel at most 15
//     samples across, and the work bounded: the sources it reaches, counted each time they are
//     reached, how many times over a band's sources cover it, the sources a derived band combines;
//     a file its sources name several times (a VRT of some bands of one file) is checked once;
//   - the reading is bounded before anything is read: every block GDAL decodes at once (one
//     band's, or every band's where the samples are interleaved; a progressive JPEG whole) is at
//     most kLargestBlockBytes, a file has at most kMostBandsOfAFile bands, a TIFF at most
//     kMostTiffDirectories images, and an ENVI file holds every sample its header gives.
// Every GDAL open of the scene import goes through OpenSceneRaster, in a scope of the scene's file
// access (scene_file_system.h), which holds the opens GDAL makes itself to the same rule. Within
// one load each file is checked once, however many of its stages open it (load_checks.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "scene/gdal/chosen_file.h"
#include "scene/gdal/gdal_handles.h"
#include "scene/gdal/raster_cost.h"

namespace zandrel::gdal {

// Blocks (tiles, strips) of real scenes take a few MiB at most: a Landsat band's tiles of 256 x 256
// or 512 x 512 UInt16 samples 128 or 512 KiB, Sentinel-2's 1024 x 1024 JPEG 2000 tiles 2 MiB, a
// striped UInt16 band of 10,000 columns and 16 rows 320 KiB. The bound is sixteen times the largest.
inline constexpr std::int64_t kLargestBlockBytes = std::int64_t{32} << 20;
// GDAL keeps some 700 bytes for each band of an open file (a load counts 1 KiB), and a load opens
// a file once per reader and once for the readout; hyperspectral products have a few hundred bands.
inline constexpr int kMostBandsOfAFile = 4096;

// Checks a file the user chose; nothing, with the reason, when it breaks the rule.
std::optional<ChosenFile> CheckChosenFile(const std::string& path, std::string& reason);

// Checks a file that a chosen file names (path as the naming file gives it, made absolute by the
// caller): the canonical path, or nothing with the reason.
std::optional<std::string> CheckNamedFile(const std::string& path, const ChosenFile& chosen, std::string& reason);

// Opens a raster under the rule: the chosen file itself (named empty), or a file it names.
// Nothing, with the reason (GDAL's own where it gave one), otherwise. StartGdal() must have run.
// The dataset is closed in a scope of the chosen file, so that nothing it does then escapes.
Dataset OpenSceneRaster(const ChosenFile& chosen, const std::string& named, std::string& reason,
                        RasterCost* cost = nullptr);

}  // namespace zandrel::gdal
