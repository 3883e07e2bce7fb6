// The "Histogram" command that the four transfer functions share.
#pragma once
#include <functional>

#include "kernels/plane_lookup.h"
#include "document/op_code.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// Asks for n in C_Insert_n; false when the dialog is not closed with OK.
bool AskForN(double& n);

// Chooses the band; unless that is cancelled or empty, sets m_selBand, sets m_lastOp to op
// before computing, maps the band through makeTable() into m_result and plots the result's
// histogram.
void RunTransferCommand(CWnd& view, CZandrelDoc& document, OpCode op, const std::function<LookupTable()>& makeTable);

}  // namespace zandrel
