// GDAL reads the fractional window with RasterIOEx, averaging when that window is wider than
// 2048 pixels and interpolating bilinearly when narrower (a window of exactly 2048 is copied
// sample for sample): the resampling of `gdal_translate -srcwin ... -outsize 2048 2048 -r
// average|bilinear`. GDAL rounds what it resamples from an integer band to whole numbers, halves
// away from zero. Overviews are never used: every sample of the window counts.
#include "scene/gdal/band_reader.h"

#include <gdal_utils.h>

#include <cmath>
#include <limits>
#include <memory>

#include "scene/percentile_stretch.h"

namespace zandrel::gdal {
namespace {

constexpr int kSide = kPlaneSide;

GDALRIOResampleAlg ResamplingFor(const SourceWindow& window) {
  if (window.width > kSide) return GRIORA_Average;
  if (window.width < kSide) return GRIORA_Bilinear;
  return GRIORA_NearestNeighbour;
}

int GdalProgress(double fraction, const char*, void* data) {
  const ReadProgress& progress = *static_cast<const ReadProgress*>(data);
  return !progress || progress(fraction) ? TRUE : FALSE;
}

// Landsat bands give 0 as fill; a band that does not say so itself is read through a virtual
// copy that does, so that fill takes no part in averages and interpolations.
Dataset FillMarkedCopy(void* dataset, int band, std::string& reason) {
  const StringList arguments = MakeStringList({"-of", "VRT", "-b", std::to_string(band), "-a_nodata", "0"});
  GDALTranslateOptions* options = GDALTranslateOptionsNew(arguments.get(), nullptr);
  Dataset copy(options != nullptr ? GDALTranslate("", dataset, options, nullptr) : nullptr);
  GDALTranslateOptionsFree(options);
  if (!copy) reason = QuietGdalErrors::Reason("it cannot be read with 0 as its fill value");
  return copy;
}

template <typename Sample>
bool ReadSamples(GDALRasterBandH band, const SourceWindow& window, GDALDataType bufferType,
                 const ReadProgress& progress, Sample* samples, std::string& reason) {
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = ResamplingFor(window);
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = window.x;
  extra.dfYOff = window.y;
  extra.dfXSize = window.width;
  extra.dfYSize = window.height;
  extra.pfnProgress = GdalProgress;
  extra.pProgressData = const_cast<ReadProgress*>(&progress);
  // The whole pixels that hold the fractional window, within the raster.
  const int x = static_cast<int>(std::floor(window.x));
  const int y = static_cast<int>(std::floor(window.y));
  const int width = std::min(static_cast<int>(std::ceil(window.x + window.width)), GDALGetRasterBandXSize(band)) - x;
  const int height = std::min(static_cast<int>(std::ceil(window.y + window.height)), GDALGetRasterBandYSize(band)) - y;
  if (GDALRasterIOEx(band, GF_Read, x, y, width, height, samples, kSide, kSide, bufferType, 0, 0, &extra) != CE_None) {
    reason = QuietGdalErrors::Reason("reading it failed");
    return false;
  }
  return true;
}

std::optional<double> NoDataOf(GDALRasterBandH band) {
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  return hasNoData ? std::optional<double>(noData) : std::nullopt;
}

// Whether the band's samples may be read in their own type of 16 bits: every value it resamples
// to is a whole number of its type (GDAL rounds), and so is the nodata value that GDAL writes
// where nothing valid is under a sample, if the band has one.
template <typename Sample>
bool HoldsItsNoData(std::optional<double> noData) {
  return !noData || (*noData >= std::numeric_limits<Sample>::min() && *noData <= std::numeric_limits<Sample>::max() &&
                     std::floor(*noData) == *noData);
}

template <typename Sample>
bool ReadAndStretch(GDALRasterBandH band, const PlaneJob& job, GDALDataType bufferType, const SceneStretch& stretch,
                    const ReadProgress& progress, std::uint8_t* plane, std::string& reason) {
  // Not cleared first: the read writes every sample.
  const std::unique_ptr<Sample[]> samples(new Sample[kPlaneSamples]);
  if (!ReadSamples(band, job.window, bufferType, progress, samples.get(), reason)) return false;
  SampleValidity validity;
  validity.noData = NoDataOf(band);
  validity.zeroIsFill = job.source.zeroIsFill;
  StretchToGrey(samples.get(), kPlaneSamples, validity, stretch, plane);
  return true;
}

}  // namespace

bool ReadPlane(const PlaneJob& job, const SceneStretch& stretch, const ReadProgress& progress, std::uint8_t* plane,
               std::string& reason) {
  const QuietGdalErrors quiet;
  Dataset dataset = OpenSceneRaster(job.source.chosen, job.source.named, reason);
  if (!dataset) return false;
  const int bandNumber = job.source.band;
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), bandNumber);
  int hasNoData = 0;
  GDALGetRasterNoDataValue(band, &hasNoData);
  Dataset fillMarked;
  if (job.type != GDT_Byte && job.source.zeroIsFill && !hasNoData) {
    fillMarked = FillMarkedCopy(dataset.get(), bandNumber, reason);
    if (!fillMarked) return false;
    band = GDALGetRasterBand(fillMarked.get(), 1);
  }
  switch (job.type) {
    case GDT_Byte: return ReadSamples(band, job.window, GDT_Byte, progress, plane, reason);
    // Half the memory of single precision, and a stretch by counting.
    case GDT_UInt16:
      if (HoldsItsNoData<std::uint16_t>(NoDataOf(band)))
        return ReadAndStretch<std::uint16_t>(band, job, GDT_UInt16, stretch, progress, plane, reason);
      return ReadAndStretch<float>(band, job, GDT_Float32, stretch, progress, plane, reason);
    case GDT_Int16:
      if (HoldsItsNoData<std::int16_t>(NoDataOf(band)))
        return ReadAndStretch<std::int16_t>(band, job, GDT_Int16, stretch, progress, plane, reason);
      return ReadAndStretch<float>(band, job, GDT_Float32, stretch, progress, plane, reason);
    // Single precision holds every value of these types exactly.
    case GDT_Float32: return ReadAndStretch<float>(band, job, GDT_Float32, stretch, progress, plane, reason);
    default: return ReadAndStretch<double>(band, job, GDT_Float64, stretch, progress, plane, reason);
  }
}

}  // namespace zandrel::gdal
