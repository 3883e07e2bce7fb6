/*
 * Hands a loaded scene over to the document, band by band.
 */
#include "scene/scene_document.h"

#include "scene/zandrel_doc.h"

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
  // Comes last, so that it finds the new scene's planes, marks, name and georeference in place.
  document.BandsChanged();
}

}  // namespace zandrel
