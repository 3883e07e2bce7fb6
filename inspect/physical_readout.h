// What the readout adds of a scene's physical values: the index computed from the scene under the
// place, the quality flags while it is masked, and (View > Physical Values) the physical values in
// the line, in Copy and in the spectral profile.
#pragma once
#include "inspect/readout_text.h"
#include "scene/scene_probe.h"

namespace zandrel {

class CZandrelDoc;

// Fills the readout's physical, indexed, index and masked parts from the document.
void AddPhysicalReadout(Readout& readout, const CZandrelDoc& document);

// The place as the profile plots it: with View > Physical Values, each value that has a physical
// one replaced by it, in its unit.
ProbedPlace ProfiledPlace(const ProbedPlace& place, const CZandrelDoc& document);

}  // namespace zandrel
