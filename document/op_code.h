// The code in m_lastOp of the operation whose output the result plane holds.
#pragma once
#include <cstdint>

namespace zandrel {

using OpCode = std::uint16_t;

enum : OpCode {
  OP_NONE = 0,  // no operation has run since start-up
  OP_RADIOMETRIC = 1,
  OP_INVERT = 2,
  OP_DENSITY_SLICE = 3,
  OP_CONTRAST = 4,
  OP_DIV_N = 5,
  OP_POW_N = 6,
  OP_LOG = 7,
  OP_EXP_N = 8,
  OP_MEAN = 9,
  OP_WEIGHTED_MEDIAN = 10,
  OP_MIN = 11,
  OP_MAX = 12,
  OP_MEDIAN = 13,
  OP_HIST_EQ = 14,
  OP_SPECTRAL_INDEX = 15,  // the result holds a spectral index on its fixed scale
};

}  // namespace zandrel
