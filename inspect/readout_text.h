// The readout of a place as a session prints it. The printed line:
//   pixel plane=C,R source=C,R map=X,Y lonlat=LON,LAT values=V1,...,V7 source_values=S1,...
//         [physical_values=P1,...] [index=V] [mask=LIST]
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

// A band's value where its file no longer gives the sample (cut, emptied or replaced since the
// load), in the line, the panes, the dock and Copy alike.
inline constexpr const char* kUnreadableValue = "error";

struct Readout {
  std::optional<PlaneSample> sample;
  std::array<std::uint8_t, 7> values{};
  std::optional<ProbedPlace> place;
  // View > Physical Values: the line gives physical_values=P1,... (one a loaded band, "-" where it
  // has none). The dock and Copy always give them.
  bool physical = false;
  // Once a spectral index was computed from the scene: its value under the place ("-" where it
  // has none), as index=V.
  bool indexed = false;
  std::optional<double> index;
  // While the scene is masked: the flags of the quality pixel under the place, as mask=LIST
  // ("clear" for none, "-" off the quality band).
  bool masked = false;
};

// The line; the report's other parts are left empty (readout_fields.h fills the panes).
InspectionReport ReadoutReport(const Readout& readout);

// A source value as the readout writes it.
std::string SourceValueText(const ProbedValue& value);
// A physical value (six significant digits) or "-".
std::string PhysicalValueText(const ProbedValue& value);
// A number of the readout that is not a whole sample: six significant digits.
std::string ReadoutNumber(double value);
// The index under the place, and the quality flags of its pixel, as the line gives them.
std::string IndexValueText(const Readout& readout);
std::string MaskFlagsText(const Readout& readout);

}  // namespace zandrel
