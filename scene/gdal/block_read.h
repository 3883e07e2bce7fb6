// Reads a plane of a band from its blocks: each block under the window decoded once by GDAL
// (GDALReadBlock: libtiff and its codecs, no block cache, no copy) and averaged here with the
// weights and rounding of GDAL's average resampling (tile_average.h), the valid samples counted
// from the same decoded block; a window of exactly 2048 pixels is copied. This replaces GDAL's
// resampled RasterIO and its nodata mask, which decodes or reads every sample a second time, where
// the result is the same: a GeoTIFF band of Byte, UInt16 or Int16 held in its own type, over a
// window of whole pixels at least 2048 across, without a colour table or a mask other than its
// nodata value. Every other band is read by GDAL's RasterIO (band_reader.h).
//
// The work is cut into units of whole block rows (at least 256 source rows), so that readers on
// any number of threads take units of every band in turn and none decodes a block twice. A plane
// row whose footprint crosses from one unit into the next is summed by both and finished by the
// one that ends last.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/gdal/band_reader.h"
#include "scene/gdal/tile_average.h"

namespace zandrel::gdal {

// A rectangle of the plane: rows [row, row + rows), columns [column, column + columns).
struct PlaneRect {
  int row = 0, rows = kPlaneSide, column = 0, columns = kPlaneSide;
};

// Nothing when the band's plane can be read from its blocks here; otherwise why not.
std::optional<std::string> BlockReadRefusal(const PlaneJob& job, void* dataset);

class BlockRead {
 public:
  // Reads `rect` of the job's plane into samples (kPlaneSamples of PlaneSampleType(job), rows of
  // kPlaneSide), from blocks of blockWidth x blockHeight.
  BlockRead(const PlaneJob& job, int blockWidth, int blockHeight, std::uint8_t* samples, const PlaneRect& rect);
  ~BlockRead();
  BlockRead(const BlockRead&) = delete;
  BlockRead& operator=(const BlockRead&) = delete;

  int Units() const { return units_; }
  // The blocks the units decode in all.
  int Blocks() const { return blocksAcross_ * blockRows_; }
  // Reads a unit, each once, from any thread, with a dataset of the band's file that serves only
  // this thread meanwhile. blockDone is called after each block; when it gives false the read
  // stops. False with the reason when a block cannot be read.
  bool ReadUnit(int unit, void* dataset, const std::function<bool()>& blockDone, std::string& reason);

 private:
  struct SharedRow;
  // The unit's window rows [top, bottom).
  std::pair<int, int> UnitRows(int unit) const;
  int UnitOfRow(int windowRow) const;
  std::uint8_t* RowOut(int row) const;

  const PlaneJob& job_;
  AverageRule rule_;
  std::size_t sampleBytes_;
  std::uint8_t* samples_;
  PlaneRect rect_;
  int windowX_, windowY_;  // the window's corner in the band
  bool copied_;            // a window of 2048: the samples as they are
  std::vector<Footprint> columns_, rows_;
  int blockWidth_, blockHeight_;
  int sourceTop_, sourceBottom_, sourceLeft_, sourceRight_;  // the rect's source pixels, from the window's corner
  int firstBlockRow_, blockRows_, firstBlockColumn_, blocksAcross_;
  int blockRowsPerUnit_, units_;
  std::vector<std::unique_ptr<SharedRow>> shared_;  // per rect row; null for a row one unit holds
};

}  // namespace zandrel::gdal
