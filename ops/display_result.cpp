// The "Display Picture" commands of every operation.
#include "display/plane_display.h"
#include "ops/operations.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void DisplayResultOf(CWnd& view, const CZandrelDoc& document, OpCode op) {
  if (document.m_lastOp == op) ShowResult(view, document);
}

}  // namespace zandrel
