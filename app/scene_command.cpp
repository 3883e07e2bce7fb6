// A scene loaded during a session: dropped on the view, or by a session script's `scene`
// event, which arrives as a drop with its load settings. The wait cursor shows while the
// bands are read; a scene that cannot be loaded is reported in a message box (caption
// "Error", error icon) and leaves the document as it was.
#include "app/zandrel_view.h"
#include "platform/window_system.h"
#include "scene/scene_document.h"
#include "scene/scene_import.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";

}  // namespace

void CZandrelView::OnDropFiles(const FileDrop& drop) {
  if (drop.paths.empty()) return;
  SceneRequest request;
  request.files = drop.paths;
  std::string error;
  if (!ApplySceneSettingWords(drop.settings, request, error)) {
    MessageBox(SceneLoadMessage({drop.paths.front(), error}), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  LoadScene(request);
}

void CZandrelView::LoadScene(const SceneRequest& request) {
  SetCursor(SystemCursor::Wait);
  SceneLoadResult result = zandrel::LoadScene(request);
  SetCursor(SystemCursor::Arrow);
  if (!result) {
    MessageBox(SceneLoadMessage(result.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  PutSceneInDocument(result.Scene(), *GetDocument());
}

}  // namespace zandrel
