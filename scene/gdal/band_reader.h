// Reads one plane: a band's part under the window, resampled by GDAL to 2048 x 2048 and, for
// any type but Byte (and for Byte when a stretch is asked for or kept), stretched to grey. A plane may be read in parts at once, each a band of its
// rows on a thread and a dataset of its own, where that gives the very samples of one read.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "scene/gdal/band_choice.h"
#include "scene/scene_request.h"
#include "scene/window_placement.h"

namespace zandrel::gdal {

// One plane's work.
struct PlaneJob {
  int plane = 0;  // 0-based
  SourceBand source;
  GDALDataType type = GDT_Unknown;
  std::optional<double> noData;  // the band's own
  SourceWindow window;
};

// Called as the read goes on with the part done (0 to 1); false stops the read.
using ReadProgress = std::function<bool(double)>;

// The most parts a plane is read in.
inline constexpr int kMostPlaneParts = 4;

// How many parts (1, 2 or 4, at most `wanted`) the window's rows can be read in so that each
// part's window is exact in double: every row then lies where it lies in one read of the whole.
int ExactRowParts(const SourceWindow& window, int wanted);

class PlaneRead {
 public:
  // Reads job into plane (kPlaneSamples) in `parts` parts (from ExactRowParts), stretched between
  // `fixed` where given, else between the stretch's percentiles.
  PlaneRead(const PlaneJob& job, const SceneStretch& stretch, const std::optional<StretchRange>& fixed,
            std::uint8_t* plane, int parts);
  ~PlaneRead();
  PlaneRead(const PlaneRead&) = delete;
  PlaneRead& operator=(const PlaneRead&) = delete;

  int Parts() const { return parts_; }
  // Leaves the samples that mask marks out of the percentiles (percentile_stretch.h); the mask
  // stays the caller's until the plane is stretched.
  void ExcludeFromPercentiles(const std::uint8_t* mask) { excluded_ = mask; }
  // The bytes of the resampled plane that the read holds until it is stretched.
  std::int64_t SampleBytes() const;
  // Reads part `part` on the calling thread, each part once, from any thread; the part that
  // finishes last stretches the plane. progress gets the plane's part done; stopped, asked at
  // every read of a file, stops the read when it answers true. False with the reason.
  bool ReadPart(int part, const std::function<bool(double)>& progress, const std::function<bool()>& stopped,
                std::string& reason);
  // Once every part has read: the range the plane was stretched between; nothing for a Byte band
  // taken as it is or a plane without a valid sample.
  const std::optional<StretchRange>& Range() const { return range_; }
  // Keeps the resampled samples (of PlaneSampleType) once stretched, for TakeSamples; nothing is
  // kept of a Byte band, whose samples are the plane.
  void KeepSamples() { keepSamples_ = true; }
  std::unique_ptr<std::uint8_t[]> TakeSamples() { return std::move(samples_); }

 private:
  const PlaneJob& job_;
  SceneStretch stretch_;
  std::optional<StretchRange> fixed_;
  std::optional<StretchRange> range_;
  std::uint8_t* plane_;
  const std::uint8_t* excluded_ = nullptr;
  int parts_;
  GDALDataType bufferType_;
  bool stretchesBytes_;  // a Byte band stretched: its samples are read apart from the plane
  std::once_flag allocated_;
  std::unique_ptr<std::uint8_t[]> samples_;  // the resampled plane in bufferType_; none for Byte taken as it is
  std::array<std::atomic<double>, kMostPlaneParts> done_{};
  std::atomic<int> pending_;
  std::atomic<bool> failed_{false};  // a part could not be read: nothing is stretched
  bool keepSamples_ = false;
};

// The rules of the read that other readers of a plane share, so that they give the same samples:
// the resampling of a window, the type the resampled samples are held in, the nodata value that
// takes no part in the resampling (the band's, or Landsat's fill 0), and whether that is the fill.
GDALRIOResampleAlg PlaneResampling(const SourceWindow& window);
GDALDataType PlaneSampleType(const PlaneJob& job);
std::optional<double> ResamplingNoData(const PlaneJob& job);
bool ReadsFillAsNoData(const PlaneJob& job);
// The band of a dataset with 0 as its nodata value, as the read takes a band that ReadsFillAsNoData;
// the copy refers to the dataset, which must outlive it.
Dataset FillMarkedBand(void* dataset, int band, std::string& reason);
// Stretches `count` resampled samples of PlaneSampleType(job) into greys, as a read stretches its
// plane (a Byte band is copied unless a stretch is asked for or kept), the samples `excluded` marks (of a whole plane, or none) left out
// of the percentiles; the range as Range() gives it.
std::optional<StretchRange> StretchPlane(const PlaneJob& job, const std::uint8_t* samples, std::size_t count,
                                         const SceneStretch& stretch, const std::optional<StretchRange>& fixed,
                                         std::uint8_t* greys, const std::uint8_t* excluded);

}  // namespace zandrel::gdal
