#include "ops/filter_command.h"

#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void RunFilterCommand(CWnd& view, CZandrelDoc& document, OpCode op, PlaneFilter filter, FilterCursor cursor) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  if (cursor == FilterCursor::Wait) SetCursor(SystemCursor::Wait);
  document.m_lastOp = op;
  filter(document.m_band[band - 1].data(), document.m_result.data());
  if (cursor == FilterCursor::Wait) SetCursor(SystemCursor::Arrow);
  PlotResultHistogram(view, document);
}

}  // namespace zandrel
