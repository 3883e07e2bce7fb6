// Density slicing: the number of slices (1..255), then a size and a value (0..256 each) for
// every slice, give a 256-entry table; each sample of the chosen band is mapped through it
// into the result plane. Per sample, no neighbours, so no border rule.
#include "ops/density_slice.h"

#include <algorithm>
#include <array>

#include "app/zandrel_view.h"
#include "dialogs/choose_band.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "platform/window_system.h"

namespace zandrel {

std::int32_t TotalSliceSize(std::span<const Slice> slices) {
  std::int32_t total = 0;
  for (const Slice& slice : slices) total += slice.size;
  return total;
}

SliceTable BuildSliceTable(std::span<const Slice> slices) {
  SliceTable table{};
  std::int32_t start = 0;
  for (const Slice& slice : slices) {
    if (start >= 256) break;
    // Sizes below 0 never come from the dialog; they count as 0, so nothing is written outside.
    const std::int32_t end = std::min<std::int32_t>(start + std::max<std::int32_t>(slice.size, 0), 256);
    // The value box accepts 256, one above the brightest grey: it stores as 255, the top of the
    // range the user meant, rather than wrapping round to black.
    const auto value = static_cast<std::uint8_t>(std::clamp<std::int32_t>(slice.value, 0, 255));
    for (std::int32_t g = start; g < end; ++g) table[static_cast<std::size_t>(g)] = value;
    start = end;
  }
  return table;
}

// Asks for the slices first and the band last, and computes silently. A dialog closed without
// OK, at any step, ends the command with nothing changed.
void CZandrelView::DensitySlice() {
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
    MessageBox(kSliceSizesTooSmallMessage, kSliceSizesTooSmallCaption, MB_OK | MB_ICONERROR);
    return;
  }
  const SliceTable table = BuildSliceTable(entered);

  const int band = ChooseBandToRead(*this);
  if (band == 0) return;
  CZandrelDoc& document = *GetDocument();
  document.m_selBand = static_cast<std::uint16_t>(band);
  MapThroughTable(document.m_band[band - 1].data(), document.m_result.data(), table);
  document.m_lastOp = OP_DENSITY_SLICE;
}

void CZandrelView::DensitySliceHistogram() {
  CZandrelDoc& document = *GetDocument();
  if (document.m_lastOp != OP_DENSITY_SLICE) return;
  PlotResultHistogram();
}

}  // namespace zandrel
