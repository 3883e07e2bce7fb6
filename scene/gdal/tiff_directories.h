// The directories (IFDs) of a TIFF, counted before GDAL opens it: each is an image of the file
// (overviews, masks, pages), and a file may chain any number of them, which libtiff walks one by
// one, taking time and memory for each. Counted by reading two fields of each directory, the
// count stops as soon as it passes the bound.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zandrel::gdal {

// Real products have a few dozen (a cloud-optimised GeoTIFF with its overviews and masks);
// scanned documents some hundreds of pages.
inline constexpr int kMostTiffDirectories = 1024;

// Whether the header (the file's first bytes) is that of a TIFF or BigTIFF.
bool IsTiffHeader(const std::string& header);

// The directories of the TIFF at the canonical path, up to kMostTiffDirectories + 1 (a chain that
// ends at an offset outside the file, or loops, is counted as far as it goes or to the bound);
// nothing when the file cannot be read.
std::optional<int> CountTiffDirectories(const std::string& real);

}  // namespace zandrel::gdal
