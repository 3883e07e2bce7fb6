/*
 * Makes the mask plane of a load from its quality band, one byte per plane sample, 1 where masked.
 * MaskOfLoad places the quality band on the square the plan chose, then has ComputeMaskPlane
 * reduce it onto the plane. The reduction runs a QualityFlagRule, which turns quality values into
 * 1 or 0 through the table of MaskedValues, and a sink settles each sample by the masked share of
 * its weight.
 */
#include "scene/gdal/quality_mask.h"

#include <cmath>
#include <limits>

#include "kernels/plane.h"
#include "kernels/plane_footprints.h"

namespace zandrel::gdal {

// Decodes each possible value once, so that a pixel costs one lookup. One flag in common is
// enough: a value decoded to bits 0110 is masked by flags 0010.
MaskedValues::MaskedValues(QualityLayout layout, std::uint8_t flags) : masked_(kQualityValues) {
  for (std::uint32_t value = 0; value < kQualityValues; ++value)
    masked_[value] = (DecodeQuality(layout, value) & flags) != 0;
}

// The test is written as a negation so that NaN, which fails both comparisons, is turned away
// before the cast to an index.
bool MaskedValues::Masked(double value) const {
  // A quality band's values are whole numbers of 16 bits; any other has no flag.
  if (!(value >= 0 && value < kQualityValues)) return false;
  return masked_[static_cast<std::size_t>(value)] != 0;
}

// NaN is passed on, not turned into 0, which would count the pixel as unmasked.
void QualityFlagRule::Compute(const double* const* dn, std::size_t count, double* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const double value = dn[0][i];
    out[i] = std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : masked_.Masked(value) ? 1.0 : 0.0;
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
  // The square is given on the finest band's grid; the quality band may have pixels of another
  // size, so its window is worked out on its own grid.
  const std::optional<SourceWindow> window = CarrySceneWindow(square, fine, band->grid);
  if (!window) {
    reason = "its extent does not cover the window";
    return std::nullopt;
  }
  band->window = *window;
  return band;
}

std::optional<std::vector<std::uint8_t>> ComputeMaskPlane(const GridBand& quality, QualityLayout layout, int workers,
                                                          std::uint8_t flags, const GridProgress& progress,
                                                          std::string& reason) {
  GridComputation computation;
  computation.bands = {quality};
  computation.workers = workers;
  // Each call builds a rule with a table of its own, so rules share no state.
  computation.makeRule = [layout, flags] { return std::make_unique<QualityFlagRule>(layout, flags); };
  std::vector<std::uint8_t> mask(kPlaneSamples);
  // The rule's 1 and 0 summed by weight are the masked weight: whole numbers of 2048ths squared
  // for a window of whole pixels, exact in double.
  const PlaneRowSink sink = [&](int row, const double* masked, const double* weight) {
    // A row writes only its own slice of the mask, so the order in which rows arrive does not
    // matter.
    std::uint8_t* out = mask.data() + static_cast<std::size_t>(row) * kPlaneSide;
    for (int c = 0; c < kPlaneSide; ++c) out[c] = MajorityMasked(masked[c], weight[c]) ? 1 : 0;
  };
  if (!ReduceOntoPlane(computation, sink, progress, reason)) return std::nullopt;
  return mask;
}

std::variant<LoadMask, SceneLoadError> MaskOfLoad(const SceneRequest& request, const LoadPlan& plan,
                                                  SceneLoadProgress* progress) {
  LoadMask mask;
  // No flags asked for is a success with an empty mask, even for a scene without a quality band.
  if (!request.maskFlags) return mask;
  const std::optional<QualitySource>& source = plan.choice.quality;
  if (!source)
    return SceneLoadError{request.files.front(), "it has no quality band (QA_PIXEL, BQA or SCL) to mask with"};
  std::string reason;
  mask.quality = PlaceQualityBand(*source, plan.bands[plan.placed.finest].grid, plan.placed.square, reason);
  if (!mask.quality) return SceneLoadError{source->band.File(), "its quality band cannot be read: " + reason};
  // Only cancellation is passed on: the fraction is dropped, and without a progress object nothing
  // stops the work.
  const GridProgress stop = [progress](double) { return progress == nullptr || !progress->Cancelled(); };
  std::optional<std::vector<std::uint8_t>> plane =
      ComputeMaskPlane(*mask.quality, source->layout, request.readers, *request.maskFlags, stop, reason);
  if (!plane) {
    // Asked first, because a cancelled computation also comes back empty and would otherwise be
    // reported as an unreadable band.
    if (progress != nullptr && progress->Cancelled()) return SceneLoadError{request.files.front(), "the load was cancelled", true};
    return SceneLoadError{source->band.File(), "its quality band cannot be read: " + reason};
  }
  mask.plane = std::make_shared<const std::vector<std::uint8_t>>(std::move(*plane));
  return mask;
}

}  // namespace zandrel::gdal
