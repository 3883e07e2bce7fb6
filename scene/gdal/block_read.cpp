/*
 * Fills a rectangle of a plane by reading a GeoTIFF band block by block and copying or averaging
 * the samples here, instead of having GDAL resample the window. BlockReadRefusal goes first: the
 * constructor and ReadUnit rely on the whole-pixel, square window and the three integer types it
 * lets through. The constructor splits the source rows under the rectangle into units of whole
 * block rows, and ReadUnit must run once for each, with a dataset of its own where units run at
 * once. An averaged row lying in one unit is written by that unit; one that straddles units is
 * gathered in a SharedRow and written by the last unit to add to it.
 */
#include "scene/gdal/block_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace zandrel::gdal {
namespace {

constexpr int kSide = kPlaneSide;
// A unit spans at least this many source rows: a footprint (at most 34 rows) then reaches into at
// most two units, and a unit's sums stay within a few MiB.
constexpr int kLeastUnitRows = 256;

// The bound also turns away infinity, which equals its own floor; NaN fails the comparison.
bool WholeNumber(double v) { return std::floor(v) == v && std::fabs(v) < 1e15; }

// Whatever is neither Byte nor UInt16 counts as Int16, so the type must have passed
// BlockReadRefusal.
SampleKind KindOf(GDALDataType type) {
  return type == GDT_Byte ? SampleKind::kByte : type == GDT_UInt16 ? SampleKind::kUInt16 : SampleKind::kInt16;
}

// One thread's decoded block, kept between blocks.
thread_local std::vector<std::uint8_t> t_block;
// Holds the sums of the unit this thread is reading, and is reset when the next averaged unit
// starts.
thread_local AverageSums t_sums;

template <typename Sample>
BlockPart<Sample> PartOf(const std::uint8_t* block, int blockWidth, int blockLeft, int blockTop, int left, int right,
                         int top, int bottom, int windowX, int windowY) {
  // left..bottom are in the band's pixels; the part is given from the window's corner.
  BlockPart<Sample> part;
  // Counted in samples, not bytes: in a block 256 wide starting at column 512, a part from column
  // 600 and 10 rows down starts at 10 x 256 + 88 = 2648.
  part.samples = reinterpret_cast<const Sample*>(block) + static_cast<std::size_t>(top - blockTop) * blockWidth +
                 (left - blockLeft);
  // Rows lie a whole block apart even where the part is narrower.
  part.stride = static_cast<std::size_t>(blockWidth);
  part.left = left - windowX;
  part.right = right - windowX;
  part.top = top - windowY;
  part.bottom = bottom - windowY;
  return part;
}

}  // namespace

// A plane row whose footprint spans several units. The mutex guards the count and both sums, since
// those units may finish on different threads.
struct BlockRead::SharedRow {
  std::mutex mutex;
  int pending = 0;  // units still to add to it
  std::vector<std::int64_t> sum, weight;
};

// Returns why the band cannot be read by blocks, or nothing when it can. The checks on the job
// alone come first, those on the opened dataset after.
std::optional<std::string> BlockReadRefusal(const PlaneJob& job, void* dataset) {
  const SourceWindow& w = job.window;
  if (!WholeNumber(w.x) || !WholeNumber(w.y) || !WholeNumber(w.width) || !WholeNumber(w.height))
    return "its window is not in whole pixels";
  if (w.width != w.height) return "its window is not square";
  if (w.width < kSide) return "its window is narrower than the plane";
  if (w.width > static_cast<double>(kLargestWindowSide)) return "its window is wider than a load reads";
  const GDALRIOResampleAlg resampling = PlaneResampling(w);
  // The width is at least 2048 here, so this holds the two cases handled below to
  // PlaneResampling's choice: averaging above 2048, a plain copy at exactly 2048.
  if (!(w.width > kSide && resampling == GRIORA_Average) && !(w.width == kSide && resampling == GRIORA_NearestNeighbour))
    return "its resampling is not an average";
  if (job.type != GDT_Byte && job.type != GDT_UInt16 && job.type != GDT_Int16)
    return std::string("its type is ") + GDALGetDataTypeName(job.type);
  // PlaneSampleType falls back to Float32 when a 16-bit type cannot hold the nodata value, as with
  // -9999 in a UInt16 band; the integer rule could not express it either.
  if (PlaneSampleType(job) != job.type) return "its nodata value is not one of its type";
  GDALDriverH driver = GDALGetDatasetDriver(dataset);
  if (driver == nullptr || std::strcmp(GDALGetDriverShortName(driver), "GTiff") != 0)
    return std::string("it is read by GDAL's ") + (driver != nullptr ? GDALGetDriverShortName(driver) : "?") +
           " driver";
  if (job.source.band > GDALGetRasterCount(dataset)) return "it has no such band";
  GDALRasterBandH band = GDALGetRasterBand(dataset, job.source.band);
  if (GDALGetRasterDataType(band) != job.type) return "its type has changed";
  if (GDALGetRasterCount(dataset) > 1) {
    const char* interleave = GDALGetMetadataItem(dataset, "INTERLEAVE", "IMAGE_STRUCTURE");
    if (interleave == nullptr || std::strcmp(interleave, "BAND") != 0) return "its file interleaves the bands by pixel";
  }
  if (GDALGetRasterColorTable(band) != nullptr) return "it has a colour table";
  // A band read with its fill marked has 0 as nodata whatever its own mask says. For the others
  // the mask must follow from the samples alone, because a decoded block carries no separate mask
  // or alpha.
  if (!ReadsFillAsNoData(job)) {
    const int flags = GDALGetMaskFlags(band);
    if (flags != GMF_ALL_VALID && flags != GMF_NODATA) return "it has a mask of its own";
  }
  return std::nullopt;
}

// The rectangle needs at least one row and one column, since its last footprints are looked up.
// Footprints and source bounds count from the window's corner, with exclusive ends; adding
// windowX_ or windowY_ gives band pixels.
BlockRead::BlockRead(const PlaneJob& job, int blockWidth, int blockHeight, std::uint8_t* samples, const PlaneRect& rect)
    : job_(job),
      sampleBytes_(static_cast<std::size_t>(GDALGetDataTypeSizeBytes(job.type))),
      samples_(samples),
      rect_(rect),
      windowX_(static_cast<int>(job.window.x)),
      windowY_(static_cast<int>(job.window.y)),
      copied_(job.window.width == kSide),
      columns_(PlaneFootprints(static_cast<int>(job.window.width))),
      rows_(PlaneFootprints(static_cast<int>(job.window.height))),
      blockWidth_(std::max(blockWidth, 1)),
      blockHeight_(std::max(blockHeight, 1)) {
  rule_.kind = KindOf(job.type);
  if (const std::optional<double> noData = ResamplingNoData(job)) rule_.noData = static_cast<std::int32_t>(*noData);
  sourceTop_ = rows_[rect.row].first;
  sourceBottom_ = rows_[rect.row + rect.rows - 1].end;
  sourceLeft_ = columns_[rect.column].first;
  sourceRight_ = columns_[rect.column + rect.columns - 1].end;
  firstBlockRow_ = (windowY_ + sourceTop_) / blockHeight_;
  // The last row is taken inclusively: a window at row 100 with 4096 source rows and blocks 512
  // high ends in row 4195, block row 8, which makes 9 block rows.
  blockRows_ = (windowY_ + sourceBottom_ - 1) / blockHeight_ - firstBlockRow_ + 1;
  firstBlockColumn_ = (windowX_ + sourceLeft_) / blockWidth_;
  blocksAcross_ = (windowX_ + sourceRight_ - 1) / blockWidth_ - firstBlockColumn_ + 1;
  // Rounded up to whole block rows: strips 100 high go three to a unit, blocks 512 high one.
  blockRowsPerUnit_ = std::max(1, (kLeastUnitRows + blockHeight_ - 1) / blockHeight_);
  units_ = (blockRows_ + blockRowsPerUnit_ - 1) / blockRowsPerUnit_;
  shared_.resize(static_cast<std::size_t>(rect.rows));
  // In a copy each plane row is one source row, so none can straddle two units and all entries
  // stay null.
  if (copied_) return;
  for (int row = rect.row; row < rect.row + rect.rows; ++row) {
    // With units of 512 rows and the window at row 0, a footprint of rows 510 to 513 touches units
    // 0 and 1, so two additions are awaited.
    const int first = UnitOfRow(rows_[row].first), last = UnitOfRow(rows_[row].end - 1);
    if (first == last) continue;
    auto shared = std::make_unique<SharedRow>();
    shared->pending = last - first + 1;
    shared_[static_cast<std::size_t>(row - rect.row)] = std::move(shared);
  }
}

BlockRead::~BlockRead() = default;

// Gives the unit's source rows from the window's top, end exclusive and clipped to the rectangle.
// With the window at row 100 and one 512-high block row to a unit, unit 0 gives 0 to 412 and unit
// 1 starts at 412.
std::pair<int, int> BlockRead::UnitRows(int unit) const {
  const int firstBlock = firstBlockRow_ + unit * blockRowsPerUnit_;
  const int top = std::max(firstBlock * blockHeight_ - windowY_, sourceTop_);
  const int bottom = std::min((firstBlock + blockRowsPerUnit_) * blockHeight_ - windowY_, sourceBottom_);
  return {top, bottom};
}

int BlockRead::UnitOfRow(int windowRow) const {
  return ((windowY_ + windowRow) / blockHeight_ - firstBlockRow_) / blockRowsPerUnit_;
}

// The row is the plane's, not the rectangle's: samples_ is laid out as a whole plane, 2048 samples
// to a row.
std::uint8_t* BlockRead::RowOut(int row) const {
  return samples_ + (static_cast<std::size_t>(row) * kSide + static_cast<std::size_t>(rect_.column)) * sampleBytes_;
}

bool BlockRead::ReadUnit(int unit, void* dataset, const std::function<bool()>& blockDone, std::string& reason) {
  GDALRasterBandH band = GDALGetRasterBand(dataset, job_.source.band);
  int width = 0, height = 0;
  GDALGetBlockSize(band, &width, &height);
  // The units and the buffer were sized for the constructor's block size; larger blocks would
  // overrun t_block.
  if (band == nullptr || width != blockWidth_ || height != blockHeight_) {
    reason = "its blocks have changed";
    return false;
  }
  const auto [top, bottom] = UnitRows(unit);
  const auto [firstRow, endRow] = [&] {
    // True for rows that end before the unit begins. Both binary searches need footprints in
    // ascending order, and they keep rows only partly inside the unit: if row i covers 2i to 2i +
    // 2, source rows 412 to 924 give plane rows 206 to 461.
    const auto reaching = [&](const Footprint& f) { return f.end <= top; };
    const auto begin = rows_.begin() + rect_.row, end = rows_.begin() + rect_.row + rect_.rows;
    const auto first = std::partition_point(begin, end, reaching);
    const auto last = std::partition_point(first, end, [&](const Footprint& f) { return f.first < bottom; });
    return std::pair{static_cast<int>(first - rows_.begin()), static_cast<int>(last - rows_.begin())};
  }();
  if (!copied_) t_sums.Reset(firstRow, endRow - firstRow, rect_.column, rect_.columns);
  t_block.resize(static_cast<std::size_t>(blockWidth_) * blockHeight_ * sampleBytes_);
  const int bandTop = windowY_ + top, bandBottom = windowY_ + bottom;
  const int bandLeft = windowX_ + sourceLeft_, bandRight = windowX_ + sourceRight_;
  for (int blockRow = bandTop / blockHeight_; blockRow * blockHeight_ < bandBottom; ++blockRow) {
    for (int blockColumn = firstBlockColumn_; blockColumn < firstBlockColumn_ + blocksAcross_; ++blockColumn) {
      if (GDALReadBlock(band, blockColumn, blockRow, t_block.data()) != CE_None) {
        reason = QuietGdalErrors::Reason("reading it failed");
        return false;
      }
      const int blockLeft = blockColumn * blockWidth_, blockTop = blockRow * blockHeight_;
      // Blocks at the rim reach past the rectangle's source area or the unit, so only the overlap
      // is used.
      const int left = std::max(blockLeft, bandLeft), right = std::min(blockLeft + blockWidth_, bandRight);
      const int partTop = std::max(blockTop, bandTop), partBottom = std::min(blockTop + blockHeight_, bandBottom);
      if (copied_) {
        // The window's pixels are the plane's samples.
        for (int y = partTop; y < partBottom; ++y)
          std::memcpy(samples_ + (static_cast<std::size_t>(y - windowY_) * kSide + (left - windowX_)) * sampleBytes_,
                      t_block.data() + (static_cast<std::size_t>(y - blockTop) * blockWidth_ + (left - blockLeft)) *
                                           sampleBytes_,
                      static_cast<std::size_t>(right - left) * sampleBytes_);
      } else {
        switch (rule_.kind) {
          case SampleKind::kByte:
            AddBlock(PartOf<std::uint8_t>(t_block.data(), blockWidth_, blockLeft, blockTop, left, right, partTop,
                                          partBottom, windowX_, windowY_),
                     columns_, rows_, rule_, t_sums);
            break;
          case SampleKind::kUInt16:
            AddBlock(PartOf<std::uint16_t>(t_block.data(), blockWidth_, blockLeft, blockTop, left, right, partTop,
                                           partBottom, windowX_, windowY_),
                     columns_, rows_, rule_, t_sums);
            break;
          case SampleKind::kInt16:
            AddBlock(PartOf<std::int16_t>(t_block.data(), blockWidth_, blockLeft, blockTop, left, right, partTop,
                                          partBottom, windowX_, windowY_),
                     columns_, rows_, rule_, t_sums);
            break;
        }
      }
      // A stop leaves the reason untouched. As with a failed block, this unit's shared rows are
      // not counted down, so they stay unwritten.
      if (blockDone && !blockDone()) return false;
    }
  }
  if (copied_) return true;
  for (int row = firstRow; row < endRow; ++row) {
    SharedRow* shared = shared_[static_cast<std::size_t>(row - rect_.row)].get();
    // No other unit reaches this row, so it is written without a lock.
    if (shared == nullptr) {
      WriteAveragedRow(t_sums, row, rule_, RowOut(row));
      continue;
    }
    // Summed in part by another unit too: the sums are exact, so their order does not matter.
    const std::lock_guard lock(shared->mutex);
    const std::int64_t* sum = t_sums.SumRow(row);
    const std::int64_t* weight = t_sums.WeightRow(row);
    if (shared->sum.empty()) {
      shared->sum.assign(sum, sum + rect_.columns);
      shared->weight.assign(weight, weight + rect_.columns);
    } else {
      for (int j = 0; j < rect_.columns; ++j) shared->sum[j] += sum[j], shared->weight[j] += weight[j];
    }
    // The unit that brings the count to zero writes the row, still under the lock.
    if (--shared->pending > 0) continue;
    // A separate object, because t_sums still holds the rows this loop has yet to handle.
    AverageSums finished;
    finished.Reset(row, 1, rect_.column, rect_.columns);
    std::copy(shared->sum.begin(), shared->sum.end(), finished.SumRow(row));
    std::copy(shared->weight.begin(), shared->weight.end(), finished.WeightRow(row));
    WriteAveragedRow(finished, row, rule_, RowOut(row));
    // Swapping with an empty vector gives the memory back at once; clear() would keep the capacity
    // until the BlockRead is destroyed.
    std::vector<std::int64_t>().swap(shared->sum);
    std::vector<std::int64_t>().swap(shared->weight);
  }
  return true;
}

}  // namespace zandrel::gdal
