// The entries of an ERDAS Imagine file (.img, and the .rrd of its overviews), walked before GDAL
// reads them. Each entry names where its data lies and how large it is, and GDAL allocates that
// size whole when it reads the entry: a crafted size would have it allocate gigabytes from a file
// of a few hundred bytes. Real entries are metadata of a few KiB, the block table of a large band
// some MiB, and every one lies within its file.
#pragma once
#include <cstdint>
#include <string>

namespace zandrel::gdal {

// Real files have some dozens of entries a band.
inline constexpr int kMostImagineEntries = 100000;
// The block table of a band of 50,000 x 50,000 samples in blocks of 64 x 64 is 8.5 MiB.
inline constexpr std::int64_t kLargestImagineData = std::int64_t{256} << 20;

// Whether the header (the file's first bytes) is that of an Imagine file.
bool IsImagineHeader(const std::string& header);

// Empty when every entry reached from the file's root (through its children and the entries after
// them) lies within the file, its data too, the entries are at most kMostImagineEntries and their
// data together at most kLargestImagineData; otherwise why not. fd is open for reading.
std::string ImagineEntriesProblem(int fd);

}  // namespace zandrel::gdal
