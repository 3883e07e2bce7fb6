// The view's inspection of a scene: the readout of the place under the pointer, the spectral
// profile, the histogram's figures, the zoom and pan over the source, the kept aspect ratio and
// the stretch to the view. The logic is in inspect/; this is the view's side of it.
#include "app/zandrel_view.h"
#include "display/plane_display.h"
#include "display/shown_content.h"
#include "inspect/scene_zoom.h"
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
  if (id == ID_VIEW_PHYSICAL_VALUES) return GetDocument() != nullptr && GetDocument()->m_physicalReadout;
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

SessionView CZandrelView::SavedView() const {
  SessionView view;
  const CZandrelDoc& document = *GetDocument();
  if (!document.m_scene) return view;
  const CZandrelDoc::SceneState& scene = *document.m_scene;
  view.stretchedAt = inspector_.RestretchedWindow(document);
  // The window the load (or the Stretch to View) took, which the saved scene line loads.
  const SceneWindow loaded = view.stretchedAt.value_or(document.m_source.scene.window.value_or(HomeWindow(scene.extent)));
  if (scene.window != loaded) view.window = scene.window;
  const ShownContent shown = ShownOn(*this);
  const auto band = [](int k) { return k >= 1 && k <= kBandCount; };
  if (shown.kind == ShownContent::Kind::Picture && band(shown.red) && band(shown.green) && band(shown.blue))
    view.bands = std::array<int, 3>{shown.red, shown.green, shown.blue};
  return view;
}

void CZandrelView::RestoreView(const SessionView& view, const std::string& sessionName) {
  CZandrelDoc& document = *GetDocument();
  if (document.m_scene && view.window) {
    const SceneWindow& window = *view.window;
    InspectionEvent event{InspectionEvent::Kind::Window, {static_cast<int>(window.x), static_cast<int>(window.y)},
                          static_cast<int>(window.size), 0};
    inspector_.Handle(event, *this, document);
    inspector_.Settle();
  }
  if (view.bands) ShowComposite(*this, document, (*view.bands)[0], (*view.bands)[1], (*view.bands)[2]);
  if (!sessionName.empty()) document.SetTitle(sessionName);
}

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

void CZandrelView::OnTogglePhysicalValues() { GetDocument()->m_physicalReadout = !GetDocument()->m_physicalReadout; }

}  // namespace zandrel
