// The view's message map: every program command of the menus except File Open and Exit, and
// the framework's print commands.
#include "app/zandrel_view.h"

namespace zandrel {
namespace {

using V = CZandrelView;

constexpr CommandEntry<V> kMessageMap[] = {
    {32773, [](V& v) { v.ShowBand(1); }},
    {32774, [](V& v) { v.ShowBand(2); }},
    {32775, [](V& v) { v.ShowBand(3); }},
    {32776, [](V& v) { v.ShowBand(4); }},
    {32777, [](V& v) { v.ShowBand(5); }},
    {32778, [](V& v) { v.ShowBand(6); }},
    {32779, [](V& v) { v.ShowBand(7); }},
    {32780, [](V& v) { v.ShowBandHistogram(1); }},
    {32787, [](V& v) { v.ShowBandHistogram(2); }},
    {32782, [](V& v) { v.ShowBandHistogram(3); }},
    {32783, [](V& v) { v.ShowBandHistogram(4); }},
    {32784, [](V& v) { v.ShowBandHistogram(5); }},
    {32785, [](V& v) { v.ShowBandHistogram(6); }},
    {32786, [](V& v) { v.ShowBandHistogram(7); }},
    {32788, [](V& v) { v.ResetWindow(); }},
    {32856, [](V& v) { v.ChooseChannels(); }},
    {32789, [](V& v) { v.OifAllBands(); }},
    {32790, [](V& v) { v.OifWithoutBand6(); }},
    {32808, [](V& v) { v.StartRadiometricCorrection(); }},
    {32809, [](V& v) { v.DisplayResultOf(OP_RADIOMETRIC); }},
    {32814, [](V& v) { v.InvertBand(); }},
    {32815, [](V& v) { v.DisplayResultOf(OP_INVERT); }},
    {32816, [](V& v) { v.DensitySlice(); }},
    {32817, [](V& v) { v.DensitySliceHistogram(); }},
    {32818, [](V& v) { v.DisplayResultOf(OP_DENSITY_SLICE); }},
    {32822, [](V& v) { v.StartContrastEnhancement(); }},
    {32823, [](V& v) { v.DisplayResultOf(OP_CONTRAST); }},
    {32826, [](V& v) { v.TransferDivN(); }},
    {32827, [](V& v) { v.DisplayResultOf(OP_DIV_N); }},
    {32831, [](V& v) { v.TransferPowN(); }},
    {32832, [](V& v) { v.DisplayResultOf(OP_POW_N); }},
    {32833, [](V& v) { v.TransferLog(); }},
    {32834, [](V& v) { v.DisplayResultOf(OP_LOG); }},
    {32836, [](V& v) { v.TransferExpN(); }},
    {32837, [](V& v) { v.DisplayResultOf(OP_EXP_N); }},
    {32843, [](V& v) { v.FilterMean(); }},
    {32844, [](V& v) { v.DisplayResultOf(OP_MEAN); }},
    {32845, [](V& v) { v.FilterWeightedMedian(); }},
    {32846, [](V& v) { v.DisplayResultOf(OP_WEIGHTED_MEDIAN); }},
    {32847, [](V& v) { v.FilterMinimum(); }},
    {32848, [](V& v) { v.DisplayResultOf(OP_MIN); }},
    {32849, [](V& v) { v.FilterMaximum(); }},
    {32850, [](V& v) { v.DisplayResultOf(OP_MAX); }},
    {32852, [](V& v) { v.FilterMedian(); }},
    {32853, [](V& v) { v.DisplayResultOf(OP_MEDIAN); }},
    {32854, [](V& v) { v.EqualizeHistogram(); }},
    {32855, [](V& v) { v.DisplayResultOf(OP_HIST_EQ); }},
    {ID_FILE_PRINT, [](V& v) { v.OnFilePrint(); }},
    {ID_FILE_PRINT_DIRECT, [](V& v) { v.OnFilePrint(); }},
    {ID_FILE_PRINT_PREVIEW, [](V& v) { v.OnFilePrint(); }},
};

}  // namespace

bool CZandrelView::OnViewCommand(unsigned id, CommandAction action) {
  return DispatchCommand<V>(kMessageMap, *this, id, action);
}

void CZandrelView::DisplayResultOf(OpCode op) {
  if (GetDocument()->m_lastOp == op) ShowResult();
}

void CZandrelView::OnFilePrint() {
  const CDocument* document = GetDocument();
  TheWindowSystem().PrintBlankPage(document != nullptr ? document->GetTitle() : std::string());
}

}  // namespace zandrel
