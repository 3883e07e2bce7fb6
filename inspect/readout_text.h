// The readout of a place as a session prints it. The printed line:
//   pixel plane=C,R source=C,R map=X,Y lonlat=LON,LAT values=V1,...,V7 source_values=S1,...
// with plane the plane sample, source the finest band's pixel, map the place in the scene's
// coordinate system (three decimals), lonlat in degrees (seven decimals), values the seven planes'
// grey values, and source_values each loaded plane's source value (a whole number for whole-number
// samples, else six significant digits; "-" where there is none: nodata, fill, off the band).
// A field that is not known is left out; off the picture the line is "pixel" alone.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "display/picture_layout.h"
#include "platform/inspection.h"
#include "scene/scene_probe.h"

namespace zandrel {

struct Readout {
  std::optional<PlaneSample> sample;
  std::array<std::uint8_t, 7> values{};
  std::optional<ProbedPlace> place;
};

// The line; the report's other parts are left empty (readout_fields.h fills the panes).
InspectionReport ReadoutReport(const Readout& readout);

// A source value as the readout writes it.
std::string SourceValueText(const ProbedValue& value);

}  // namespace zandrel
