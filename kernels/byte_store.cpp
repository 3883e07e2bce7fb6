// The byte store rule, shared by every operation that computes its samples in doubles.
#include "kernels/byte_store.h"

namespace zandrel {

std::uint8_t StoreByte(double value) {
  // Every double strictly between these bounds truncates to a 32-bit integer; NaN fails both tests.
  constexpr double kBelowRange = -2147483649.0;  // -2^31 - 1
  constexpr double kAboveRange = 2147483648.0;   // 2^31
  if (!(value > kBelowRange && value < kAboveRange)) return 0;
  const auto truncated = static_cast<std::int32_t>(value);
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(truncated) & 0xFFu);
}

}  // namespace zandrel
