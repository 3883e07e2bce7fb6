// The average gathered block by block; the rule is in the header. A block part adds to each
// plane row whose footprint reaches into it: first its columns are summed down that row's source
// rows (the first and last weighted, the others counted once), then along each plane column's
// footprint. Where a part holds no invalid sample the weights are summed without looking at the
// samples.
#include "scene/gdal/tile_average.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace zandrel::gdal {
namespace {

// The plane samples [begin, end) among `footprints` (clipped to [low, high)) whose footprints
// reach into pixels [from, to).
std::pair<int, int> Reaching(std::span<const Footprint> footprints, int low, int high, int from, int to) {
  const auto begin = footprints.begin();
  const auto first =
      std::partition_point(begin + low, begin + high, [&](const Footprint& f) { return f.end <= from; });
  const auto last = std::partition_point(first, begin + high, [&](const Footprint& f) { return f.first < to; });
  return {static_cast<int>(first - begin), static_cast<int>(last - begin)};
}

// One plane column's pixels inside the part, [from, to) from the part's left, as the sums over
// them are taken without a branch: whole pixels weigh kWholeWeight, the first `firstLess` less and
// the last (at `last`, which is `from` for a single pixel, with nothing less) `lastLess` less.
struct ColumnSpan {
  int from = 0, to = 0, last = 0;
  std::int64_t firstLess = 0, lastLess = 0;
  std::int64_t weight = 0;  // the sum of the weights of [from, to)
};

// Scratch of one thread, kept between parts.
struct Scratch {
  std::vector<ColumnSpan> spans;
  // Each column's weighted sum down a plane row's source rows, and the weight of its valid
  // samples: below 2^32 (a footprint weighs at most 32 x 2048 = 2^16 in all, a sample less than
  // 2^16), in 32 bits, signed for Int16.
  std::vector<std::uint32_t> column;
  std::vector<std::uint32_t> valid;
  std::vector<std::int64_t> running;  // the running sums of one of them
};

thread_local Scratch t_scratch;

// The column sums of one source row of weight w: set by the first row, added by the others.
// Compiled for AVX2 and AVX-512 too, where the processor has them.
template <typename Sample, typename Sum, bool kCountsValid>
inline __attribute__((always_inline)) void AddLineBody(const Sample* line, int width, std::uint32_t w, bool first,
                                                       std::int32_t noData, Sum* column, std::uint32_t* valid) {
  const Sum weight = static_cast<Sum>(w);
  if (first) {
    for (int x = 0; x < width; ++x) {
      const Sum v = static_cast<Sum>(line[x]);
      if constexpr (kCountsValid) {
        const bool ok = static_cast<std::int32_t>(line[x]) != noData;
        column[x] = ok ? v * weight : 0;
        valid[x] = ok ? w : 0;
      } else {
        column[x] = v * weight;
      }
    }
  } else {
    for (int x = 0; x < width; ++x) {
      const Sum v = static_cast<Sum>(line[x]);
      if constexpr (kCountsValid) {
        const bool ok = static_cast<std::int32_t>(line[x]) != noData;
        column[x] += ok ? v * weight : 0;
        valid[x] += ok ? w : 0;
      } else {
        column[x] += v * weight;
      }
    }
  }
}

#define ZANDREL_ADD_LINE(name, Sample, Sum, counts)                                                                 \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void name(                          \
      const Sample* line, int width, std::uint32_t w, bool first, std::int32_t noData, Sum* column,                 \
      std::uint32_t* valid) {                                                                                       \
    AddLineBody<Sample, Sum, counts>(line, width, w, first, noData, column, valid);                                 \
  }
ZANDREL_ADD_LINE(AddLineByte, std::uint8_t, std::uint32_t, false)
ZANDREL_ADD_LINE(AddLineByteValid, std::uint8_t, std::uint32_t, true)
ZANDREL_ADD_LINE(AddLineUInt16, std::uint16_t, std::uint32_t, false)
ZANDREL_ADD_LINE(AddLineUInt16Valid, std::uint16_t, std::uint32_t, true)
ZANDREL_ADD_LINE(AddLineInt16, std::int16_t, std::int32_t, false)
ZANDREL_ADD_LINE(AddLineInt16Valid, std::int16_t, std::int32_t, true)
#undef ZANDREL_ADD_LINE

template <typename Sample, bool kCountsValid>
void AddLine(const Sample* line, int width, std::uint32_t w, bool first, std::int32_t noData, std::uint32_t* column,
             std::uint32_t* valid) {
  if constexpr (std::is_same_v<Sample, std::uint8_t>) {
    (kCountsValid ? AddLineByteValid : AddLineByte)(line, width, w, first, noData, column, valid);
  } else if constexpr (std::is_same_v<Sample, std::uint16_t>) {
    (kCountsValid ? AddLineUInt16Valid : AddLineUInt16)(line, width, w, first, noData, column, valid);
  } else {
    (kCountsValid ? AddLineInt16Valid : AddLineInt16)(line, width, w, first, noData,
                                                      reinterpret_cast<std::int32_t*>(column), valid);
  }
}

// The weighted sum along a column span of the values whose running sums are `running`
// (running[x] the sum of values[0 .. x - 1]).
template <typename Sum>
inline std::int64_t SpanSum(const Sum* values, const std::int64_t* running, const ColumnSpan& span) {
  return (running[span.to] - running[span.from]) * kWholeWeight - span.firstLess * values[span.from] -
         span.lastLess * values[span.last];
}

template <typename Sum>
void RunningSums(const Sum* values, int width, std::int64_t* running) {
  std::int64_t total = 0;
  running[0] = 0;
  for (int x = 0; x < width; ++x) running[x + 1] = total += values[x];
}

// Adds the part to plane row `row` (its source rows [top, bottom) inside the part).
template <typename Sample, bool kCountsValid>
void AddToRow(const BlockPart<Sample>& part, const Footprint& rowFootprint, int top, int bottom, std::int32_t noData,
              int spanBegin, int spanCount, std::int64_t* sum, std::int64_t* weight) {
  using Sum = std::conditional_t<std::is_signed_v<Sample>, std::int32_t, std::uint32_t>;
  Scratch& s = t_scratch;
  const int width = part.right - part.left;
  std::int64_t rowWeight = 0;
  for (int y = top; y < bottom; ++y) {
    const Sample* line = part.samples + static_cast<std::size_t>(y - part.top) * part.stride;
    const std::int32_t w = rowFootprint.WeightOf(y);
    rowWeight += w;
    AddLine<Sample, kCountsValid>(line, width, static_cast<std::uint32_t>(w), y == top, noData, s.column.data(),
                                  s.valid.data());
  }
  const Sum* column = reinterpret_cast<const Sum*>(s.column.data());
  std::int64_t* running = s.running.data();
  const ColumnSpan* spans = s.spans.data();
  RunningSums(column, width, running);
  for (int k = 0; k < spanCount; ++k) sum[spanBegin + k] += SpanSum(column, running, spans[k]);
  if constexpr (kCountsValid) {
    RunningSums(s.valid.data(), width, running);
    for (int k = 0; k < spanCount; ++k) weight[spanBegin + k] += SpanSum(s.valid.data(), running, spans[k]);
  } else {
    for (int k = 0; k < spanCount; ++k) weight[spanBegin + k] += spans[k].weight * rowWeight;
  }
}

// How many samples of a line equal the nodata value.
template <typename Sample>
inline __attribute__((always_inline)) int CountLineBody(const Sample* line, int width, std::int32_t noData) {
  int count = 0;
  const Sample value = static_cast<Sample>(noData);
  for (int x = 0; x < width; ++x) count += line[x] == value ? 1 : 0;
  return count;
}

#define ZANDREL_COUNT_LINE(name, Sample)                                                                            \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) int name(                           \
      const Sample* line, int width, std::int32_t noData) {                                                         \
    return CountLineBody<Sample>(line, width, noData);                                                              \
  }
ZANDREL_COUNT_LINE(CountLineByte, std::uint8_t)
ZANDREL_COUNT_LINE(CountLineUInt16, std::uint16_t)
ZANDREL_COUNT_LINE(CountLineInt16, std::int16_t)
#undef ZANDREL_COUNT_LINE

template <typename Sample>
bool HoldsNoData(const BlockPart<Sample>& part, std::int32_t noData) {
  // A nodata value outside the type matches no sample.
  if (noData < std::numeric_limits<Sample>::min() || noData > std::numeric_limits<Sample>::max()) return false;
  const int width = part.right - part.left;
  for (int y = part.top; y < part.bottom; ++y) {
    const Sample* line = part.samples + static_cast<std::size_t>(y - part.top) * part.stride;
    int count = 0;
    if constexpr (std::is_same_v<Sample, std::uint8_t>) count = CountLineByte(line, width, noData);
    else if constexpr (std::is_same_v<Sample, std::uint16_t>) count = CountLineUInt16(line, width, noData);
    else count = CountLineInt16(line, width, noData);
    if (count != 0) return true;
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
  if (s.column.size() < width) {
    s.column.resize(width);
    s.valid.resize(width);
    s.running.resize(width + 1);
  }
  s.spans.resize(static_cast<std::size_t>(columnEnd - columnBegin));
  for (int j = columnBegin; j < columnEnd; ++j) {
    const Footprint& f = columns[j];
    ColumnSpan& span = s.spans[static_cast<std::size_t>(j - columnBegin)];
    const int from = std::max(f.first, part.left), to = std::min(f.end, part.right);
    span.from = from - part.left;
    span.to = to - part.left;
    const bool single = to - from == 1;
    span.last = single ? span.from : span.to - 1;
    span.firstLess = kWholeWeight - f.WeightOf(from);
    span.lastLess = single ? 0 : kWholeWeight - f.WeightOf(to - 1);
    span.weight = std::int64_t{kWholeWeight} * (to - from) - span.firstLess - span.lastLess;
  }
  const bool countsValid = rule.noData && HoldsNoData(part, *rule.noData);
  const std::int32_t noData = rule.noData.value_or(0);
  const int spanBegin = columnBegin - sums.FirstColumn(), spanCount = columnEnd - columnBegin;
  for (int row = rowBegin; row < rowEnd; ++row) {
    const Footprint& f = rows[row];
    const int top = std::max(f.first, part.top), bottom = std::min(f.end, part.bottom);
    std::int64_t* sum = sums.SumRow(row);
    std::int64_t* weight = sums.WeightRow(row);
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

void AverageSums::Reset(int firstRow, int rows, int firstColumn, int columns) {
  firstRow_ = firstRow, rows_ = rows, firstColumn_ = firstColumn, columns_ = columns;
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  sum_.assign(count, 0);
  weight_.assign(count, 0);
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

std::int32_t AveragedSample(std::int64_t sum, std::int64_t weight, const AverageRule& rule) {
  if (weight == 0) return rule.noData.value_or(0);
  // Both exact in double, in 2048ths squared: the quotient is that of GDAL's sums in pixels.
  const double mean = static_cast<double>(sum) / static_cast<double>(weight);
  if (rule.kind == SampleKind::kInt16) {
    // Resampled in single precision, then rounded as GDAL copies it into 16 bits.
    float value = static_cast<float>(mean);
    if (rule.noData && value == static_cast<float>(*rule.noData))
      value = static_cast<float>(Replacement(*rule.noData, rule.kind));
    const float rounded = value >= 0 ? value + 0.5f : value - 0.5f;
    constexpr float kLowest = std::numeric_limits<std::int16_t>::min(), kHighest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, kLowest, kHighest));
  }
  auto value = static_cast<std::int32_t>(mean + 0.5);
  if (rule.noData && value == *rule.noData) value = Replacement(*rule.noData, rule.kind);
  return value;
}

namespace {

// A row of averaged samples of an unsigned type, as AveragedSample gives them, in a loop the
// compiler vectorizes (AVX-512 converts 64-bit whole numbers to double).
template <typename Sample>
inline __attribute__((always_inline)) void WriteUnsignedBody(const std::int64_t* sum, const std::int64_t* weight,
                                                             int columns, bool hasNoData, std::int32_t noData,
                                                             std::int32_t replacement, Sample* out) {
  for (int j = 0; j < columns; ++j) {
    const bool any = weight[j] != 0;
    const double mean = static_cast<double>(sum[j]) / static_cast<double>(any ? weight[j] : 1);
    std::int32_t value = static_cast<std::int32_t>(mean + 0.5);
    value = hasNoData && value == noData ? replacement : value;
    out[j] = static_cast<Sample>(any ? value : noData);
  }
}

#define ZANDREL_WRITE_ROW(name, Sample)                                                                             \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void name(                          \
      const std::int64_t* sum, const std::int64_t* weight, int columns, bool hasNoData, std::int32_t noData,        \
      std::int32_t replacement, Sample* out) {                                                                      \
    WriteUnsignedBody<Sample>(sum, weight, columns, hasNoData, noData, replacement, out);                           \
  }
ZANDREL_WRITE_ROW(WriteByteRow, std::uint8_t)
ZANDREL_WRITE_ROW(WriteUInt16Row, std::uint16_t)
#undef ZANDREL_WRITE_ROW

}  // namespace

void WriteAveragedRow(const AverageSums& sums, int row, const AverageRule& rule, void* out) {
  const std::int64_t* sum = sums.SumRow(row);
  const std::int64_t* weight = sums.WeightRow(row);
  const int columns = sums.Columns();
  const bool hasNoData = rule.noData.has_value();
  const std::int32_t noData = rule.noData.value_or(0);
  const std::int32_t replacement = hasNoData ? Replacement(noData, rule.kind) : 0;
  switch (rule.kind) {
    case SampleKind::kByte:
      WriteByteRow(sum, weight, columns, hasNoData, noData, replacement, static_cast<std::uint8_t*>(out));
      break;
    case SampleKind::kUInt16:
      WriteUInt16Row(sum, weight, columns, hasNoData, noData, replacement, static_cast<std::uint16_t*>(out));
      break;
    case SampleKind::kInt16: {
      auto* samples = static_cast<std::int16_t*>(out);
      for (int j = 0; j < columns; ++j) samples[j] = static_cast<std::int16_t>(AveragedSample(sum[j], weight[j], rule));
      break;
    }
  }
}

}  // namespace zandrel::gdal
