// The view's message map: every program command of the menus except File Open and Exit, and
// the framework's print commands; the filters' commands come from their table.
#include "app/zandrel_view.h"
#include "display/histogram_plot.h"
#include "display/plane_display.h"
#include "ops/filter_table.h"
#include "ops/operations.h"
#include "picking/histogram_picking.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

using V = CZandrelView;

// Dereferences the document pointer without a test, so the view must have its document attached
// before a command that uses this runs.
CZandrelDoc& Doc(V& v) { return *v.GetDocument(); }

// Each row ties a command id to a lambda without captures, so whatever a command needs has to come
// through the view it is given. Band rows pass the band's number, counted from 1: ID_SHOW_PIC3
// passes 3. Most operations take two rows, one that computes and a display row that hands
// DisplayResultOf the operation's OP_ constant, as ID_LOG_HISTOGRAM and ID_LOG_DISPLAY with OP_LOG
// do; the constant must belong to the same operation as the row above it. The three print ids
// share one handler.
constexpr CommandEntry<V> kMessageMap[] = {
    {ID_SHOW_PIC1, [](V& v) { ShowBand(v, Doc(v), 1); }},
    {ID_SHOW_PIC2, [](V& v) { ShowBand(v, Doc(v), 2); }},
    {ID_SHOW_PIC3, [](V& v) { ShowBand(v, Doc(v), 3); }},
    {ID_SHOW_PIC4, [](V& v) { ShowBand(v, Doc(v), 4); }},
    {ID_SHOW_PIC5, [](V& v) { ShowBand(v, Doc(v), 5); }},
    {ID_SHOW_PIC6, [](V& v) { ShowBand(v, Doc(v), 6); }},
    {ID_SHOW_PIC7, [](V& v) { ShowBand(v, Doc(v), 7); }},
    {ID_HIST_PIC1, [](V& v) { ShowBandHistogram(v, Doc(v), 1); }},
    {ID_HIST_PIC2, [](V& v) { ShowBandHistogram(v, Doc(v), 2); }},
    {ID_HIST_PIC3, [](V& v) { ShowBandHistogram(v, Doc(v), 3); }},
    {ID_HIST_PIC4, [](V& v) { ShowBandHistogram(v, Doc(v), 4); }},
    {ID_HIST_PIC5, [](V& v) { ShowBandHistogram(v, Doc(v), 5); }},
    {ID_HIST_PIC6, [](V& v) { ShowBandHistogram(v, Doc(v), 6); }},
    {ID_HIST_PIC7, [](V& v) { ShowBandHistogram(v, Doc(v), 7); }},
    {ID_RESET_WINDOW, [](V& v) { ResetWindow(v); }},
    {ID_CHOOSE_CHANNELS, [](V& v) { ChooseChannels(v, Doc(v)); }},
    {ID_OIF_ALL_BANDS, [](V& v) { OifAllBands(v, Doc(v)); }},
    {ID_OIF_WITHOUT_BAND6, [](V& v) { OifWithoutBand6(v, Doc(v)); }},
    {ID_RADIOMETRIC_HISTOGRAM, [](V& v) { StartRadiometricCorrection(v, Doc(v)); }},
    {ID_RADIOMETRIC_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_RADIOMETRIC); }},
    {ID_INVERT_HISTOGRAM, [](V& v) { InvertBand(v, Doc(v)); }},
    {ID_INVERT_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_INVERT); }},
    {ID_SLICE_CALCULATIONS, [](V& v) { DensitySlice(v, Doc(v)); }},
    {ID_SLICE_HISTOGRAM, [](V& v) { DensitySliceHistogram(v, Doc(v)); }},
    {ID_SLICE_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_DENSITY_SLICE); }},
    {ID_CONTRAST_HISTOGRAM, [](V& v) { StartContrastEnhancement(v, Doc(v)); }},
    {ID_CONTRAST_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_CONTRAST); }},
    {ID_DIV_N_HISTOGRAM, [](V& v) { TransferDivN(v, Doc(v)); }},
    {ID_DIV_N_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_DIV_N); }},
    {ID_POW_N_HISTOGRAM, [](V& v) { TransferPowN(v, Doc(v)); }},
    {ID_POW_N_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_POW_N); }},
    {ID_LOG_HISTOGRAM, [](V& v) { TransferLog(v, Doc(v)); }},
    {ID_LOG_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_LOG); }},
    {ID_EXP_N_HISTOGRAM, [](V& v) { TransferExpN(v, Doc(v)); }},
    {ID_EXP_N_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_EXP_N); }},
    {ID_HIST_EQ, [](V& v) { EqualizeHistogram(v, Doc(v)); }},
    {ID_HIST_EQ_DISPLAY, [](V& v) { DisplayResultOf(v, Doc(v), OP_HIST_EQ); }},
    {ID_FILE_OPEN_SCENE, [](V& v) { v.OnOpenScene(); }},
    {ID_FILE_EXPORT_RESULT, [](V& v) { v.OnExportResult(); }},
    {ID_FILE_EXPORT_BAND, [](V& v) { v.OnExportBand(); }},
    {ID_FILE_EXPORT_VIEW, [](V& v) { v.OnExportView(); }},
    {ID_EDIT_COPY, [](V& v) { v.OnCopyReadout(); }},
    {ID_VIEW_SPECTRAL_PROFILE, [](V& v) { v.OnToggleProfile(); }},
    {ID_VIEW_PIXEL_INFORMATION, [](V& v) { v.OnToggleInformation(); }},
    {ID_VIEW_KEEP_ASPECT, [](V& v) { v.OnToggleAspect(); }},
    {ID_VIEW_KEEP_PICTURE, [](V& v) { v.OnToggleKeepPicture(); }},
    {ID_VIEW_RESTRETCH, [](V& v) { v.OnRestretch(); }},
    {ID_SPECTRAL_INDEX, [](V& v) { ComputeSpectralIndexCommand(v, Doc(v)); }},
    {ID_EXPORT_INDEX, [](V& v) { ExportIndexCommand(v, Doc(v)); }},
    {ID_VIEW_PHYSICAL_VALUES, [](V& v) { v.OnTogglePhysicalValues(); }},
    {ID_VIEW_MASK, [](V& v) { ChooseMaskCommand(v, Doc(v)); }},
    {ID_VIEW_MASK_OVERLAY, [](V& v) { ShowMaskOverlay(v, Doc(v)); }},
    {ID_VIEW_COLOUR_VIRIDIS, [](V& v) { ShowResultInColour(v, Doc(v), ColourMap::Viridis); }},
    {ID_VIEW_COLOUR_DIVERGING, [](V& v) { ShowResultInColour(v, Doc(v), ColourMap::Diverging); }},
    {ID_FILE_PRINT, [](V& v) { v.OnFilePrint(); }},
    {ID_FILE_PRINT_DIRECT, [](V& v) { v.OnFilePrint(); }},
    {ID_FILE_PRINT_PREVIEW, [](V& v) { v.OnFilePrint(); }},
};

}  // namespace

// Answers true when one of the two tables took the command and false when neither did, so the
// caller can tell that the view has no handler for the id. The action goes to both unchanged,
// which lets one set of rows serve a command that is being run and other kinds of request about
// it.
bool CZandrelView::OnViewCommand(unsigned id, CommandAction action) {
  // The order decides who wins: the filter rows are looked at only when the message map did not
  // take the id, so an id present in both would go to the map. Doc is not called either until
  // then, which means the document is dereferenced here just for the fallback.
  return DispatchCommand<V>(kMessageMap, *this, id, action) ||
         DispatchFilterCommand(FilterRows(), *this, Doc(*this), id, action);
}

// Prints the client area as it shows now.
void CZandrelView::OnFilePrint() {
  // The document may be missing here: the page then gets an empty title and the picture is still
  // handed over. The typed GetDocument is a static cast, which keeps a null pointer null, so the
  // test below holds.
  const CDocument* document = GetDocument();
  TheWindowSystem().PrintPicture(document != nullptr ? document->GetTitle() : std::string(), Picture());
}

// Runs on each release of the left button over the view, and leaves it to ServeHistogramPick to
// decide whether the point means anything.
void CZandrelView::OnLButtonUp(unsigned flags, CPoint point) {
  // The two clicks of a contrast stretch come as two separate calls, so their grey values live in
  // members of the view and not in locals; a value from the first click has to last until the
  // second.
  ServeHistogramPick(*this, *GetDocument(), point, m_pickedMin, m_pickedMax);
  // The base class gets the release as well, whether or not it served a pick, and after the pick
  // has been dealt with.
  CView::OnLButtonUp(flags, point);
}

}  // namespace zandrel
