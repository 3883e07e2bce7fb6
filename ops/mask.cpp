// View > Mask...: the mask dialog (IDD_MASK), then the scene masked by its quality band's flags
// or unmasked again. Turning the mask on, or changing its flags while it is on, reads the planes'
// window again with the mask (scene/scene_import.h): masked samples take no part in the stretch's
// percentiles (a view zoomed in keeps the stretch it started from); the histogram figures, the
// spectral index and, with "oif" in the list, the OIF leave them out while it is on. A new scene
// starts unmasked. The flags are kept whatever the planes hold; turning the mask on without a
// scene, or for a scene without a quality band, says why in a message box and changes nothing.
// View > Mask Overlay: the picture the view shows (else the scene's first picture), its masked
// samples washed toward magenta.
#include <vector>

#include "dialogs/mask_dlg.h"
#include "display/plane_display.h"
#include "display/shown_content.h"
#include "kernels/mask_overlay.h"
#include "ops/operations.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "document/scene_document.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";
constexpr const char* kNoSceneToMask = "There is no scene to mask: these planes hold none (File > Open Scene loads one).";
constexpr const char* kNoQualityBand =
    "The scene has no quality band to mask with: a Landsat QA_PIXEL or BQA named by its MTL, or a Sentinel-2 SCL.";
constexpr const char* kMaskIsOff = "The mask is off: View > Mask... turns it on.";

// The planes of a picture the view shows, or of the scene's first picture: bands 1..7, 0 for the
// result; nothing when there is none.
std::optional<std::array<int, 3>> PictureBands(const CWnd& view, const CZandrelDoc& document) {
  const ShownContent shown = ShownOn(view);
  if (shown.kind == ShownContent::Kind::Picture) return std::array<int, 3>{shown.red, shown.green, shown.blue};
  const auto loaded = [&](int band) { return document.m_loaded[band - 1] == 1; };
  if (loaded(4) && loaded(3) && loaded(2)) return std::array<int, 3>{4, 3, 2};
  for (int k = 1; k <= kBandCount; ++k)
    if (loaded(k)) return std::array<int, 3>{k, k, k};
  return std::nullopt;
}

const std::uint8_t* PlaneOf(const CZandrelDoc& document, int band) {
  return band == 0 ? document.m_result.data() : document.m_band[band - 1].data();
}

// The planes read again with the mask or without it, and what the view showed drawn again.
bool ReloadMasked(CWnd& view, CZandrelDoc& document, std::optional<std::uint8_t> flags) {
  const ShownContent shown = ShownOn(view);
  SceneRequest request = document.m_scene->request;
  request.window = document.m_scene->window;
  request.maskFlags = flags;
  SceneLoadResult result = LoadSceneShowingProgress(request);
  if (!result) {
    if (result.Error().cancelled) TheWindowSystem().SetStatusText("The mask was not changed: the load was cancelled.");
    else view.MessageBox(SceneLoadMessage(result.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  PutSceneViewInDocument(result.Scene(), request, document);
  if (shown.kind == ShownContent::Kind::Picture && shown.red >= 1 && shown.green >= 1 && shown.blue >= 1)
    RedrawComposite(view, document, shown.red, shown.green, shown.blue);
  else
    ShowFirstPicture(view, document);
  return true;
}

}  // namespace

void ChooseMaskCommand(CWnd& view, CZandrelDoc& document) {
  CMaskDlg dialog(MaskList{document.m_mask.flags, document.m_mask.oif});
  if (dialog.DoModal() != IDOK) return;
  const MaskList list = dialog.List();
  const bool on = dialog.On();
  if (on && !document.m_scene) {
    view.MessageBox(kNoSceneToMask, kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  if (on && document.m_scene->qualityBand.empty()) {
    view.MessageBox(kNoQualityBand, kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  const bool wasOn = document.ActiveMask() != nullptr;
  const bool reload = document.m_scene && (on != wasOn || (on && list.flags != document.m_mask.flags));
  if (reload && !ReloadMasked(view, document, on ? std::optional<std::uint8_t>(list.flags) : std::nullopt)) return;
  document.m_mask = {list.flags, on, list.oif};
}

void ShowMaskOverlay(CWnd& view, CZandrelDoc& document) {
  const std::uint8_t* mask = document.ActiveMask();
  if (mask == nullptr) {
    view.MessageBox(kMaskIsOff, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  const std::optional<std::array<int, 3>> bands = PictureBands(view, document);
  if (!bands) return;
  std::vector<std::uint8_t> washed(3 * kPlaneSamples);
  std::uint8_t* red = washed.data();
  std::uint8_t* green = red + kPlaneSamples;
  std::uint8_t* blue = green + kPlaneSamples;
  WashMaskedSamples(mask, PlaneOf(document, (*bands)[0]), PlaneOf(document, (*bands)[1]), PlaneOf(document, (*bands)[2]),
                    red, green, blue);
  ShowPlanes(view, red, green, blue, (*bands)[0], (*bands)[1], (*bands)[2]);
}

}  // namespace zandrel
