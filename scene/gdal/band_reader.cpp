// GDAL reads the fractional window with RasterIOEx, averaging when that window is wider than
// 2048 pixels; when it is narrower (or exactly 2048, a copy sample for sample) each plane sample
// takes the source pixel its centre falls in, GDAL's nearest resampling, which places sample i at
// x + (i + 0.5) x width / 2048 (less 1e-10, so that a centre on a pixel's edge takes the pixel
// before it): the pixel the readout names, shown as a block once a zoom is deep enough. This is
// the resampling of `gdal_translate -srcwin ... -outsize 2048 2048 -r average|near`. GDAL rounds
// what it averages from an integer band to whole numbers, halves away from zero. Overviews are
// never used: every sample of the window counts.
#include "scene/gdal/band_reader.h"

#include <gdal_vrt.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "scene/gdal/scene_file_system.h"
#include "scene/percentile_stretch.h"

namespace zandrel::gdal {
namespace {

constexpr int kSide = kPlaneSide;

GDALRIOResampleAlg ResamplingFor(const SourceWindow& window) {
  if (window.width > kSide) return GRIORA_Average;
  return GRIORA_NearestNeighbour;
}

// The first error or warning GDAL reports while a read runs, kept as the read's reason: a read
// that went wrong stops at GDAL's next report of progress instead of reading on to its end (a
// TIFF whose block counts GDAL ignores read 4 billion empty samples before failing), and its
// reason is GDAL's first word on it, not the "User terminated" of the stop.
class FirstProblem {
 public:
  FirstProblem() { CPLPushErrorHandlerEx(Keep, this); }
  ~FirstProblem() { CPLPopErrorHandler(); }
  FirstProblem(const FirstProblem&) = delete;
  FirstProblem& operator=(const FirstProblem&) = delete;

  bool Seen() const { return seen_; }
  const std::string& Message() const { return message_; }

 private:
  static void CPL_STDCALL Keep(CPLErr kind, CPLErrorNum, const char* message) {
    auto* problem = static_cast<FirstProblem*>(CPLGetErrorHandlerUserData());
    if (problem == nullptr || problem->seen_ || (kind != CE_Warning && kind != CE_Failure && kind != CE_Fatal)) return;
    problem->seen_ = true;
    problem->message_ = message != nullptr ? message : "";
  }

  bool seen_ = false;
  std::string message_;
};

struct ProgressData {
  const ReadProgress& progress;
  const FirstProblem& problem;
};

int GdalProgress(double fraction, const char*, void* data) {
  const auto& [progress, problem] = *static_cast<const ProgressData*>(data);
  if (problem.Seen()) return FALSE;
  return !progress || progress(fraction) ? TRUE : FALSE;
}

// Landsat bands give 0 as fill; a band that does not say so itself is read through a virtual
// copy that does, so that fill takes no part in averages: the copy that
// `gdal_translate -of VRT -b BAND -a_nodata 0` makes (one simple source over the whole band, the
// band's blocks), built here without its georeferencing, which the read does not need and which
// cost each reader a search of PROJ's database, one reader at a time.
Dataset FillMarkedCopy(void* dataset, int band, std::string& reason) {
  GDALRasterBandH source = GDALGetRasterBand(dataset, band);
  const int width = GDALGetRasterBandXSize(source), height = GDALGetRasterBandYSize(source);
  int blockWidth = 0, blockHeight = 0;
  GDALGetBlockSize(source, &blockWidth, &blockHeight);
  Dataset copy(VRTCreate(width, height));
  const StringList options =
      MakeStringList({"BLOCKXSIZE=" + std::to_string(blockWidth), "BLOCKYSIZE=" + std::to_string(blockHeight)});
  GDALRasterBandH marked = nullptr;
  if (copy && VRTAddBand(copy.get(), GDALGetRasterDataType(source), options.get()) == CE_None)
    marked = GDALGetRasterBand(copy.get(), 1);
  if (marked == nullptr ||
      VRTAddSimpleSource(marked, source, 0, 0, width, height, 0, 0, width, height, nullptr, VRT_NODATA_UNSET) !=
          CE_None ||
      GDALSetRasterNoDataValue(marked, 0) != CE_None) {
    reason = QuietGdalErrors::Reason("it cannot be read with 0 as its fill value");
    return nullptr;
  }
  return copy;
}

// Reads rows first .. first + rows - 1 of the plane: the matching part of the window.
bool ReadRows(GDALRasterBandH band, const SourceWindow& whole, int first, int rows, GDALDataType bufferType,
              const ReadProgress& progress, void* samples, std::string& reason) {
  SourceWindow window = whole;
  window.height = whole.height / kSide * rows;
  window.y = whole.y + whole.height / kSide * first;
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = ResamplingFor(whole);
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = window.x;
  extra.dfYOff = window.y;
  extra.dfXSize = window.width;
  extra.dfYSize = window.height;
  const FirstProblem problem;
  ProgressData data{progress, problem};
  extra.pfnProgress = GdalProgress;
  extra.pProgressData = &data;
  // The whole pixels that hold the fractional window, within the raster.
  const int x = static_cast<int>(std::floor(window.x));
  const int y = static_cast<int>(std::floor(window.y));
  const int width = std::min(static_cast<int>(std::ceil(window.x + window.width)), GDALGetRasterBandXSize(band)) - x;
  const int height = std::min(static_cast<int>(std::ceil(window.y + window.height)), GDALGetRasterBandYSize(band)) - y;
  const std::size_t offset = static_cast<std::size_t>(first) * kSide * GDALGetDataTypeSizeBytes(bufferType);
  CPLErrorReset();
  // A warning is a read that went wrong too: a truncated JPEG reads on as grey with one.
  const CPLErr read = GDALRasterIOEx(band, GF_Read, x, y, width, height, static_cast<std::uint8_t*>(samples) + offset,
                                     kSide, rows, bufferType, 0, 0, &extra);
  if (problem.Seen()) {
    reason = "reading it failed: " + EscapeControlCharacters(problem.Message());
    return false;
  }
  if (read != CE_None || CPLGetLastErrorType() != CE_None) {
    reason = QuietGdalErrors::Reason("reading it failed");
    return false;
  }
  return true;
}

// Whether the band's samples may be read in their own type of 16 bits: every value it resamples
// to is a whole number of its type (GDAL rounds), and so is the nodata value that GDAL writes
// where nothing valid is under a sample, if the band has one.
template <typename Sample>
bool HoldsItsNoData(std::optional<double> noData) {
  return !noData || (*noData >= std::numeric_limits<Sample>::min() && *noData <= std::numeric_limits<Sample>::max() &&
                     std::floor(*noData) == *noData);
}

// Landsat's fill marked as nodata where the band does not say so itself.
bool MarksFill(const PlaneJob& job) { return job.type != GDT_Byte && job.source.zeroIsFill && !job.noData; }

std::optional<double> NoDataRead(const PlaneJob& job) { return MarksFill(job) ? std::optional<double>(0) : job.noData; }

// The buffer the band is resampled into: Byte as it is, 16-bit bands in their own type (half the
// memory of single precision, and a stretch by counting), the others in single precision, which
// holds every value of these types exactly, or double.
GDALDataType BufferType(const PlaneJob& job) {
  switch (job.type) {
    case GDT_Byte: return GDT_Byte;
    case GDT_UInt16: return HoldsItsNoData<std::uint16_t>(NoDataRead(job)) ? GDT_UInt16 : GDT_Float32;
    case GDT_Int16: return HoldsItsNoData<std::int16_t>(NoDataRead(job)) ? GDT_Int16 : GDT_Float32;
    case GDT_Float32: return GDT_Float32;
    default: return GDT_Float64;
  }
}

template <typename Sample>
std::optional<StretchRange> StretchSamples(const std::uint8_t* samples, const PlaneJob& job,
                                           const SceneStretch& stretch, const std::optional<StretchRange>& fixed,
                                           std::uint8_t* plane, const std::uint8_t* excluded) {
  SampleValidity validity;
  validity.noData = NoDataRead(job);
  validity.zeroIsFill = job.source.zeroIsFill;
  validity.excluded = excluded;
  return StretchToGrey(reinterpret_cast<const Sample*>(samples), kPlaneSamples, validity, stretch, plane, fixed);
}

}  // namespace

int ExactRowParts(const SourceWindow& window, int wanted) {
  // On a grid of 2^-20 and under 2^30, every row's place in a part (y + height / 2048 * row and
  // the sums GDAL forms from it) is exact, so that it is the same as in one read.
  constexpr double kGrid = 1 << 20, kLargest = 1 << 30;
  const auto onGrid = [&](double v) {
    return v >= 0 && v < kLargest && std::floor(v * kGrid) == v * kGrid;
  };
  if (!onGrid(window.y) || !onGrid(window.height)) return 1;
  int parts = 1;
  while (parts * 2 <= std::min(wanted, kMostPlaneParts)) parts *= 2;
  return parts;
}

PlaneRead::PlaneRead(const PlaneJob& job, const SceneStretch& stretch, const std::optional<StretchRange>& fixed,
                     std::uint8_t* plane, int parts)
    : job_(job), stretch_(stretch), fixed_(fixed), plane_(plane), parts_(std::clamp(parts, 1, kMostPlaneParts)),
      bufferType_(BufferType(job)), stretchesBytes_(bufferType_ == GDT_Byte && (stretch.given || fixed.has_value())),
      pending_(parts_) {}

PlaneRead::~PlaneRead() = default;

std::int64_t PlaneRead::SampleBytes() const {
  // A Byte band is read straight into its plane, unless it is stretched.
  return bufferType_ == GDT_Byte && !stretchesBytes_ ? 0
                                                      : std::int64_t{kPlaneSamples} * GDALGetDataTypeSizeBytes(bufferType_);
}

bool PlaneRead::ReadPart(int part, const std::function<bool(double)>& progress, const std::function<bool()>& stopped,
                         std::string& reason) {
  const ReadProgress report = [&](double fraction) {
    done_[part] = fraction;
    double sum = 0;
    for (int i = 0; i < parts_; ++i) sum += done_[i];
    return !progress || progress(sum / parts_);
  };
  // The samples are taken when the first part starts and let go once stretched; not cleared first,
  // since the parts write every sample.
  std::call_once(allocated_, [this] {
    if (bufferType_ != GDT_Byte || stretchesBytes_)
      samples_.reset(new std::uint8_t[kPlaneSamples * static_cast<std::size_t>(GDALGetDataTypeSizeBytes(bufferType_))]);
  });
  const bool read = [&] {
    const QuietGdalErrors quiet;
    // Every file GDAL opens while reading is the scene's, and a cancelled load's reads fail.
    const SceneFileScope scope(job_.source.chosen, stopped);
    const auto refused = [&] {
      if (scope.Refusal().empty()) return false;
      reason = scope.Refusal();
      return true;
    };
    Dataset dataset = OpenSceneRaster(job_.source.chosen, job_.source.named, reason);
    if (!dataset) return false;
    GDALRasterBandH band = GDALGetRasterBand(dataset.get(), job_.source.band);
    Dataset fillMarked;
    if (MarksFill(job_)) {
      fillMarked = FillMarkedCopy(dataset.get(), job_.source.band, reason);
      if (!fillMarked) return false;
      band = GDALGetRasterBand(fillMarked.get(), 1);
    }
    const int rows = kSide / parts_;
    void* samples = bufferType_ == GDT_Byte && !stretchesBytes_ ? static_cast<void*>(plane_) : samples_.get();
    const bool done = ReadRows(band, job_.window, part * rows, rows, bufferType_, report, samples, reason);
    return !refused() && done;
  }();
  if (!read) failed_ = true;
  // The last part to finish stretches, once every part has read.
  if (pending_.fetch_sub(1) != 1 || failed_) return read;
  switch (bufferType_) {
    case GDT_Byte:
      if (stretchesBytes_) range_ = StretchSamples<std::uint8_t>(samples_.get(), job_, stretch_, fixed_, plane_, excluded_);
      break;
    case GDT_UInt16: range_ = StretchSamples<std::uint16_t>(samples_.get(), job_, stretch_, fixed_, plane_, excluded_); break;
    case GDT_Int16: range_ = StretchSamples<std::int16_t>(samples_.get(), job_, stretch_, fixed_, plane_, excluded_); break;
    case GDT_Float32: range_ = StretchSamples<float>(samples_.get(), job_, stretch_, fixed_, plane_, excluded_); break;
    default: range_ = StretchSamples<double>(samples_.get(), job_, stretch_, fixed_, plane_, excluded_); break;
  }
  if (!keepSamples_) samples_.reset();
  return read;
}

GDALRIOResampleAlg PlaneResampling(const SourceWindow& window) { return ResamplingFor(window); }
GDALDataType PlaneSampleType(const PlaneJob& job) { return BufferType(job); }
std::optional<double> ResamplingNoData(const PlaneJob& job) { return NoDataRead(job); }
bool ReadsFillAsNoData(const PlaneJob& job) { return MarksFill(job); }
Dataset FillMarkedBand(void* dataset, int band, std::string& reason) { return FillMarkedCopy(dataset, band, reason); }

std::optional<StretchRange> StretchPlane(const PlaneJob& job, const std::uint8_t* samples, std::size_t count,
                                         const SceneStretch& stretch, const std::optional<StretchRange>& fixed,
                                         std::uint8_t* plane, const std::uint8_t* excluded) {
  SampleValidity validity;
  validity.noData = NoDataRead(job);
  validity.zeroIsFill = job.source.zeroIsFill;
  validity.excluded = excluded;
  switch (BufferType(job)) {
    case GDT_Byte:
      // Taken as it is, unless a stretch is asked for or kept, as PlaneRead takes it.
      if (stretch.given || fixed) return StretchToGrey(samples, count, validity, stretch, plane, fixed);
      std::copy(samples, samples + count, plane);
      return std::nullopt;
    case GDT_UInt16:
      return StretchToGrey(reinterpret_cast<const std::uint16_t*>(samples), count, validity, stretch, plane, fixed);
    case GDT_Int16:
      return StretchToGrey(reinterpret_cast<const std::int16_t*>(samples), count, validity, stretch, plane, fixed);
    case GDT_Float32:
      return StretchToGrey(reinterpret_cast<const float*>(samples), count, validity, stretch, plane, fixed);
    default: return StretchToGrey(reinterpret_cast<const double*>(samples), count, validity, stretch, plane, fixed);
  }
}

}  // namespace zandrel::gdal
