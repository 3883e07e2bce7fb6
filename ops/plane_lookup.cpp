/*
 * Replaces each of a plane's kPlaneSamples grey values by the table's entry for it.
 */
#include "ops/plane_lookup.h"

#include "scene/band_plane.h"

namespace zandrel {

void MapThroughTable(const std::uint8_t* source, std::uint8_t* destination, const LookupTable& table) {
  for (std::size_t i = 0; i < kPlaneSamples; ++i) destination[i] = table[source[i]];
}

}  // namespace zandrel
