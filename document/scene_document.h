// A loaded scene put into the document's planes, as a File Open that read every chosen band.
#pragma once
#include "scene/scene_import.h"

namespace zandrel {

class CZandrelDoc;

// Each plane takes its band, or black where none was chosen; m_loaded says which were chosen,
// m_allLoaded is 1 exactly when all seven were, as File Open sets it, m_fileName the first
// file's name, and the georeference goes with the planes. m_selBand, m_result, m_lastOp and
// the wait flags are left as they are, as File Open leaves them.
void PutSceneInDocument(const LoadedScene& scene, CZandrelDoc& document);
// As above, and the document keeps what the view's inspection reads of the scene (the window,
// the stretches, the probe); the source, title and recent files stay as they are: a zoom or pan
// of the view.
void PutSceneViewInDocument(const LoadedScene& scene, const SceneRequest& request, CZandrelDoc& document);
// Loads a scene while the window shows the load's progress with a Cancel button (and, unless it
// is the start's load, the wait cursor).
SceneLoadResult LoadSceneShowingProgress(const SceneRequest& request, bool waitCursor = true);
// As above, for the scene the request loaded: the document also keeps the request as the planes'
// source, and takes the scene's first file name as its title.
void PutSceneInDocument(const LoadedScene& scene, const SceneRequest& request, CZandrelDoc& document);

}  // namespace zandrel
