/*
 * Carries plane samples over from one load to the next, so that a window moved by whole plane
 * samples need read only the strips it newly uncovers. KeepPlanes stores planes packed by
 * MakeKeptPlane, and TakeKeptPlanes hands them out again. SameSource then tells whether a plane
 * still fits the job, PlaneShift how far it moved, ShiftSamples or ShiftSamplesInto move the
 * overlap, and ExposedRects names the rest. The store is one process-wide set behind a mutex.
 */
#include "scene/gdal/step_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace zandrel::gdal {
namespace {

constexpr int kSide = kPlaneSide;

std::mutex g_kept;
KeptPlanes* g_planes = nullptr;  // never destroyed, as the datasets are not

// Below 1e15 a double holds whole numbers exactly; infinity and not a number both fail.
bool WholeNumber(double v) { return std::floor(v) == v && std::fabs(v) < 1e15; }

// The plane samples a move of `pixels` over a window of `size` pixels makes, where whole.
std::optional<int> SamplesOf(double pixels, double size) {
  // With a window twice kSide wide, a move of 10 pixels is 5 samples, while 5 pixels would be 2.5
  // and is refused.
  const double samples = pixels * kSide / size;  // exact: a whole number over a power of two
  if (!WholeNumber(samples) || std::fabs(samples) >= kSide) return std::nullopt;
  return static_cast<int>(samples);
}

// Average and nearest draw on the pixels under a sample, so it stays right when the window moves;
// wider kernels also draw on neighbours, which the window's edge cuts off.
bool ResamplesLocally(const SourceWindow& window) {
  const GDALRIOResampleAlg resampling = PlaneResampling(window);
  return resampling == GRIORA_Average || resampling == GRIORA_NearestNeighbour;
}

}  // namespace

KeptPlane MakeKeptPlane(const PlaneJob& job, const FileIdentity& identity, std::unique_ptr<std::uint8_t[]> samples,
                        std::unique_ptr<std::uint8_t[]> greys, const std::optional<StretchRange>& fixed) {
  KeptPlane kept;
  kept.greys = std::move(greys);
  kept.fixed = fixed;
  kept.chosen = job.source.chosen.real;
  kept.folder = job.source.chosen.folder;
  kept.named = job.source.named;
  kept.band = job.source.band;
  kept.identity = identity;
  kept.type = job.type;
  kept.sampleType = PlaneSampleType(job);
  kept.noData = job.noData;
  kept.zeroIsFill = job.source.zeroIsFill;
  kept.window = job.window;
  kept.samples = std::move(samples);
  return kept;
}

// A negative size never matches. The window is left out here, since PlaneShift compares it.
bool SameSource(const KeptPlane& kept, const PlaneJob& job, const FileIdentity& identity) {
  return kept.samples && identity.size >= 0 && kept.identity == identity && kept.chosen == job.source.chosen.real &&
         kept.folder == job.source.chosen.folder && kept.named == job.source.named && kept.band == job.source.band &&
         kept.type == job.type && kept.sampleType == PlaneSampleType(job) && kept.noData == job.noData &&
         kept.zeroIsFill == job.source.zeroIsFill;
}

std::optional<std::array<int, 2>> PlaneShift(const SourceWindow& kept, const SourceWindow& now) {
  for (const SourceWindow* w : {&kept, &now})
    if (!WholeNumber(w->x) || !WholeNumber(w->y) || !WholeNumber(w->width) || !WholeNumber(w->height) ||
        w->width < 1 || w->height < 1 || w->width > static_cast<double>(kLargestWindowSide) ||
        w->height > static_cast<double>(kLargestWindowSide))
      return std::nullopt;
  if (kept.width != now.width || kept.height != now.height || !ResamplesLocally(now)) return std::nullopt;
  const std::optional<int> dx = SamplesOf(now.x - kept.x, now.width);
  const std::optional<int> dy = SamplesOf(now.y - kept.y, now.height);
  if (!dx || !dy) return std::nullopt;
  return std::array<int, 2>{*dx, *dy};
}

// Positive dx and dy move the content left and up: with dx 3, column 3 lands in column 0. Both
// must be smaller than kSide in magnitude. Uncovered samples keep their old bytes.
void ShiftSamples(std::uint8_t* samples, std::size_t sampleBytes, int dx, int dy) {
  const std::size_t line = static_cast<std::size_t>(kSide) * sampleBytes;
  const std::size_t kept = static_cast<std::size_t>(kSide - std::abs(dx)) * sampleBytes;
  const std::size_t to = dx < 0 ? static_cast<std::size_t>(-dx) * sampleBytes : 0;
  const std::size_t from = dx > 0 ? static_cast<std::size_t>(dx) * sampleBytes : 0;
  const auto move = [&](int row) {
    std::memmove(samples + static_cast<std::size_t>(row) * line + to,
                 samples + static_cast<std::size_t>(row + dy) * line + from, kept);
  };
  // Rows are taken from below when moving up, so that none is overwritten before it is moved.
  if (dy >= 0) {
    for (int row = 0; row + dy < kSide; ++row) move(row);
  } else {
    for (int row = kSide - 1; row + dy >= 0; --row) move(row);
  }
}

void ShiftSamplesInto(const std::uint8_t* from, std::uint8_t* to, std::size_t sampleBytes, int dx, int dy) {
  const std::size_t line = static_cast<std::size_t>(kSide) * sampleBytes;
  const std::size_t kept = static_cast<std::size_t>(kSide - std::abs(dx)) * sampleBytes;
  const std::size_t into = dx < 0 ? static_cast<std::size_t>(-dx) * sampleBytes : 0;
  const std::size_t outOf = dx > 0 ? static_cast<std::size_t>(dx) * sampleBytes : 0;
  // Only rows whose source row exists: with dy -2 the first is row 2, taken from row 0.
  for (int row = std::max(0, -dy); row < std::min(kSide, kSide - dy); ++row)
    std::memcpy(to + static_cast<std::size_t>(row) * line + into, from + static_cast<std::size_t>(row + dy) * line + outOf,
                kept);
}

// The two strips do not overlap: the column strip has full height, the row strip only the kept
// columns. With dx 3 and dy -2 they are the last 3 columns and the first 2 rows without those
// columns.
std::vector<PlaneRect> ExposedRects(int dx, int dy) {
  std::vector<PlaneRect> rects;
  const int keptColumns = kSide - std::abs(dx), keptRows = kSide - std::abs(dy);
  const int keptColumn = dx < 0 ? -dx : 0;
  if (dx != 0) rects.push_back({0, kSide, dx > 0 ? keptColumns : 0, std::abs(dx)});
  if (dy != 0) rects.push_back({dy > 0 ? keptRows : 0, std::abs(dy), keptColumn, keptColumns});
  return rects;
}

// Empties the store, so two loads never hold the same buffers.
KeptPlanes TakeKeptPlanes() {
  const std::lock_guard lock(g_kept);
  if (g_planes == nullptr) return {};
  return std::exchange(*g_planes, KeptPlanes{});
}

void KeepPlanes(KeptPlanes planes) {
  std::size_t bytes = 0;
  for (std::optional<KeptPlane>& plane : planes) {
    if (!plane) continue;
    // The added 1 is the grey byte of each sample.
    bytes += kPlaneSamples * (static_cast<std::size_t>(GDALGetDataTypeSizeBytes(plane->sampleType)) + 1);
    // A dropped plane's bytes stay in the sum, so every plane after it is dropped too.
    if (bytes > kMostKeptBytes) plane.reset();
  }
  const std::lock_guard lock(g_kept);
  if (g_planes == nullptr) g_planes = new KeptPlanes;
  *g_planes = std::move(planes);
}

}  // namespace zandrel::gdal
