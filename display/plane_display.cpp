#include "display/plane_display.h"

#include "dialogs/color_channels.h"
#include "kernels/plane_picture.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "scene/zandrel_doc.h"

namespace zandrel {
namespace {

void DrawPlanesWithoutCursor(CWnd& view, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
  CClientDC dc(&view);
  ClientPicture& picture = dc.Picture();
  DrawPlanePicture({picture.Rows(), picture.Width(), picture.Height()}, red, green, blue);
}

void DrawPlanes(CWnd& view, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
  SetCursor(SystemCursor::Wait);
  DrawPlanesWithoutCursor(view, red, green, blue);
  SetCursor(SystemCursor::Arrow);
}

// The first picture's colour composite: near infrared, red, green.
constexpr int kFirstPictureRed = 4;
constexpr int kFirstPictureGreen = 3;
constexpr int kFirstPictureBlue = 2;

void ShowPlane(CWnd& view, const BandPlane& plane) { DrawPlanes(view, plane.data(), plane.data(), plane.data()); }

}  // namespace

void ShowBand(CWnd& view, const CZandrelDoc& document, int k) { ShowPlane(view, document.m_band[k - 1]); }

void ShowResult(CWnd& view, const CZandrelDoc& document) { ShowPlane(view, document.m_result); }

void ShowComposite(CWnd& view, const CZandrelDoc& document, int red, int green, int blue) {
  // Band numbers come from the colour dialog or the OIF commands, always 1..7.
  const auto valid = [](int band) { return band >= 1 && band <= kBandCount; };
  if (!valid(red) || !valid(green) || !valid(blue)) return;
  const BandPlane* bands = document.m_band;
  DrawPlanes(view, bands[red - 1].data(), bands[green - 1].data(), bands[blue - 1].data());
}

void ChooseChannels(CWnd& view, const CZandrelDoc& document) {
  Color_Channels dialog;
  if (dialog.DoModal() != IDOK) return;
  ShowComposite(view, document, dialog.m_red + 1, dialog.m_green + 1, dialog.m_blue + 1);
}

void ResetWindow(CWnd& view) { view.InvalidateRect(nullptr, true); }

void ShowFirstPicture(CWnd& view, const CZandrelDoc& document) {
  const BandPlane* bands = document.m_band;
  const auto loaded = [&](int band) { return document.m_loaded[band - 1] == 1; };
  if (loaded(kFirstPictureRed) && loaded(kFirstPictureGreen) && loaded(kFirstPictureBlue)) {
    DrawPlanesWithoutCursor(view, bands[kFirstPictureRed - 1].data(), bands[kFirstPictureGreen - 1].data(),
                            bands[kFirstPictureBlue - 1].data());
    return;
  }
  for (int k = 1; k <= kBandCount; ++k)
    if (loaded(k)) {
      DrawPlanesWithoutCursor(view, bands[k - 1].data(), bands[k - 1].data(), bands[k - 1].data());
      return;
    }
}

}  // namespace zandrel
