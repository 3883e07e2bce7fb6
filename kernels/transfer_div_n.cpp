// y=(x)/n: every sample x becomes ceil((x * n) / d), d = 1.0 for -1 < n < 1 and |n| otherwise,
// through the byte store rule. The product comes first and the quotient second, so n >= 1 can
// lift a sample by one where x * n rounds upward (n = 1.1 lifts 63 to 64). Any finite or
// infinite n is accepted; n = 0 gives a black plane. Point operation: no border rule.
//
// The formula is a function of the sample alone, so it is evaluated once per grey value with the
// very same expression and the plane is mapped through that table: the bytes are those of the
// per-sample evaluation.
#include <cmath>

#include "kernels/byte_store.h"
#include "kernels/transfer_functions.h"

namespace zandrel {

double DivNScale(double n) { return (n > -1.0 && n < 1.0) ? 1.0 : std::fabs(n); }

std::uint8_t DivNSample(std::uint8_t x, double n, double d) {
  return StoreByte(std::ceil((static_cast<double>(x) * n) / d));
}

LookupTable DivNTable(double n) {
  const double d = DivNScale(n);
  LookupTable table{};
  for (int x = 0; x < 256; ++x) table[x] = DivNSample(static_cast<std::uint8_t>(x), n, d);
  return table;
}

void DivideByN(const std::uint8_t* source, std::uint8_t* destination, double n) {
  MapThroughTable(source, destination, DivNTable(n));
}

}  // namespace zandrel
