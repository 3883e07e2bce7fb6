// The mask of a load: the product's quality band decoded bit by bit (kernels/quality_flags.h)
// over the load's square, on that band's own grid, and brought to the plane by the majority
// rule: a plane sample is masked when more than half of the weight of the quality pixels under
// it (the load's footprints and weights, kernels/plane_footprints.h; when enlarging, the one
// pixel under its centre) carries a flag of the mask.
#pragma once
#include <cstdint>
#include <memory>
#include <variant>
#include <optional>
#include <string>
#include <vector>

#include "scene/gdal/band_choice.h"
#include "scene/gdal/grid_computation.h"
#include "scene/gdal/load_plan.h"

namespace zandrel::gdal {

// The quality band placed on the square (fine: the grid the square is in); the reason where it
// cannot be read or does not cover the square.
std::optional<GridBand> PlaceQualityBand(const QualitySource& quality, const BandGrid& fine, const SceneWindow& square,
                                         std::string& reason);

// 1 where a plane sample is masked; nothing, with the reason, where the band cannot be read.
std::optional<std::vector<std::uint8_t>> ComputeMaskPlane(const GridBand& quality, QualityLayout layout, int workers,
                                                          std::uint8_t flags, const GridProgress& progress,
                                                          std::string& reason);

// The mask a request asks for over the planned load: the quality band placed and the mask
// plane computed; the load's error where the scene has no quality band or it cannot be read.
struct LoadMask {
  std::optional<GridBand> quality;
  std::shared_ptr<const std::vector<std::uint8_t>> plane;
};
std::variant<LoadMask, SceneLoadError> MaskOfLoad(const SceneRequest& request, const LoadPlan& plan,
                                                  SceneLoadProgress* progress);

// Which values of a 16-bit quality band carry a flag of the mask: decoded once for every value.
class MaskedValues {
 public:
  MaskedValues(QualityLayout layout, std::uint8_t flags);
  bool Masked(double value) const;

 private:
  static constexpr std::uint32_t kQualityValues = 65536;
  std::vector<std::uint8_t> masked_;
};

// A rule over a quality band's DN: 1 where it carries a flag of `flags`, 0 where it does not,
// not a number off the band.
class QualityFlagRule final : public GridRowRule {
 public:
  QualityFlagRule(QualityLayout layout, std::uint8_t flags) : masked_(layout, flags) {}
  void Compute(const double* const* dn, std::size_t count, double* out) override;

 private:
  MaskedValues masked_;
};

}  // namespace zandrel::gdal
