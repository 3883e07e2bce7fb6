// The average of a window of whole pixels over the plane's grid, gathered from the window's
// blocks one at a time: what GDAL's average resampling (RasterIO with GRIORA_Average) gives
// for a window of at least 2048 pixels, sample for sample.
//
// GDAL's rule, for plane sample j of a window of `size` pixels (ratio r = size / 2048): its
// source pixels are those from floor(j r) to ceil((j + 1) r) - 1, the first weighing
// 1 - (j r - floor(j r)) and the last 1 - (ceil((j + 1) r) - (j + 1) r), a single one 1, the
// others 1 (kernels/plane_footprints.h's PlaneFootprints, the footprints of every reduction to
// the plane); a sample's weight is its column's weight times its row's. The mean of the valid
// samples by weight, sum / weight in double, rounded as the band's type is: Byte and UInt16
// as (T)(mean + 0.5), Int16 as (float)mean rounded halves away from zero. A mean that equals
// the nodata value becomes the next value (the one below at the type's top), and a sample
// with nothing valid under it the nodata value itself.
//
// Every weight is a whole number of 2048ths (r is a whole number of 2048ths), so the sums of
// 16-bit samples are whole numbers below 2^49 and exact in double in any order: a sample
// gathered from several blocks, or from parts read on several threads, is the very value of
// GDAL's one pass. Windows are at most kLargestWindowSide (65,536) across, r at most 32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kernels/plane_footprints.h"

namespace zandrel::gdal {

// The samples a block gives, as 64-bit whole numbers: the valid ones as they are, the invalid 0.
enum class SampleKind { kByte, kUInt16, kInt16 };

// How a band's samples count: the nodata value (in the type) that takes no part, if any.
struct AverageRule {
  SampleKind kind = SampleKind::kUInt16;
  std::optional<std::int32_t> noData;
};

// The running sums of a run of plane rows [firstRow, firstRow + rows) over plane columns
// [firstColumn, firstColumn + columns): the weighted sum of the valid samples and their weight,
// both in 2048ths squared, whole numbers below 2^49.
class AverageSums {
 public:
  void Reset(int firstRow, int rows, int firstColumn, int columns);
  int FirstRow() const { return firstRow_; }
  int Rows() const { return rows_; }
  int FirstColumn() const { return firstColumn_; }
  int Columns() const { return columns_; }
  std::int64_t* SumRow(int row) { return sum_.data() + Offset(row); }
  std::int64_t* WeightRow(int row) { return weight_.data() + Offset(row); }
  const std::int64_t* SumRow(int row) const { return sum_.data() + Offset(row); }
  const std::int64_t* WeightRow(int row) const { return weight_.data() + Offset(row); }

 private:
  std::size_t Offset(int row) const {
    return static_cast<std::size_t>(row - firstRow_) * static_cast<std::size_t>(columns_);
  }
  int firstRow_ = 0, rows_ = 0, firstColumn_ = 0, columns_ = 0;
  std::vector<std::int64_t> sum_, weight_;
};

// A decoded block's part inside the window: the samples of window columns [left, right) and
// rows [top, bottom), row by row `stride` samples apart, the first at window pixel (left, top).
template <typename Sample>
struct BlockPart {
  const Sample* samples = nullptr;
  std::size_t stride = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Adds a block part's samples to the sums of every plane sample of `sums` whose footprint they
// lie in. columns and rows are the window's PlaneFootprints.
void AddBlock(const BlockPart<std::uint8_t>& part, std::span<const Footprint> columns,
              std::span<const Footprint> rows, const AverageRule& rule, AverageSums& sums);
void AddBlock(const BlockPart<std::uint16_t>& part, std::span<const Footprint> columns,
              std::span<const Footprint> rows, const AverageRule& rule, AverageSums& sums);
void AddBlock(const BlockPart<std::int16_t>& part, std::span<const Footprint> columns,
              std::span<const Footprint> rows, const AverageRule& rule, AverageSums& sums);

// The sample GDAL gives for a sum and weight (in 2048ths squared), in the band's type, as a
// whole number.
std::int32_t AveragedSample(std::int64_t sum, std::int64_t weight, const AverageRule& rule);

// Writes plane row `row` of the sums (its columns) as samples of the band's type into `out`,
// which holds that row's first column.
void WriteAveragedRow(const AverageSums& sums, int row, const AverageRule& rule, void* out);

}  // namespace zandrel::gdal
