// Colour composites: three bands drive the red, green and blue of every pixel, with the
// geometry of the grey display, so ShowComposite(k, k, k) draws what ShowBand(k) draws.
#include "app/zandrel_view.h"
#include "dialogs/color_channels.h"
#include "display/plane_picture.h"
#include "platform/drawing.h"

namespace zandrel {

void CZandrelView::ShowComposite(int red, int green, int blue) {
  // Band numbers come from the colour dialog or the OIF commands, always 1..7.
  const auto valid = [](int band) { return band >= 1 && band <= kBandCount; };
  if (!valid(red) || !valid(green) || !valid(blue)) return;
  // The picture that DrawPlanePicture scales to is the client rectangle taken here.
  CRect client;
  GetClientRect(&client);
  SetCursor(SystemCursor::Wait);
  const BandPlane* bands = GetDocument()->m_band;
  // The drawing context is released on return, after the arrow cursor.
  CClientDC dc(this);
  DrawPlanePicture(dc.Picture(), bands[red - 1].data(), bands[green - 1].data(), bands[blue - 1].data());
  SetCursor(SystemCursor::Arrow);
}

void CZandrelView::ChooseChannels() {
  Color_Channels dialog;
  if (dialog.DoModal() != IDOK) return;
  ShowComposite(dialog.m_red + 1, dialog.m_green + 1, dialog.m_blue + 1);
}

}  // namespace zandrel
