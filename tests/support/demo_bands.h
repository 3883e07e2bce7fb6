// The seven bands of the demonstration scene, made once for the whole test run.
#pragma once
#include "kernels/plane.h"

namespace zandrel::testing {

// Band k (1..7) is entry k - 1.
const BandPlane* DemoBands();

}  // namespace zandrel::testing
