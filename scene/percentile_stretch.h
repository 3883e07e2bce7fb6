// The stretch of a resampled band into grey values 0..255: of any type but Byte always, of a Byte
// band when a stretch is asked for.
//
// Valid samples are finite, differ from the band's nodata value and, where 0 is the fill value
// (Landsat), from 0; invalid samples become 0 ("no data"). Over the valid samples, the LOW and
// HIGH percentiles are taken by nearest rank: of N valid samples sorted ascending, percentile p
// is the r-th with r = ceil(p * N / 100) (in double, in that order), kept within 1..N. Then
//   g = (v - lo) * 254 / (hi - lo) + 1   (double, left to right),
// rounded to nearest with halves up (floor(g + 0.5)) and clamped to 1..255, so that lo maps
// to 1 and hi to 255. When hi equals lo (all valid samples equal, or nearly all), samples
// below it become 1, above it 255, and equal to it 128. No valid samples: the plane is all 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "scene/scene_request.h"

namespace zandrel {

struct SampleValidity {
  std::optional<double> noData;
  bool zeroIsFill = false;
  // Where given, the samples it marks (nonzero: masked) take no part in the percentiles, though
  // they are mapped to grey as any valid sample is; when it marks every valid sample, the
  // percentiles are those of all of them.
  const std::uint8_t* excluded = nullptr;
};

// The nearest-rank position (1..count) of percentile p among count sorted samples.
std::size_t PercentileRank(double percentile, std::size_t count);

// Each gives the range it stretched between, the source values of grey 1 and grey 255: its
// percentiles or `fixed`, which takes their place where given (a zoom keeps the load's stretch).
// Nothing when no sample is valid.
std::optional<StretchRange> StretchToGrey(const float* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed = {});
std::optional<StretchRange> StretchToGrey(const double* samples, std::size_t count, const SampleValidity& validity,
                                          const SceneStretch& stretch, std::uint8_t* grey,
                                          const std::optional<StretchRange>& fixed = {});
// The same for samples of 16 bits, the same greys as for their values in single precision. A
// nodata value that the type cannot hold exactly matches no sample.
std::optional<StretchRange> StretchToGrey(const std::uint16_t* samples, std::size_t count,
                                          const SampleValidity& validity, const SceneStretch& stretch,
                                          std::uint8_t* grey, const std::optional<StretchRange>& fixed = {});
std::optional<StretchRange> StretchToGrey(const std::int16_t* samples, std::size_t count,
                                          const SampleValidity& validity, const SceneStretch& stretch,
                                          std::uint8_t* grey, const std::optional<StretchRange>& fixed = {});
// Byte samples, stretched only when a stretch is asked for (a Byte band is otherwise taken as it
// is): counted in 256 bins as the 16-bit samples are.
std::optional<StretchRange> StretchToGrey(const std::uint8_t* samples, std::size_t count,
                                          const SampleValidity& validity, const SceneStretch& stretch,
                                          std::uint8_t* grey, const std::optional<StretchRange>& fixed = {});

}  // namespace zandrel
