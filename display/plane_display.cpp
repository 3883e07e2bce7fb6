#include "display/plane_display.h"

#include <memory>
#include <vector>

#include "dialogs/color_channels.h"
#include "display/picture_layout.h"
#include "display/shown_content.h"
#include "kernels/plane_picture.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

#include <algorithm>
#include <vector>

namespace zandrel {
namespace {

// With the aspect ratio kept, the picture is drawn in the centred square as the whole client area
// would be (its pixels that no sample reaches keep what they showed), the background around it.
void DrawKeepingAspect(ClientPicture& picture, const std::uint8_t* red, const std::uint8_t* green,
                       const std::uint8_t* blue) {
  // In a client area of 800 x 600 the part is {100, 0, 700, 600} and side is 600.
  const CRect part = PictureRect(picture.Width(), picture.Height(), true);
  const int side = part.Width();
  // A picture's rows are as long as it is wide, so the square needs a buffer of its own. It is
  // filled with what the client shows now; otherwise the pixels that no sample reaches would come
  // back as zeros, which is black.
  std::vector<COLORREF> square(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    const COLORREF* row = static_cast<const ClientPicture&>(picture).Row(part.top + y) + part.left;
    std::copy(row, row + side, square.begin() + static_cast<std::ptrdiff_t>(y) * side);
  }
  DrawPlanePicture({square.data(), side, side}, red, green, blue);
  // The square touches two opposite edges, so at least two of these four strips are empty: at 801
  // x 600 the left one is 100 pixels wide and the right one 101.
  picture.Fill({0, 0, picture.Width(), part.top}, kBackgroundColour);
  picture.Fill({0, part.bottom, picture.Width(), picture.Height()}, kBackgroundColour);
  picture.Fill({0, part.top, part.left, part.bottom}, kBackgroundColour);
  picture.Fill({part.right, part.top, picture.Width(), part.bottom}, kBackgroundColour);
  for (int y = 0; y < side; ++y)
    std::copy(square.begin() + static_cast<std::ptrdiff_t>(y) * side,
              square.begin() + static_cast<std::ptrdiff_t>(y + 1) * side, picture.Row(part.top + y) + part.left);
}

void DrawPlanesWithoutCursor(CWnd& view, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
  CClientDC dc(&view);
  ClientPicture& picture = dc.Picture();
  // A square client area is its own largest square, so it is drawn directly, without the copy.
  if (KeepPictureAspect() && picture.Width() != picture.Height()) {
    DrawKeepingAspect(picture, red, green, blue);
  } else {
    DrawPlanePicture({picture.Rows(), picture.Width(), picture.Height()}, red, green, blue);
  }
}

// The planes drawn under a cursor that the caller has set, noted as what the view shows (bands
// red, green and blue, 0 for the result plane), and kept for a redraw at another size: drawn
// again from the planes as they are then.
void PaintPlanes(CWnd& view, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                 int redBand, int greenBand, int blueBand) {
  DrawPlanesWithoutCursor(view, red, green, blue);
  NoteShownPicture(view, redBand, greenBand, blueBand);
  view.RetainDrawing([=](CWnd& again) { PaintPlanes(again, red, green, blue, redBand, greenBand, blueBand); }, true);
}

// The first picture's colour composite: near infrared, red, green.
constexpr int kFirstPictureRed = 4;
constexpr int kFirstPictureGreen = 3;
constexpr int kFirstPictureBlue = 2;

// The result plane is noted as band 0.
constexpr int kResultPlane = 0;

void ShowPlane(CWnd& view, const BandPlane& plane, int band) {
  SetCursor(SystemCursor::Wait);
  PaintPlanes(view, plane.data(), plane.data(), plane.data(), band, band, band);
  SetCursor(SystemCursor::Arrow);
}

// Guards the band - 1 indexing: 0, the result plane's number, would index before the array and is
// refused.
bool AreBands(int red, int green, int blue) {
  const auto valid = [](int band) { return band >= 1 && band <= kBandCount; };
  return valid(red) && valid(green) && valid(blue);
}

// Bands red, green and blue (1..7) drawn under a cursor that the caller has set.
void DrawBandsWithoutCursor(CWnd& view, const CZandrelDoc& document, int red, int green, int blue) {
  const BandPlane* bands = document.m_band;
  PaintPlanes(view, bands[red - 1].data(), bands[green - 1].data(), bands[blue - 1].data(), red, green, blue);
}

}  // namespace

void ShowBand(CWnd& view, const CZandrelDoc& document, int k) { ShowPlane(view, document.m_band[k - 1], k); }

void ShowResult(CWnd& view, const CZandrelDoc& document) { ShowPlane(view, document.m_result, kResultPlane); }

void ShowComposite(CWnd& view, const CZandrelDoc& document, int red, int green, int blue) {
  // Band numbers come from the colour dialog or the OIF commands, always 1..7.
  if (!AreBands(red, green, blue)) return;
  SetCursor(SystemCursor::Wait);
  DrawBandsWithoutCursor(view, document, red, green, blue);
  SetCursor(SystemCursor::Arrow);
}

void ShowPlanes(CWnd& view, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, int notedRed,
                int notedGreen, int notedBlue) {
  SetCursor(SystemCursor::Wait);
  // The planes are the caller's for this drawing only (a colour map's, an overlay's): a redraw
  // at another size takes a copy of them.
  const auto kept = std::make_shared<std::vector<std::uint8_t>>();
  kept->reserve(3 * kPlaneSamples);
  for (const std::uint8_t* plane : {red, green, blue}) kept->insert(kept->end(), plane, plane + kPlaneSamples);
  const auto draw = [kept, notedRed, notedGreen, notedBlue](CWnd& target) {
    const std::uint8_t* planes = kept->data();
    DrawPlanesWithoutCursor(target, planes, planes + kPlaneSamples, planes + 2 * kPlaneSamples);
    NoteShownPicture(target, notedRed, notedGreen, notedBlue);
  };
  draw(view);
  view.RetainDrawing(draw, true);
  SetCursor(SystemCursor::Arrow);
}

void ChooseChannels(CWnd& view, const CZandrelDoc& document) {
  Color_Channels dialog;
  if (dialog.DoModal() != IDOK) return;
  // The dialog counts bands from 0 and gives -1 for a group with no button checked; that becomes
  // 0, which ShowComposite refuses, so nothing is drawn.
  ShowComposite(view, document, dialog.m_red + 1, dialog.m_green + 1, dialog.m_blue + 1);
}

void ResetWindow(CWnd& view) { view.InvalidateRect(nullptr, true); }

void RedrawComposite(CWnd& view, const CZandrelDoc& document, int red, int green, int blue) {
  if (AreBands(red, green, blue)) DrawBandsWithoutCursor(view, document, red, green, blue);
}

void RedrawPictureInNewLayout(CWnd& view, const CZandrelDoc& document, int red, int green, int blue) {
  const bool result = red == kResultPlane && green == kResultPlane && blue == kResultPlane;
  if (!result && !AreBands(red, green, blue)) return;
  CRect client;
  view.GetClientRect(&client);
  view.Repaint(client);
  if (!result) {
    DrawBandsWithoutCursor(view, document, red, green, blue);
    return;
  }
  const std::uint8_t* samples = document.m_result.data();
  PaintPlanes(view, samples, samples, samples, kResultPlane, kResultPlane, kResultPlane);
}

void ShowFirstPicture(CWnd& view, const CZandrelDoc& document) {
  const auto loaded = [&](int band) { return document.m_loaded[band - 1] == 1; };
  if (loaded(kFirstPictureRed) && loaded(kFirstPictureGreen) && loaded(kFirstPictureBlue)) {
    DrawBandsWithoutCursor(view, document, kFirstPictureRed, kFirstPictureGreen, kFirstPictureBlue);
    return;
  }
  for (int k = 1; k <= kBandCount; ++k)
    if (loaded(k)) {
      DrawBandsWithoutCursor(view, document, k, k, k);
      return;
    }
}

}  // namespace zandrel
