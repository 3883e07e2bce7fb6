// The y=log(x) command: the band, mapped through the table of kernels/transfer_functions.h.
#include "kernels/transfer_functions.h"
#include "ops/operations.h"
#include "ops/transfer_command.h"

namespace zandrel {

void TransferLog(CWnd& view, CZandrelDoc& document) { RunTransferCommand(view, document, OP_LOG, [] { return LogTable(); }); }

}  // namespace zandrel
