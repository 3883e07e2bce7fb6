// What the last load read, kept for the next: each plane's resampled samples before the stretch
// and what they were read from. A zoom or pan step whose window differs from the last only by a
// whole number of plane samples (both windows whole pixels of one size, read with a resampling
// whose samples each depend only on the source pixels under them: an average, a copy or the
// nearest pixel) takes the kept samples moved by that much and reads only the strips that the
// move exposes; with every weight a whole number of 2048ths of a pixel, each moved sample is the
// very value a fresh read of the new window gives. The stretch is then taken afresh over the
// whole plane, so the planes are those of a fresh load bit for bit. Nothing the callers do changes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/gdal/band_reader.h"
#include "scene/gdal/block_read.h"
#include "scene/gdal/dataset_pool.h"

namespace zandrel::gdal {

// At most this much is kept: seven 16-bit planes (56 MiB) are; seven of double precision are not.
inline constexpr std::size_t kMostKeptBytes = std::size_t{128} << 20;

struct KeptPlane {
  std::string chosen, folder, named;  // the source band's file, as SourceBand names it
  int band = 0;
  FileIdentity identity;
  GDALDataType type = GDT_Unknown, sampleType = GDT_Unknown;
  std::optional<double> noData;
  bool zeroIsFill = false;
  SourceWindow window;
  std::unique_ptr<std::uint8_t[]> samples;  // kPlaneSamples of sampleType
  // The plane's greys and the fixed range they were stretched between, if one was given: a step
  // with the same range moves the greys too and stretches only the exposed strips.
  std::unique_ptr<std::uint8_t[]> greys;
  std::optional<StretchRange> fixed;
};

using KeptPlanes = std::array<std::optional<KeptPlane>, kBandCount>;

// A plane's kept form: what the job reads from, its samples, and its greys.
KeptPlane MakeKeptPlane(const PlaneJob& job, const FileIdentity& identity, std::unique_ptr<std::uint8_t[]> samples,
                        std::unique_ptr<std::uint8_t[]> greys, const std::optional<StretchRange>& fixed);
// Whether kept samples were read from the very band (and state of its file) that the job reads.
bool SameSource(const KeptPlane& kept, const PlaneJob& job, const FileIdentity& identity);

// The move (columns, rows: where the new window lies right of and below the old one, in plane
// samples) that takes the kept samples to the new window's, where there is one; a move of a
// plane or more exposes everything and is none.
std::optional<std::array<int, 2>> PlaneShift(const SourceWindow& kept, const SourceWindow& now);
// Moves a plane's samples in place: sample (row, column) takes that of (row + dy, column + dx);
// the exposed ones are left as they were.
void ShiftSamples(std::uint8_t* samples, std::size_t sampleBytes, int dx, int dy);
// The same from one plane into another.
void ShiftSamplesInto(const std::uint8_t* from, std::uint8_t* to, std::size_t sampleBytes, int dx, int dy);
// The parts of the plane that a move exposes: a strip of columns the plane's height, and a strip
// of rows across the rest.
std::vector<PlaneRect> ExposedRects(int dx, int dy);

// The planes kept by the last load that ended well, taken out (a load running meanwhile finds none).
KeptPlanes TakeKeptPlanes();
// Keeps a load's planes for the next (within kMostKeptBytes).
void KeepPlanes(KeptPlanes planes);

}  // namespace zandrel::gdal
