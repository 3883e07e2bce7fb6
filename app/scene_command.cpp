// A scene loaded during a session: dropped on the view, chosen through Open Scene, reopened from
// the recent-file list, or by a session script's `scene` event, which arrives as a drop with its
// load settings. The wait cursor shows while the bands are read, and the window shows the load's
// progress with a Cancel button; a scene that cannot be loaded is reported in a message box
// (caption "Error", error icon) and leaves the document as it was. A loaded scene shows its
// first picture at once.
#include <filesystem>
#include <optional>

#include "app/zandrel_view.h"
#include "display/plane_display.h"
#include "platform/resources.h"
#include "platform/window_system.h"
#include "document/scene_document.h"
#include "scene/scene_import.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";
constexpr const char* kCancelledText = "The scene was not loaded: the load was cancelled.";

}  // namespace

void CZandrelView::OnDropFiles(const FileDrop& drop) {
  if (drop.paths.empty()) return;
  inspector_.Settle();
  SceneRequest request;
  request.files = drop.paths;
  std::string error;
  if (!ApplySceneSettingWords(drop.settings, request, error)) {
    MessageBox(SceneLoadMessage({drop.paths.front(), error}), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  LoadScene(request);
}

void CZandrelView::LoadScene(const SceneRequest& request, bool atStart) {
  std::optional<SceneLoadResult> result(LoadSceneShowingProgress(request, !atStart));
  if (!*result) {
    if (result->Error().cancelled) {
      TheWindowSystem().SetStatusText(kCancelledText);
      return;
    }
    MessageBox(SceneLoadMessage(result->Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  PutSceneInDocument(result->Scene(), request, *GetDocument());
  // A new message replaces one of a load before (a cancel's, say) that no longer holds.
  TheWindowSystem().SetStatusText(result->Scene().summary.empty() ? LoadString(AFX_IDS_IDLEMESSAGE)
                                                                  : result->Scene().summary);
  ShowFirstPicture(*this, *GetDocument());
}

void CZandrelView::LoadSource(const LoadedSource& source) {
  if (source.kind == LoadedSource::Kind::Scene) LoadScene(source.scene);
  // Seven band files read as File Open reads them, which draws nothing.
  if (source.kind == LoadedSource::Kind::BandFiles) GetDocument()->LoadBandFiles(source.bandFiles);
}

}  // namespace zandrel
