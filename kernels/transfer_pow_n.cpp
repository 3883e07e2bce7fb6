// y=(x)^n: entry i of the table is (pow(i, n) / D) * 255.0 through the byte store rule, the
// quotient first; every sample maps through the table. D = 255^n for n >= 0, so 255 stays 255
// and n = 0 whitens the plane. For n < 0, D = 1.0, the largest finite x^n on 1..255 (at x = 1):
// 1 shows as 255, larger values darker, and 0, whose power is infinite, as 0. Above n of about
// 128.09, 255^n overflows and the plane is black. Point operation: no border rule.
#include <cmath>

#include "kernels/byte_store.h"
#include "kernels/transfer_functions.h"

namespace zandrel {

double PowNDivisor(double n) { return n >= 0.0 ? std::pow(255.0, n) : 1.0; }

LookupTable PowNTable(double n) {
  const double divisor = PowNDivisor(n);
  LookupTable table{};
  for (int i = 0; i < 256; ++i) table[i] = StoreByte((std::pow(static_cast<double>(i), n) / divisor) * 255.0);
  return table;
}

}  // namespace zandrel
