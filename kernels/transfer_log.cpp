// y=log(x): entry 0 of the table is 0 and entry i (1..255) is (log(i) / log(255.0)) * 255.0
// through the byte store rule, so 0 and 1 show black and 255 white; every sample maps through
// the table. No parameter. Point operation: no border rule.
#include <cmath>

#include "kernels/byte_store.h"
#include "kernels/transfer_functions.h"

namespace zandrel {

LookupTable LogTable() {
  const double divisor = std::log(255.0);
  LookupTable table{};
  table[0] = 0;
  for (int i = 1; i < 256; ++i) table[i] = StoreByte((std::log(static_cast<double>(i)) / divisor) * 255.0);
  return table;
}

}  // namespace zandrel
