// View > Colour Map > Viridis / Diverging: the result plane drawn through a colour map
// (kernels/colour_maps.h) with the grey display's geometry; while it holds a spectral index, its
// samples without a value are black. The readout gives the result's values there, as over its
// grey picture.
#include <vector>

#include "display/plane_display.h"
#include "kernels/colour_maps.h"
#include "ops/operations.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void ShowResultInColour(CWnd& view, const CZandrelDoc& document, ColourMap map) {
  const bool index = document.m_lastOp == OP_SPECTRAL_INDEX && document.m_index &&
                     document.m_index->noValue.size() == kPlaneSamples;
  std::vector<std::uint8_t> parts(3 * kPlaneSamples);
  std::uint8_t* red = parts.data();
  std::uint8_t* green = red + kPlaneSamples;
  std::uint8_t* blue = green + kPlaneSamples;
  ApplyColourMap(ColourMapTable(map), document.m_result.data(), index ? document.m_index->noValue.data() : nullptr,
                 MapColour{0, 0, 0}, red, green, blue);
  ShowPlanes(view, red, green, blue, 0, 0, 0);
}

}  // namespace zandrel
