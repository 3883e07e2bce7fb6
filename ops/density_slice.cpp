// The density-slicing commands: the number of slices (1..255), then a size and a value (0..256
// each) for every slice, then the band, mapped through the slice table (kernels/density_slice.h).
#include <array>

#include "dialogs/choose_band.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "display/histogram_plot.h"
#include "kernels/density_slice.h"
#include "kernels/mapped_histogram.h"
#include "ops/operations.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {

// Asks for the slices first and the band last, and computes silently. A dialog closed without
// OK, at any step, ends the command with nothing changed.
void DensitySlice(CWnd& view, CZandrelDoc& document) {
  Slice_Num_Dlg countDialog;
  if (countDialog.DoModal() != IDOK) return;
  const int count = countDialog.m_sliceCount;
  std::array<Slice, 255> slices;
  if (count < 1 || count > static_cast<int>(slices.size())) return;

  Slice_Size_Val_Dlg sliceDialog;
  for (int k = 0; k < count; ++k) {
    sliceDialog.m_sliceSize = 0;
    sliceDialog.m_sliceValue = 0;
    if (sliceDialog.DoModal() != IDOK) return;
    slices[static_cast<std::size_t>(k)] = {sliceDialog.m_sliceSize, sliceDialog.m_sliceValue};
  }
  const std::span<const Slice> entered(slices.data(), static_cast<std::size_t>(count));
  if (TotalSliceSize(entered) < 256) {
    view.MessageBox(kSliceSizesTooSmallMessage, kSliceSizesTooSmallCaption, MB_OK | MB_ICONERROR);
    return;
  }
  const SliceTable table = BuildSliceTable(entered);

  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  MapThroughTable(document.m_band[band - 1].data(), document.m_result.data(), table);
  document.SetSliceCounts(MapHistogram(document.BandCounts(band), table));
  document.m_lastOp = OP_DENSITY_SLICE;
}

void DensitySliceHistogram(CWnd& view, CZandrelDoc& document) {
  // m_lastOp still names density slicing, so m_result is the slice that the counts describe.
  if (document.m_lastOp != OP_DENSITY_SLICE) return;
  PlotResultCounts(view, document.SliceCounts());
}

}  // namespace zandrel
