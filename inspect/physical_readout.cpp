/*
 * Adds the computed index and the physical values to what the readout and the profile show, the
 * profile's on a copy of the probed place.
 */
#include "inspect/physical_readout.h"

#include "kernels/plane.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void AddPhysicalReadout(Readout& readout, const CZandrelDoc& document) {
  readout.physical = document.m_physicalReadout;
  readout.masked = document.ActiveMask() != nullptr;
  if (!document.m_index || !document.m_index->source || !document.m_scene) return;
  readout.indexed = true;
  if (!readout.sample) return;
  // The sample's centre in the pixels of the load's finest band, as the probe finds its pixel.
  const SceneWindow& window = document.m_scene->window;
  // With a window twice kPlaneSide in size, step is 2 and column 10 gives window.x + 21, the
  // middle of the two pixels it spans.
  const double step = static_cast<double>(window.size) / kPlaneSide;
  const double fineX = static_cast<double>(window.x) + (readout.sample->column + 0.5) * step;
  const double fineY = static_cast<double>(window.y) + (readout.sample->row + 0.5) * step;
  readout.index = document.m_index->source->ValueAt(fineX, fineY);
}

ProbedPlace ProfiledPlace(const ProbedPlace& place, const CZandrelDoc& document) {
  if (!document.m_physicalReadout) return place;
  ProbedPlace physical = place;
  for (ProbedValue& value : physical.values) {
    // A value that is invalid or has no physical one keeps its number and unit, so one place can
    // mix units.
    if (!value.valid || !value.physical) continue;
    value.value = *value.physical;
    value.unit = value.physicalUnit;
    value.integral = false;
  }
  return physical;
}

}  // namespace zandrel
