// The grey display of a band or of the result plane, and the view's reset. Nothing drawn is
// retained: a repaint shows only the background.
#include "app/zandrel_view.h"
#include "display/plane_picture.h"
#include "platform/drawing.h"

namespace zandrel {
namespace {

void ShowPlane(CZandrelView& view, const BandPlane& plane) {
  SetCursor(SystemCursor::Wait);
  CRect client;
  view.GetClientRect(&client);
  CClientDC dc(&view);
  DrawPlanePicture(dc.Picture(), plane.data(), plane.data(), plane.data());
  SetCursor(SystemCursor::Arrow);
}

}  // namespace

void CZandrelView::ShowBand(int k) { ShowPlane(*this, GetDocument()->m_band[k - 1]); }

void CZandrelView::ShowResult() { ShowPlane(*this, GetDocument()->m_result); }

void CZandrelView::ResetWindow() { InvalidateRect(nullptr, true); }

}  // namespace zandrel
