// The view's inspection of a scene: the readout of the place under the pointer, the spectral
// profile, the histogram's figures, the zoom and pan over the source, the kept aspect ratio and
// the stretch to the view. The logic is in inspect/; this is the view's side of it.
#include "app/zandrel_view.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

constexpr const char* kKeepSection = "View";
constexpr const char* kKeepPictureKey = "KeepPicture";

}  // namespace

void CZandrelView::OnInspect(const InspectionEvent& event) { inspector_.Handle(event, *this, *GetDocument()); }

bool CZandrelView::IsCommandChecked(unsigned id) const {
  if (id == ID_VIEW_SPECTRAL_PROFILE) return TheWindowSystem().ProfileShown();
  if (id == ID_VIEW_PIXEL_INFORMATION) return TheWindowSystem().InformationShown();
  if (id == ID_VIEW_KEEP_ASPECT) return inspector_.KeepAspect();
  if (id == ID_VIEW_KEEP_PICTURE) return keepPicture_;
  return false;
}

void CZandrelView::SetKeepPicture(bool keep) {
  keepPicture_ = keep;
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kKeepSection, kKeepPictureKey, keep ? 1 : 0);
  InspectionReport report;
  report.panesChanged = false;
  report.line = std::string("view keep=") + (keep ? "on" : "off");
  TheWindowSystem().ShowInspection(report);
}

void CZandrelView::LoadSavedKeepPicture() {
  if (const CWinApp* app = AfxGetApp()) keepPicture_ = app->GetProfileInt(kKeepSection, kKeepPictureKey, 1) != 0;
}

void CZandrelView::OnToggleKeepPicture() { SetKeepPicture(!keepPicture_); }

void CZandrelView::OnResized(std::vector<Redraw> drawnBefore) {
  if (keepPicture_)
    for (const Redraw& redraw : drawnBefore) redraw(*this);
  inspector_.ViewResized(*this, *GetDocument());
}

void CZandrelView::OnExposed(const CRect& rect, std::vector<Redraw> drawnBefore) {
  (void)rect;
  // The whole picture drawn again: the exposed part shows what it showed, the rest is unchanged.
  if (keepPicture_)
    for (const Redraw& redraw : drawnBefore) redraw(*this);
}

bool CZandrelView::OnCmdMsg(unsigned id, CommandAction action) {
  if (action == CommandAction::Run) inspector_.Settle();
  return CView::OnCmdMsg(id, action);
}

void CZandrelView::OnCopyReadout() { inspector_.Copy(*this, *GetDocument()); }

void CZandrelView::OnToggleProfile() {
  TheWindowSystem().ShowProfileDock(!TheWindowSystem().ProfileShown());
  inspector_.DockToggled(*this, *GetDocument());
}

void CZandrelView::OnToggleInformation() {
  TheWindowSystem().ShowInformationDock(!TheWindowSystem().InformationShown());
  inspector_.DockToggled(*this, *GetDocument());
}

void CZandrelView::OnToggleAspect() { inspector_.SetKeepAspect(!inspector_.KeepAspect(), *this, *GetDocument()); }

void CZandrelView::OnRestretch() { inspector_.Restretch(*this, *GetDocument()); }

}  // namespace zandrel
