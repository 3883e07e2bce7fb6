// The byte store rule: how a real value goes into a plane sample.
#pragma once
#include <cstdint>

namespace zandrel {

// Truncates value toward zero to a 32-bit signed integer and keeps its low eight bits, so -1
// stores 255 and -255 stores 1. Infinite, not-a-number and values outside the 32-bit signed
// range convert to the smallest 32-bit integer, whose low eight bits are 0.
std::uint8_t StoreByte(double value);

}  // namespace zandrel
