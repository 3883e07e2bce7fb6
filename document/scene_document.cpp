/*
 * Puts a loaded scene into the document in three layers, each calling the one below it. The
 * innermost fills the planes and their flags, PutSceneViewInDocument adds the state that the view
 * reads, and the overload that takes a request adds the source, the recent-file entry and the
 * title. LoadSceneShowingProgress does the loading beforehand and touches no document.
 */
#include "document/scene_document.h"

#include <filesystem>

#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void PutSceneInDocument(const LoadedScene& scene, CZandrelDoc& document) {
  for (int k = 0; k < kBandCount; ++k) {
    document.m_band[k] = scene.planes[k];
    document.m_loaded[k] = scene.loaded[k];
  }
  document.m_allLoaded = 1;
  for (int k = 0; k < kBandCount; ++k)
    if (document.m_loaded[k] == 0) document.m_allLoaded = 0;
  document.m_fileName = scene.fileName;
  document.m_sceneGeoreference = scene.georeference;
  // Comes after the planes, flags and georeference are all set, so that whatever it triggers finds
  // the new scene complete.
  document.BandsChanged();
}

void PutSceneViewInDocument(const LoadedScene& scene, const SceneRequest& request, CZandrelDoc& document) {
  PutSceneInDocument(scene, document);
  CZandrelDoc::SceneState state;
  state.request = request;
  // The kept request takes the window that the load reports, so it agrees with state.window; the
  // caller's request is not changed.
  state.request.window = scene.window;
  state.extent = scene.extent;
  state.window = scene.window;
  state.stretches = scene.stretches;
  state.probe = scene.probe;
  state.qualityBand = scene.qualityBand;
  state.mask = scene.mask;
  document.m_scene = std::move(state);
}

SceneLoadResult LoadSceneShowingProgress(const SceneRequest& request, bool waitCursor) {
  if (waitCursor) SetCursor(SystemCursor::Wait);
  SceneLoadProgress progress;
  std::optional<SceneLoadResult> result;
  const std::string name =
      request.files.empty() ? std::string() : std::filesystem::path(request.files.front()).filename().string();
  TheWindowSystem().RunWithProgress(
      "Reading the scene " + name + "...", [&] { result.emplace(LoadScene(request, &progress)); },
      [&] { return progress.Fraction(); }, [&] { progress.Cancel(); });
  if (waitCursor) SetCursor(SystemCursor::Arrow);
  // The work lambda fills result by reference, so RunWithProgress must have finished it before
  // returning: dereferencing an empty optional is undefined.
  return std::move(*result);
}

void PutSceneInDocument(const LoadedScene& scene, const SceneRequest& request, CZandrelDoc& document) {
  PutSceneViewInDocument(scene, request, document);
  // A new scene starts unmasked, and no index was computed from it.
  document.m_mask.on = false;
  document.m_index.reset();
  // Full paths, so that the source loads again from any folder.
  SceneRequest source = request;
  // A path that cannot be made absolute stays as given and does not fail the load. Normalising
  // works on the text alone: /data/x/../a.tif becomes /data/a.tif.
  for (std::string& file : source.files) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    if (!error) file = full.lexically_normal().string();
  }
  document.m_source = LoadedSource::Scene(std::move(source));
  NoteRecentSource(document.m_source);
  // The window's title names the scene, as it names an opened document.
  document.SetTitle(scene.fileName);
}

}  // namespace zandrel
