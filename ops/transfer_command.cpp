/*
 * Maps a chosen band through a grey-value table that is built only once the band is known;
 * cancelling the choice returns before the document is changed.
 */
#include "ops/transfer_command.h"

#include "dialogs/c_insert_n.h"
#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "kernels/mapped_histogram.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {

bool AskForN(double& n) {
  C_Insert_n dialog;
  if (dialog.DoModal() != IDOK) return false;
  n = dialog.m_n;
  return true;
}

void RunTransferCommand(CWnd& view, CZandrelDoc& document, OpCode op, const std::function<LookupTable()>& makeTable) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  document.m_lastOp = op;
  const LookupTable table = makeTable();
  MapThroughTable(document.m_band[band - 1].data(), document.m_result.data(), table);
  // The band's counts go through the same table, so the result plane needs no recounting.
  PlotResultCounts(view, MapHistogram(document.BandCounts(band), table));
}

}  // namespace zandrel
