// The y=(x)/n command: n first, then the band, mapped through the table of kernels/transfer_functions.h.
#include "kernels/transfer_functions.h"
#include "ops/operations.h"
#include "ops/transfer_command.h"

namespace zandrel {

void TransferDivN(CWnd& view, CZandrelDoc& document) {
  double n = 0.0;
  if (!AskForN(n)) return;
  RunTransferCommand(view, document, OP_DIV_N, [n] { return DivNTable(n); });
}

}  // namespace zandrel
