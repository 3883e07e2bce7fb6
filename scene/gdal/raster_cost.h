// What reading a raster opened under the scene rule (safe_open.h) takes beside its samples, for the
// load's account of its memory (load_plan.h).
#pragma once
#include <cstdint>

namespace zandrel::gdal {

struct RasterCost {
  // The most that GDAL takes to decode a block of the files it reads (a block of one band, or of
  // every band where the samples are interleaved): the file's bytes of it, the decoder's own
  // working memory, the samples.
  std::int64_t blockBytes = 0;
  // Derived VRT bands: the buffer of every source they combine, in bytes per sample requested.
  std::int64_t derivedBytesPerSample = 0;
  // What an open of the raster holds: its files' bands, its VRTs' sources and text.
  std::int64_t openBytes = 0;
};

}  // namespace zandrel::gdal
