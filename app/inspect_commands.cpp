// The view's inspection of a scene: the readout of the place under the pointer, the spectral
// profile, the histogram's figures, the zoom and pan over the source, the kept aspect ratio and
// the stretch to the view. The logic is in inspect/; this is the view's side of it.
#include "app/zandrel_view.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"

namespace zandrel {

void CZandrelView::OnInspect(const InspectionEvent& event) { inspector_.Handle(event, *this, *GetDocument()); }

bool CZandrelView::IsCommandChecked(unsigned id) const {
  if (id == ID_VIEW_SPECTRAL_PROFILE) return TheWindowSystem().ProfileShown();
  if (id == ID_VIEW_KEEP_ASPECT) return inspector_.KeepAspect();
  if (id == ID_VIEW_PHYSICAL_VALUES) return GetDocument() != nullptr && GetDocument()->m_physicalReadout;
  return false;
}

void CZandrelView::OnCopyReadout() { inspector_.Copy(*this, *GetDocument()); }

void CZandrelView::OnToggleProfile() {
  TheWindowSystem().ShowProfileDock(!TheWindowSystem().ProfileShown());
  inspector_.ProfileToggled(*this, *GetDocument());
}

void CZandrelView::OnToggleAspect() { inspector_.SetKeepAspect(!inspector_.KeepAspect(), *this, *GetDocument()); }

void CZandrelView::OnRestretch() { inspector_.Restretch(*this, *GetDocument()); }

void CZandrelView::OnTogglePhysicalValues() { GetDocument()->m_physicalReadout = !GetDocument()->m_physicalReadout; }

}  // namespace zandrel
