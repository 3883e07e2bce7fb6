/*
 * Carries one filter command from band choice to histogram, with the op code, kernel and cursor
 * mode supplied by the caller.
 */
#include "ops/filter_command.h"

#include "app/zandrel_view.h"
#include "dialogs/choose_band.h"
#include "platform/window_system.h"

namespace zandrel {

void RunFilterCommand(CZandrelView& view, OpCode op, PlaneFilter filter, FilterCursor cursor) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  CZandrelDoc& document = *view.GetDocument();
  document.m_selBand = static_cast<std::uint16_t>(band);
  if (cursor == FilterCursor::Wait) SetCursor(SystemCursor::Wait);
  document.m_lastOp = op;
  // Band numbers start at 1: band 3 reads m_band[2].
  filter(document.m_band[band - 1].data(), document.m_result.data());
  if (cursor == FilterCursor::Wait) SetCursor(SystemCursor::Arrow);
  view.PlotResultHistogram();
}

}  // namespace zandrel
