// Handlers whose operations are still being built; each moves to its own file when it is.
#include "app/zandrel_view.h"

namespace zandrel {

void CZandrelView::ShowBandHistogram(int k) { (void)k; }
void CZandrelView::PlotHistogram(const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount) {
  (void)counts, (void)minCount, (void)maxCount;
}
void CZandrelView::ChooseChannels() {}
void CZandrelView::ShowComposite(int red, int green, int blue) { (void)red, (void)green, (void)blue; }
void CZandrelView::OifAllBands() {}
void CZandrelView::OifWithoutBand6() {}
void CZandrelView::StartRadiometricCorrection() {}
void CZandrelView::InvertBand() {}
void CZandrelView::DensitySlice() {}
void CZandrelView::DensitySliceHistogram() {}
void CZandrelView::StartContrastEnhancement() {}
void CZandrelView::TransferDivN() {}
void CZandrelView::TransferPowN() {}
void CZandrelView::TransferLog() {}
void CZandrelView::TransferExpN() {}
void CZandrelView::FilterMean() {}
void CZandrelView::FilterMedian() {}
void CZandrelView::FilterWeightedMedian() {}
void CZandrelView::FilterMinimum() {}
void CZandrelView::FilterMaximum() {}
void CZandrelView::EqualizeHistogram() {}
void CZandrelView::OnLButtonUp(unsigned flags, CPoint point) { (void)flags, (void)point; }
std::int32_t CZandrelView::PickGreyValue(int x) const { return x; }
void CZandrelView::ApplyRadiometricCorrection(std::int32_t g) { (void)g; }
void CZandrelView::PickContrastMinimum(std::int32_t g, int x) { (void)g, (void)x; }
void CZandrelView::ApplyContrastStretch(std::int32_t g) { (void)g; }

}  // namespace zandrel
