#include "scene/gdal/quality_mask.h"

#include <cmath>
#include <limits>

#include "kernels/plane.h"
#include "kernels/plane_footprints.h"

namespace zandrel::gdal {

void QualityFlagRule::Compute(const double* const* dn, std::size_t count, double* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const double value = dn[0][i];
    if (std::isnan(value) || value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
      out[i] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    out[i] = (DecodeQuality(layout_, static_cast<std::uint32_t>(value)) & flags_) != 0 ? 1.0 : 0.0;
  }
}

std::optional<GridBand> PlaceQualityBand(const QualitySource& quality, const BandGrid& fine, const SceneWindow& square,
                                         std::string& reason) {
  std::optional<GridBand> band = InspectGridBand(quality.band, reason);
  if (!band) return std::nullopt;
  // Every value of a quality band has its meaning, its fill included: none is nodata.
  band->noData.reset();
  band->zeroIsFill = false;
  if (band->grid.georeferenced != fine.georeferenced) {
    reason = "its georeferencing differs from that of the bands";
    return std::nullopt;
  }
  const std::optional<SourceWindow> window = CarrySceneWindow(square, fine, band->grid);
  if (!window) {
    reason = "its extent does not cover the window";
    return std::nullopt;
  }
  band->window = *window;
  return band;
}

std::optional<std::vector<std::uint8_t>> ComputeMaskPlane(const GridBand& quality, QualityLayout layout,
                                                          std::uint8_t flags, const GridProgress& progress,
                                                          std::string& reason) {
  GridComputation computation;
  computation.bands = {quality};
  computation.makeRule = [layout, flags] { return std::make_unique<QualityFlagRule>(layout, flags); };
  PlaneSums sums;
  if (!ReduceOntoPlane(computation, sums, progress, reason)) return std::nullopt;
  std::vector<std::uint8_t> mask(kPlaneSamples);
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    mask[i] = MajorityMasked(static_cast<long long>(sums.sum[i]), sums.count[i]) ? 1 : 0;
  return mask;
}

std::variant<LoadMask, SceneLoadError> MaskOfLoad(const SceneRequest& request, const LoadPlan& plan,
                                                  SceneLoadProgress* progress) {
  LoadMask mask;
  if (!request.maskFlags) return mask;
  const std::optional<QualitySource>& source = plan.choice.quality;
  if (!source)
    return SceneLoadError{request.files.front(), "it has no quality band (QA_PIXEL, BQA or SCL) to mask with"};
  std::string reason;
  mask.quality = PlaceQualityBand(*source, plan.bands[plan.placed.finest].grid, plan.placed.square, reason);
  if (!mask.quality) return SceneLoadError{source->band.File(), "its quality band cannot be read: " + reason};
  const GridProgress stop = [progress](double) { return progress == nullptr || !progress->Cancelled(); };
  std::optional<std::vector<std::uint8_t>> plane =
      ComputeMaskPlane(*mask.quality, source->layout, *request.maskFlags, stop, reason);
  if (!plane) {
    if (progress != nullptr && progress->Cancelled()) return SceneLoadError{request.files.front(), "the load was cancelled", true};
    return SceneLoadError{source->band.File(), "its quality band cannot be read: " + reason};
  }
  mask.plane = std::make_shared<const std::vector<std::uint8_t>>(std::move(*plane));
  return mask;
}

}  // namespace zandrel::gdal
