// The average gathered block by block; the rule is in the header. A block part adds to each
// plane row whose footprint reaches into it: first its columns are summed down that row's source
// rows (the first and last weighted, the others counted once), then along each plane column's
// footprint. Where a part holds no invalid sample the weights are summed without looking at the
// samples.
#include "scene/gdal/tile_average.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernels/plane.h"

namespace zandrel::gdal {
namespace {

constexpr int kSide = kPlaneSide;

// The plane samples [begin, end) among `footprints` (clipped to [low, high)) whose footprints
// reach into pixels [from, to).
std::pair<int, int> Reaching(std::span<const Footprint> footprints, int low, int high, int from, int to) {
  const auto begin = footprints.begin();
  const auto first =
      std::partition_point(begin + low, begin + high, [&](const Footprint& f) { return f.end <= from; });
  const auto last = std::partition_point(first, begin + high, [&](const Footprint& f) { return f.first < to; });
  return {static_cast<int>(first - begin), static_cast<int>(last - begin)};
}

// One plane column's pixels inside the part, from the part's left, and their weights.
struct ColumnSpan {
  int from = 0, to = 0;  // [from, to)
  std::int64_t firstWeight = 0, lastWeight = 0;
  double weight = 0;  // the sum of the weights of [from, to)
};

// Scratch of one thread, kept between parts.
struct Scratch {
  std::vector<ColumnSpan> spans;
  std::vector<std::int32_t> middle, edges;         // the column sums of the samples
  std::vector<std::int32_t> middleCount, edgeCount;  // of the valid samples' weights
  std::vector<std::int64_t> column;                  // middle * kWholeWeight + edges
};

thread_local Scratch t_scratch;

template <typename Sample>
std::int32_t Valid(Sample v, std::int32_t noData) {
  return static_cast<std::int32_t>(v) != noData ? 1 : 0;
}

// The weighted sum along each column span of `values` (one per pixel of the part).
inline std::int64_t SpanSum(const std::int64_t* values, const ColumnSpan& span) {
  if (span.to - span.from == 1) return values[span.from] * span.firstWeight;
  std::int64_t middle = 0;
  for (int x = span.from + 1; x < span.to - 1; ++x) middle += values[x];
  return values[span.from] * span.firstWeight + middle * kWholeWeight + values[span.to - 1] * span.lastWeight;
}

// Adds the part to plane row `row` (its source rows [top, bottom) inside the part).
template <typename Sample, bool kCountsValid>
void AddToRow(const BlockPart<Sample>& part, const Footprint& rowFootprint, int top, int bottom, std::int32_t noData,
              int spanBegin, int spanCount, double* sum, double* weight) {
  Scratch& s = t_scratch;
  const int width = part.right - part.left;
  std::int32_t* middle = s.middle.data();
  std::int32_t* edges = s.edges.data();
  std::int32_t* middleCount = s.middleCount.data();
  std::int32_t* edgeCount = s.edgeCount.data();
  std::fill(middle, middle + width, 0);
  std::fill(edges, edges + width, 0);
  if constexpr (kCountsValid) {
    std::fill(middleCount, middleCount + width, 0);
    std::fill(edgeCount, edgeCount + width, 0);
  }
  double rowWeight = 0;
  for (int y = top; y < bottom; ++y) {
    const Sample* line = part.samples + static_cast<std::size_t>(y - part.top) * part.stride;
    const std::int32_t w = rowFootprint.WeightOf(y);
    rowWeight += w;
    if (w == kWholeWeight) {
      for (int x = 0; x < width; ++x) {
        const std::int32_t v = line[x];
        if constexpr (kCountsValid) {
          const std::int32_t valid = Valid(line[x], noData);
          middle[x] += valid * v;
          middleCount[x] += valid;
        } else {
          middle[x] += v;
        }
      }
    } else {
      for (int x = 0; x < width; ++x) {
        const std::int32_t v = line[x];
        if constexpr (kCountsValid) {
          const std::int32_t valid = Valid(line[x], noData);
          edges[x] += valid * v * w;
          edgeCount[x] += valid * w;
        } else {
          edges[x] += v * w;
        }
      }
    }
  }
  std::int64_t* column = s.column.data();
  for (int x = 0; x < width; ++x) column[x] = static_cast<std::int64_t>(middle[x]) * kWholeWeight + edges[x];
  const ColumnSpan* spans = s.spans.data();
  for (int k = 0; k < spanCount; ++k) sum[spanBegin + k] += static_cast<double>(SpanSum(column, spans[k]));
  if constexpr (kCountsValid) {
    for (int x = 0; x < width; ++x)
      column[x] = static_cast<std::int64_t>(middleCount[x]) * kWholeWeight + edgeCount[x];
    for (int k = 0; k < spanCount; ++k) weight[spanBegin + k] += static_cast<double>(SpanSum(column, spans[k]));
  } else {
    for (int k = 0; k < spanCount; ++k) weight[spanBegin + k] += spans[k].weight * rowWeight;
  }
}

template <typename Sample>
bool HoldsNoData(const BlockPart<Sample>& part, std::int32_t noData) {
  const int width = part.right - part.left;
  for (int y = part.top; y < part.bottom; ++y) {
    const Sample* line = part.samples + static_cast<std::size_t>(y - part.top) * part.stride;
    bool found = false;
    for (int x = 0; x < width; ++x) found |= static_cast<std::int32_t>(line[x]) == noData;
    if (found) return true;
  }
  return false;
}

template <typename Sample>
void Add(const BlockPart<Sample>& part, std::span<const Footprint> columns, std::span<const Footprint> rows,
         const AverageRule& rule, AverageSums& sums) {
  const auto [rowBegin, rowEnd] =
      Reaching(rows, sums.FirstRow(), sums.FirstRow() + sums.Rows(), part.top, part.bottom);
  const auto [columnBegin, columnEnd] =
      Reaching(columns, sums.FirstColumn(), sums.FirstColumn() + sums.Columns(), part.left, part.right);
  if (rowBegin >= rowEnd || columnBegin >= columnEnd) return;
  Scratch& s = t_scratch;
  const std::size_t width = static_cast<std::size_t>(part.right - part.left);
  if (s.middle.size() < width) {
    s.middle.resize(width);
    s.edges.resize(width);
    s.middleCount.resize(width);
    s.edgeCount.resize(width);
    s.column.resize(width);
  }
  s.spans.resize(static_cast<std::size_t>(columnEnd - columnBegin));
  for (int j = columnBegin; j < columnEnd; ++j) {
    const Footprint& f = columns[j];
    ColumnSpan& span = s.spans[static_cast<std::size_t>(j - columnBegin)];
    const int from = std::max(f.first, part.left), to = std::min(f.end, part.right);
    span.from = from - part.left;
    span.to = to - part.left;
    span.firstWeight = f.WeightOf(from);
    span.lastWeight = f.WeightOf(to - 1);
    span.weight = to - from == 1 ? static_cast<double>(span.firstWeight)
                                 : static_cast<double>(span.firstWeight + span.lastWeight +
                                                       std::int64_t{kWholeWeight} * (to - from - 2));
  }
  const bool countsValid = rule.noData && HoldsNoData(part, *rule.noData);
  const std::int32_t noData = rule.noData.value_or(0);
  const int spanBegin = columnBegin - sums.FirstColumn(), spanCount = columnEnd - columnBegin;
  for (int row = rowBegin; row < rowEnd; ++row) {
    const Footprint& f = rows[row];
    const int top = std::max(f.first, part.top), bottom = std::min(f.end, part.bottom);
    double* sum = sums.SumRow(row);
    double* weight = sums.WeightRow(row);
    if (countsValid)
      AddToRow<Sample, true>(part, f, top, bottom, noData, spanBegin, spanCount, sum, weight);
    else
      AddToRow<Sample, false>(part, f, top, bottom, noData, spanBegin, spanCount, sum, weight);
  }
}

// The value GDAL puts in place of a mean that equals the nodata value.
std::int32_t Replacement(std::int32_t noData, SampleKind kind) {
  const std::int32_t top = kind == SampleKind::kByte     ? std::numeric_limits<std::uint8_t>::max()
                           : kind == SampleKind::kUInt16 ? std::numeric_limits<std::uint16_t>::max()
                                                         : std::numeric_limits<std::int16_t>::max();
  return noData == top ? noData - 1 : noData + 1;
}

}  // namespace

std::vector<Footprint> PlaneFootprints(int size) {
  std::vector<Footprint> footprints(kSide);
  const std::int64_t n = size;
  for (std::int64_t j = 0; j < kSide; ++j) {
    // j r and (j + 1) r in 2048ths of a pixel.
    const std::int64_t start = j * n, stop = (j + 1) * n;
    Footprint& f = footprints[static_cast<std::size_t>(j)];
    f.first = static_cast<int>(start / kSide);
    f.end = static_cast<int>((stop + kSide - 1) / kSide);
    if (f.end == f.first) ++f.end;
    f.end = std::min(f.end, size);
    f.firstWeight = f.end == f.first + 1 ? kWholeWeight : static_cast<std::int32_t>(kSide - (start - f.first * std::int64_t{kSide}));
    f.lastWeight = static_cast<std::int32_t>(kSide - (f.end * std::int64_t{kSide} - stop));
    if (f.end == f.first + 1) f.lastWeight = f.firstWeight;
  }
  return footprints;
}

void AverageSums::Reset(int firstRow, int rows, int firstColumn, int columns) {
  firstRow_ = firstRow, rows_ = rows, firstColumn_ = firstColumn, columns_ = columns;
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  sum_.assign(count, 0.0);
  weight_.assign(count, 0.0);
}

void AddBlock(const BlockPart<std::uint8_t>& part, std::span<const Footprint> columns,
              std::span<const Footprint> rows, const AverageRule& rule, AverageSums& sums) {
  Add(part, columns, rows, rule, sums);
}
void AddBlock(const BlockPart<std::uint16_t>& part, std::span<const Footprint> columns,
              std::span<const Footprint> rows, const AverageRule& rule, AverageSums& sums) {
  Add(part, columns, rows, rule, sums);
}
void AddBlock(const BlockPart<std::int16_t>& part, std::span<const Footprint> columns,
              std::span<const Footprint> rows, const AverageRule& rule, AverageSums& sums) {
  Add(part, columns, rows, rule, sums);
}

std::int32_t AveragedSample(double sum, double weight, const AverageRule& rule) {
  if (weight == 0) return rule.noData.value_or(0);
  // Both in 2048ths squared: the quotient is that of GDAL's sums in pixels.
  const double mean = sum / weight;
  if (rule.kind == SampleKind::kInt16) {
    // Resampled in single precision, then rounded as GDAL copies it into 16 bits.
    float value = static_cast<float>(mean);
    if (rule.noData && value == static_cast<float>(*rule.noData))
      value = static_cast<float>(Replacement(*rule.noData, rule.kind));
    const float rounded = value >= 0 ? value + 0.5f : value - 0.5f;
    return static_cast<std::int32_t>(std::clamp(rounded, -32768.0f, 32767.0f));
  }
  auto value = static_cast<std::int32_t>(mean + 0.5);
  if (rule.noData && value == *rule.noData) value = Replacement(*rule.noData, rule.kind);
  return value;
}

void WriteAveragedRow(const AverageSums& sums, int row, const AverageRule& rule, void* out) {
  const double* sum = sums.SumRow(row);
  const double* weight = sums.WeightRow(row);
  const int columns = sums.Columns();
  switch (rule.kind) {
    case SampleKind::kByte: {
      auto* samples = static_cast<std::uint8_t*>(out);
      for (int j = 0; j < columns; ++j) samples[j] = static_cast<std::uint8_t>(AveragedSample(sum[j], weight[j], rule));
      break;
    }
    case SampleKind::kUInt16: {
      auto* samples = static_cast<std::uint16_t*>(out);
      for (int j = 0; j < columns; ++j) samples[j] = static_cast<std::uint16_t>(AveragedSample(sum[j], weight[j], rule));
      break;
    }
    case SampleKind::kInt16: {
      auto* samples = static_cast<std::int16_t*>(out);
      for (int j = 0; j < columns; ++j) samples[j] = static_cast<std::int16_t>(AveragedSample(sum[j], weight[j], rule));
      break;
    }
  }
}

}  // namespace zandrel::gdal
