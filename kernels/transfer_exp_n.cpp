// y=exp(nx): entry i of the table is (exp(i * n) / D) * 255.0 through the byte store rule, the
// product i * n first; every sample maps through the table. D is the largest exp(n x) on the
// grey range: exp(n * 255.0) for n >= 0 (255 stays 255), 1.0 for n < 0 (0 becomes 255); n = 0
// whitens the plane. Above n of about 2.7835, exp(255 n) overflows and the plane is black.
// Point operation: no border rule.
#include <cmath>

#include "kernels/byte_store.h"
#include "kernels/transfer_functions.h"

namespace zandrel {

double ExpNDivisor(double n) { return n >= 0.0 ? std::exp(n * 255.0) : 1.0; }

LookupTable ExpNTable(double n) {
  const double divisor = ExpNDivisor(n);
  LookupTable table{};
  for (int i = 0; i < 256; ++i) table[i] = StoreByte((std::exp(static_cast<double>(i) * n) / divisor) * 255.0);
  return table;
}

}  // namespace zandrel
